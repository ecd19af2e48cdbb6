/*
 * Builds the wizard's alignment, timing and preview pages and holds what the user enters until the
 * sheet collects it. The placement is read straight from the checked button, while the repeat
 * count and delay stay plain text in their edits until OnKillActive checks them and copies them
 * into fields. The last page has no animation data of its own: OnPreview sends WM_ANM_WIZARDBUILD
 * to the sheet, which builds the frames and gives them to the player. From then on the player's
 * state and a poll timer decide whether Preview or Stop is offered.
 */
#include "animator/shell/anm_wizard_pages.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "animator/document/attribute_frame.h"
#include "animator/res/anm_messages.h"
#include "animator/res/anm_strings.h"
#include "animator/shell/anm_spin_edit.h"
#include "animator/shell/anm_wizard_sheet.h"
#include "animator/utils/size_fitting.h"
#include "animator/views/anm_player_wnd.h"

namespace {

/// The icon of each placement, in placement order.
constexpr int kPlacementIcons[9] = {170, 171, 172, 173, 176, 175, 177, 174, 178};
// The range given to both spin edits. OnKillActive checks against the wider limits below, so a
// text of 40000 in the count edit passes there.
constexpr int kWizardSpinHigh = 32767;
constexpr int kMaxRepeatCount = 65535;
/// The longest delay a frame holds, in ms.
constexpr int kWizardMaxDelayMs = 655350;
// After the animation ends by itself, it can take about this long until Preview is offered again.
constexpr int kPollMs = 500;

// Loads a picture from the program's resources by its number: 186 gives ":/icons/186.svg".
QIcon icon(int number) {
    return QIcon(QString(":/icons/%1.svg").arg(number));
}

} // namespace

// Position -------------------------------------------------------------------------------

CAnmWizardPositionPage::CAnmWizardPositionPage(CAnmWizardSheet& sheet)
    : CAnmWizardPage(sheet, tr("Position of Frame")) {
    Body()->addWidget(new QLabel(tr("Set frame alignment if all image sizes are not the same.\n\n"
                                    "Hint: Size of the animation screen is set to the size of\n"
                                    "the largest frame for width and height individually."),
                                 this));
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    // A button group is exclusive by default, so at most one placement is checked. The ids given
    // below are the placement numbers themselves, which GetPlacement returns unchanged.
    m_placements = new QButtonGroup(this);
    for (int placement = 0; placement < 9; ++placement) {
        auto* button = new QToolButton(box);
        // The names run on from the first control number: placement 4 is "1169".
        button->setObjectName(QString::number(kWizardPlacementFirst + placement));
        button->setCheckable(true);
        // Flat until chosen, so that the chosen placement stands out.
        button->setAutoRaise(true);
        button->setIcon(icon(kPlacementIcons[placement]));
        button->setIconSize(QSize(32, 32));
        // The hint texts are found by adding the placement to the first string id, so the nine
        // strings must keep consecutive ids in placement order.
        button->setToolTip(QString::fromStdString(
            LoadAnmString(uint32_t(IDS_ANM_PLACEMENT_HINT_FIRST) + uint32_t(placement))));
        m_placements->addButton(button, placement);
        // Placements run row by row: 5 goes to row 1, column 2.
        grid->addWidget(button, placement / 3, placement % 3);
    }
    // idClicked comes only from the user's clicks, so SetPlacement has to refresh the hint itself.
    connect(m_placements, &QButtonGroup::idClicked, this, [this] { show_hint(); });
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    m_hint = new QLineEdit(this);
    m_hint->setObjectName(QString::number(kWizardPlacementHint));
    m_hint->setReadOnly(true);
    row->addWidget(m_hint, 1, Qt::AlignVCenter);
    Body()->addLayout(row);
    Body()->addStretch();
}

void CAnmWizardPositionPage::OnSetActive() {
    m_sheet.SetWizardButtons(kAnmWizardBack | kAnmWizardNext);
}

int CAnmWizardPositionPage::GetPlacement() const {
    return m_placements->checkedId();
}

// A number outside 0..8 finds no button and leaves the present choice as it is.
void CAnmWizardPositionPage::SetPlacement(int placement) {
    if (QAbstractButton* button = m_placements->button(placement)) button->setChecked(true);
    show_hint();
}

// With nothing checked the placement is -1 and the hint is emptied, as adding -1 would pick the
// string before the first hint.
void CAnmWizardPositionPage::show_hint() {
    const int placement = GetPlacement();
    m_hint->setText(placement < 0 ? QString()
                                  : QString::fromStdString(LoadAnmString(
                                        uint32_t(IDS_ANM_PLACEMENT_HINT_FIRST) + placement)));
}

// Repeat and delay ---------------------------------------------------------------------------

