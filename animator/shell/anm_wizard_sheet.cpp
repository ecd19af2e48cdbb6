/*
 * Runs the wizard dialog: four pages in a stack, a caption, and a button row that the current page
 * controls through SetWizardButtons. Back and Next ask the current page's OnKillActive for leave
 * and then go through show_page, which activates the new page. Preview and Finish both send
 * WM_ANM_WIZARDBUILD, so one routine, OnWizardBuild, collects the pages' values into m_params, has
 * the document build the frames and hands them to the preview player. m_params outlives each
 * build, which is how a later build tells whether the file list has changed.
 */
#include "animator/shell/anm_wizard_sheet.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "animator/document/anm_doc.h"
#include "animator/res/anm_messages.h"
#include "animator/res/anm_strings.h"
#include "animator/settings/anm_preferences.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_wizard_file_page.h"
#include "animator/shell/anm_wizard_pages.h"
#include "animator/views/anm_player_wnd.h"
#include "platform/dialogs/page_focus.h"
#include "platform/help/help_key.h"

CAnmWizardSheet::CAnmWizardSheet(CAnmDoc* doc, CAnmDirectories* directories, QWidget* parent)
    : QDialog(parent), m_doc(doc) {
    setWindowTitle(QString::fromStdString(LoadAnmString(IDS_ANM_WIZARD_CAPTION)));
    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    layout->addWidget(m_caption);
    // The stack and the buttons must exist before the pages, as the file page's constructor
    // already asks the sheet for its active page.
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* box = new QDialogButtonBox(this);
    // The action role gives these buttons no accept or reject of their own, so the dialog closes
    // only where Finish() or Cancel says so.
    m_back = box->addButton(tr("< &Back"), QDialogButtonBox::ActionRole);
    m_next = box->addButton(tr("&Next >"), QDialogButtonBox::ActionRole);
    m_finishButton = box->addButton(tr("&Finish"), QDialogButtonBox::ActionRole);
    box->addButton(QDialogButtonBox::Cancel);
    connect(m_back, &QPushButton::clicked, this, [this] { Back(); });
    connect(m_next, &QPushButton::clicked, this, [this] { Next(); });
    connect(m_finishButton, &QPushButton::clicked, this, [this] { Finish(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    // F1 opens the manual's page of the step shown.
    platform::SetHelpContext(this, [this] { return HelpContext(); });

    m_file = new CAnmWizardFilePage(*this, directories);
    m_position = new CAnmWizardPositionPage(*this);
    m_time = new CAnmWizardTimePage(*this);
    m_finish = new CAnmWizardFinishPage(*this);
    for (CAnmWizardPage* page :
         {static_cast<CAnmWizardPage*>(m_file), static_cast<CAnmWizardPage*>(m_position),
          static_cast<CAnmWizardPage*>(m_time), static_cast<CAnmWizardPage*>(m_finish)})
        m_pages->addWidget(page);
    // Enter is the wizard's Next or Finish on every page: a page's own buttons take Space
    // when they have the focus, as the buttons of the list and of the preview, not Enter.
    for (QPushButton* button : m_pages->findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Fills the pages from the defaults in m_params; LoadPreferences can replace them later.
    m_position->SetPlacement(m_params.placement);
    m_time->SetFinite(!m_params.loopForever);
    m_time->SetRepeatCount(m_params.loopCount);
    m_time->SetDelayMs(m_params.delayMs);

    // The returned 1 or 0 is what SendMessage gives back to OnPreview, which plays only after a 1.
    on_message(WM_ANM_WIZARDBUILD,
               [this](platform::WPARAM, platform::LPARAM) { return OnWizardBuild() ? 1 : 0; });
    on_message(WM_ANM_WIZARDPROGRESS, [this](platform::WPARAM index, platform::LPARAM) {
        m_finish->Progress()->setValue(int(index));
        return 0;
    });
    // Comes last, since activating a page sets the wizard buttons and moves the focus, which needs
    // the finished pages.
    show_page(0);
}

CAnmWizardSheet::~CAnmWizardSheet() = default;

void CAnmWizardSheet::LoadPreferences(const CAnmPreferences& preferences) {
    m_position->SetPlacement(preferences.placement);
    m_time->SetFinite(!preferences.infinite_loop);
    m_time->SetRepeatCount(preferences.loop_count);
    // The preferences hold the delay in units of 10 ms: 5 becomes 50 ms in the page.
    m_time->SetDelayMs(preferences.delay * 10);
}

// Next and Finish share one place, and the one shown is the default button. Back with Finish hides
// Next; a value of 0, as from an empty file list, keeps Next visible but disabled.
void CAnmWizardSheet::SetWizardButtons(int buttons) {
    m_back->setEnabled(buttons & kAnmWizardBack);
    const bool finish = buttons & kAnmWizardFinish;
    m_next->setVisible(!finish);
    m_next->setEnabled(buttons & kAnmWizardNext);
    m_finishButton->setVisible(finish);
    (finish ? m_finishButton : m_next)->setDefault(true);
}

// The cast holds because only wizard pages are put into the stack. The result is null until the
// first page has been added.
CAnmWizardPage* CAnmWizardSheet::GetActivePage() const {
    return static_cast<CAnmWizardPage*>(m_pages->currentWidget());
}

int CAnmWizardSheet::GetActiveIndex() const {
    return m_pages->currentIndex();
}

uint32_t CAnmWizardSheet::HelpContext() const {
    static constexpr int kPages[] = {kFilePageTemplate, kPositionPageTemplate, kTimePageTemplate,
                                     kFinishPageTemplate};
    const int index = GetActiveIndex();
    // The table follows the page order. Index 0 and anything outside 1..3, such as -1 for an empty
    // stack, give the file page's help.
    return kAnmHelpContextBase + uint32_t(kPages[index > 0 && index < 4 ? index : 0]);
}

void CAnmWizardSheet::show_page(int index) {
    // The page must be current before OnSetActive runs, because the file page sets the wizard
    // buttons only when it finds itself active.
    m_pages->setCurrentIndex(index);
    m_caption->setText(GetActivePage()->GetCaption());
    GetActivePage()->OnSetActive();
    // The keys go to the page, never to the button row, where Cancel would take Enter.
    platform::FocusFirstPageControl(GetActivePage());
}

// Going back also needs the page's consent, so a refused count or delay keeps the user on the
// timing page in this direction too.
bool CAnmWizardSheet::Back() {
    const int index = GetActiveIndex();
    if (index <= 0 || !GetActivePage()->OnKillActive()) return false;
    show_page(index - 1);
    return true;
}

bool CAnmWizardSheet::Next() {
    const int index = GetActiveIndex();
    // OnKillActive is asked last because it may show a message, which should appear only when
    // there is a page to go to and Next is enabled.
    if (index + 1 >= m_pages->count() || !m_next->isEnabled() || !GetActivePage()->OnKillActive())
        return false;
    show_page(index + 1);
    return true;
}

void CAnmWizardSheet::Finish() {
    // Stops a running preview first, so that the frames are not rebuilt while the player runs
    // through them.
    GetActivePage()->OnKillActive();
    platform::SendMessage(this, WM_ANM_WIZARDBUILD);
    accept();
}

bool CAnmWizardSheet::OnWizardBuild() {
    const std::vector<std::string> paths = m_file->GetPaths();
    // Compares with the paths of the previous build, order included: swapping two files counts as
    // a change, while Finish straight after Preview does not.
    m_params.listChanged = paths != m_params.paths;
    if (m_params.listChanged) m_params.paths = paths;
    m_params.placement = m_position->GetPlacement();
    m_params.loopForever = m_time->IsInfinite();
    m_params.loopCount = m_time->GetRepeatCount();
    m_params.delayMs = m_time->GetDelayMs();
    // Without a document the values are still collected, but nothing is built.
    if (!m_doc) return false;

    QProgressBar* progress = m_finish->Progress();
    if (m_params.listChanged) {
        // The bar runs over list indexes, so 5 files give 0..4; max keeps the upper end at 0 for
        // an emptied list.
        progress->setRange(0, std::max(0, int(paths.size()) - 1));
        progress->setValue(0);
        progress->show();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Reports go through the sheet's own message handler, which moves the bar while the build is
    // still running.
    m_params.progress = [this](int index) {
        platform::SendMessage(this, WM_ANM_WIZARDPROGRESS, platform::WPARAM(index));
    };
    const bool built = m_doc->BuildWizardFrames(m_params);
    // Override cursors stack in Qt, so this must run under the same condition as the call that set
    // the wait cursor.
    if (m_params.listChanged) QGuiApplication::restoreOverrideCursor();
    // The list may hold new frames now: the player starts again from its first one.
    m_finish->Player()->SetFrameList(&m_doc->GetFrames());
    progress->hide();
    m_finish->update();
    return built;
}