CAnmWizardTimePage::CAnmWizardTimePage(CAnmWizardSheet& sheet)
    : CAnmWizardPage(sheet, tr("Repeat and Delay Time")) {
    // The window title is looked up when the message appears, by which time the page sits in the
    // wizard, so the box carries the wizard's title.
    showMessage = [this](const QString& text) {
        QMessageBox::warning(this, window()->windowTitle(), text);
    };
    Body()->addWidget(new QLabel(tr("Set the number of repeats."), this));
    auto* repeat = new QGridLayout;
    m_infinite = new QRadioButton(tr("&Infinite"), this);
    m_finite = new QRadioButton(tr("&Finite"), this);
    m_infinite->setObjectName(QString::number(kWizardInfinite));
    m_finite->setObjectName(QString::number(kWizardFinite));
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_infinite, 0);
    radios->addButton(m_finite, 1);
    connect(radios, &QButtonGroup::idClicked, this, [this] { enable_count(); });
    repeat->addWidget(m_infinite, 0, 0);
    repeat->addWidget(m_finite, 1, 0);
    auto* countLabel = new QLabel(tr("Number of &Repeats:"), this);
    m_countEdit = new AnmSpinEdit(this);
    m_countEdit->setObjectName(QString::number(kWizardRepeatCount));
    m_countEdit->SetRange(1, kWizardSpinHigh);
    countLabel->setBuddy(m_countEdit);
    auto* times = new QLabel(tr("times"), this);
    repeat->addWidget(countLabel, 1, 1);
    repeat->addWidget(m_countEdit, 1, 2);
    repeat->addWidget(times, 1, 3);
    // The label, the edit and the word after it are enabled and disabled as one by enable_count.
    m_countControls[0] = countLabel;
    m_countControls[1] = m_countEdit;
    m_countControls[2] = times;
    repeat->setColumnStretch(4, 1);
    Body()->addLayout(repeat);

    Body()->addWidget(new QLabel(tr("Set the delay time for each frame."), this));
    auto* delay = new QHBoxLayout;
    auto* delayLabel = new QLabel(tr("&Delay Time:"), this);
    m_delayEdit = new AnmSpinEdit(this);
    m_delayEdit->setObjectName(QString::number(kWizardDelay));
    m_delayEdit->SetRange(0, kWizardSpinHigh);
    // 10 ms is one unit of the delay in the preferences, which the sheet multiplies by 10 when it
    // loads them.
    m_delayEdit->SetStep(10);
    delayLabel->setBuddy(m_delayEdit);
    delay->addWidget(delayLabel);
    delay->addWidget(m_delayEdit);
    delay->addWidget(new QLabel(tr("(msec)"), this));
    delay->addStretch();
    Body()->addLayout(delay);
    Body()->addStretch();
    // Puts the starting values of the fields, 1 and 0, into the edits. No radio button is checked
    // yet, so the count stays disabled until SetFinite is called.
    SetRepeatCount(m_count);
    SetDelayMs(m_delay);
    enable_count();
}

void CAnmWizardTimePage::OnSetActive() {
    m_sheet.SetWizardButtons(kAnmWizardBack | kAnmWizardNext);
}

// Checking a button from code does not emit idClicked, so the count controls are updated here.
void CAnmWizardTimePage::SetFinite(bool finite) {
    (finite ? m_finite : m_infinite)->setChecked(true);
    enable_count();
}

// Asks the finite button, so the answer is also true while neither button is checked.
bool CAnmWizardTimePage::IsInfinite() const {
    return !m_finite->isChecked();
}

// Sets field and edit together without a range check. When the user types, only the edit changes,
// and GetRepeatCount keeps giving the last accepted count until the page is left; the delay works
// the same way.
void CAnmWizardTimePage::SetRepeatCount(int count) {
    m_count = count;
    m_countEdit->SetText(QString::number(count));
}

void CAnmWizardTimePage::SetDelayMs(int delay) {
    m_delay = delay;
    m_delayEdit->SetText(QString::number(delay));
}

void CAnmWizardTimePage::enable_count() {
    for (QWidget* control : m_countControls)
        control->setEnabled(m_finite->isChecked());
}

// Surrounding blanks are ignored. An empty text, "12.5" or a number too large for an int fails the
// conversion and gets the plain message, while 0 in the count edit converts and gets the one
// naming the range. On failure `value` keeps its old content.
bool CAnmWizardTimePage::read(AnmSpinEdit* edit, int low, int high, int& value) {
    bool ok = false;
    const int read = edit->text().trimmed().toInt(&ok);
    if (ok && read >= low && read <= high) {
        value = read;
        return true;
    }
    // Puts the user at the refused value, ready to correct it once the message is closed.
    edit->setFocus();
    showMessage(ok ? tr("Please enter an integer between %1 and %2.").arg(low).arg(high)
                   : tr("Please enter an integer."));
    return false;
}

// The count is read first, and when it is refused the delay is not looked at, so the user gets one
// message at a time. An accepted count is stored even if the delay is then refused.
bool CAnmWizardTimePage::OnKillActive() {
    // The count is checked even while the animation repeats for ever, as it is kept; the
    // delay is bounded by what a frame holds.
    return read(m_countEdit, 1, kMaxRepeatCount, m_count) &&
           read(m_delayEdit, 0, kWizardMaxDelayMs, m_delay);
}

// Finish ---------------------------------------------------------------------------------

CAnmWizardFinishPage::CAnmWizardFinishPage(CAnmWizardSheet& sheet)
    : CAnmWizardPage(sheet, tr("Finish")) {
    Body()->addWidget(new QLabel(
        tr("Now, all preparation is done.\n\nPress button, [Finish], then start to create "
           "animation."),
        this));
    auto* hint = new QHBoxLayout;
    const auto icon_static = [this](int number) {
        auto* label = new QLabel(this);
        label->setPixmap(icon(number).pixmap(16, 16));
        return label;
    };
    hint->addWidget(new QLabel(tr("Press the button,"), this));
    hint->addWidget(icon_static(186));
    hint->addWidget(icon_static(187));
    hint->addWidget(new QLabel(tr("then start to preview animation."), this));
    hint->addStretch();
    Body()->addLayout(hint);

    auto* row = new QHBoxLayout;
    auto* buttons = new QVBoxLayout;
    m_preview = new QPushButton(icon(186), QString(), this);
    m_preview->setObjectName(QString::number(kWizardPreview));
    m_preview->setToolTip(tr("Preview"));
    m_stop = new QPushButton(icon(187), QString(), this);
    m_stop->setObjectName(QString::number(kWizardStop));
    m_stop->setToolTip(tr("Stop"));
    buttons->addWidget(m_preview);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    row->addLayout(buttons);
    m_area = new QWidget(this);
    m_area->setMinimumSize(240, 140);
    row->addWidget(m_area, 1);
    Body()->addLayout(row, 1);
    // The player is a child of the area but in no layout; OnPreview sizes and places it for each
    // animation.
    m_player = new CAnmPlayerWnd(m_area);
    m_player->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QString::number(kWizardProgress));
    // The sheet shows the bar while it builds a changed list and hides it afterwards.
    m_progress->hide();
    Body()->addWidget(m_progress);

    connect(m_preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { OnStop(); });
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { OnPollTimer(); });
}

void CAnmWizardFinishPage::OnSetActive() {
    m_sheet.SetWizardButtons(kAnmWizardBack | kAnmWizardFinish);
    m_player->hide();
    m_stop->setEnabled(false);
}

// Ends playback and the poll before another page is shown or the wizard finishes. This page never
// refuses to be left.
bool CAnmWizardFinishPage::OnKillActive() {
    if (m_player->IsPlaying()) OnStop();
    m_poll.stop();
    return true;
}

void CAnmWizardFinishPage::OnPreview() {
    // The sheet handles the message before the call returns, and 0 means that the build failed or
    // there is no document. The player's screen size may be read only after this, as the build
    // gives it the new frame list.
    if (!platform::SendMessage(&m_sheet, WM_ANM_WIZARDBUILD)) return;
    const AttributeFrame* screen = m_player->GetAttributeFrame();
    // The width divides below, so an empty screen must not get that far.
    if (!screen || screen->GetWidth() <= 0 || screen->GetHeight() <= 0) return;
    // The screen shrinks to fit the area, keeping its aspect; a smaller one keeps its size.
    const QRect area = m_area->rect();
    const dSize fitted =
        FitSize(screen->GetWidth(), screen->GetHeight(), area.width(), area.height(), false);
    m_player->MarkRedraw();
    // A 480x280 screen in a 240x140 area is fitted to 240x140 with zoom 0.5. A 100x100 one keeps
    // zoom 1 and is centred at x = (240 - 100) / 2 = 70 and y = 20.
    m_player->m_zoom = double(fitted.w) / screen->GetWidth();
    m_player->setGeometry(area.x() + (area.width() - fitted.w) / 2,
                          area.y() + (area.height() - fitted.h) / 2, fitted.w, fitted.h);
    m_player->show();
    m_player->ShowFirstFrame();
    m_player->Start();
    m_preview->setEnabled(false);
    // A disabled button cannot take the focus, so Stop is enabled before setFocus.
    m_stop->setEnabled(true);
    m_stop->setFocus();
    m_poll.start();
}

// The poll is left running here; its next tick finds the player stopped and ends it.
void CAnmWizardFinishPage::OnStop() {
    m_player->Stop();
    m_player->ShowFirstFrame();
    offer_preview();
}

void CAnmWizardFinishPage::OnPollTimer() {
    if (m_player->IsPlaying()) return;
    offer_preview();
    m_poll.stop();
}

// Preview takes the focus before Stop is disabled, since Qt moves the focus on by itself when the
// widget holding it is disabled.
void CAnmWizardFinishPage::offer_preview() {
    m_preview->setEnabled(true);
    m_preview->setFocus();
    m_stop->setEnabled(false);
}
