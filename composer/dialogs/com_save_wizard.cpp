/*
 * Walks the user through exporting an image: an optional choice between two pictures, a choice of
 * format, and a page that previews and saves in that format. SetImages must run first, since it
 * takes ownership of the images and fills the page stack. Next replaces the last page if another
 * format was chosen and gives it the selected image before showing it. Finishing is left to that
 * page, which asks for a path and reports failures through callbacks kept in the wizard. After
 * each move, show_page brings title, buttons and focus into line.
 */
#include "composer/dialogs/com_save_wizard.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

#include "composer/dialogs/file_dialog_folder.h"
#include "composer/res/command_ids.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "platform/dialogs/page_focus.h"
#include "platform/help/help_key.h"

namespace {

// The position is the format number used throughout the wizard: 0 GIF, 1 JPEG, 2 PNG. The notes
// below, chosen_format and format_chosen depend on the same order.
const char* const kFormatNames[3] = {"&GIF", "&JPEG", "&PNG"};
const char* const kFormatNotes[3] = {
    "Though it is limited to 256 colors to handle, you can reduce file size for images. It is "
    "recommended that you save images that don't need many colors such as illustrations.\nYou "
    "can specify transparency for part of image.",
    "It is in general use on the Internet because of its small file size and inconspicuous "
    "image degradation. It is recommended that you save full-color images such as photos "
    "taken with a digital camera.\nYou cannot specify transparency.",
    "It doesn't lose image quality, but file size is larger than JPEG. It is recommended that "
    "you save full-color images such as CG that image quality is important.\nThough you can "
    "specify transparency, few browser can handle it correctly.",
};

// The manual's page of each wizard page: the selection, the format choice and the three
// format pages.
constexpr uint32_t kSelectHelp = kHelpContextBase + 228;
constexpr uint32_t kFormatHelp = kHelpContextBase + 229;
constexpr uint32_t kGifHelp = kHelpContextBase + 230;
constexpr uint32_t kJpegHelp = kHelpContextBase + 231;
constexpr uint32_t kPngHelp = kHelpContextBase + 232;

QLabel* note(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

CComSaveWizardDialog::CComSaveWizardDialog(QWidget* parent)
    : QDialog(parent), pages_(new QStackedWidget),
      back_(new QPushButton(QStringLiteral("< &Back"))),
      next_(new QPushButton(QStringLiteral("&Next >"))),
      finish_(new QPushButton(QStringLiteral("&Finish"))) {
    setWindowTitle(QStringLiteral("Save Wizard"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {back_, next_, finish_, cancel})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
    connect(back_, &QPushButton::clicked, this, [this] { Back(); });
    connect(next_, &QPushButton::clicked, this, [this] { Next(); });
    // The dialog closes only when the file was written. After a cancelled file dialog or a failed
    // write the wizard stays open for another try.
    connect(finish_, &QPushButton::clicked, this, [this] {
        if (FinishWizard()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    platform::SetHelpContext(this, [this] { return help_context(); });
    // The default chooser, which SetFileChooser can replace. An empty string means the user
    // cancelled, and the page then ends its save without a message.
    chooser_ = [this](const QString& filter, const QString& suffix) {
        QFileDialog dialog(this, QStringLiteral("Save As"), FileDialogFolder(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Appended by the file dialog when the typed name has no extension.
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        // Reached only after a file was accepted, so a cancelled dialog does not alter the
        // remembered folder.
        RememberFileDialogFolder(dialog.selectedFiles().front());
        return dialog.selectedFiles().front();
    };
    report_ = [this](const QString& message) {
        QMessageBox::warning(this, windowTitle(), message);
    };
}

// The wizard owns both images to its end, because GetExportImage lends them to the format page
// without giving them away. Either pointer can still be null here.
CComSaveWizardDialog::~CComSaveWizardDialog() {
    dDestroyDirectImage(canvas_);
    dDestroyDirectImage(objects_);
}

// Called only when both images exist; otherwise select_page_ stays null and the wizard starts at
// the format choice. Both radio buttons end up with this page as parent, which makes them exclude
// each other.
QWidget* CComSaveWizardDialog::make_select_page() {
    auto* page = new QWidget;
    page->setWindowTitle(QStringLiteral("Save Wizard (Select Type)"));
    objects_pane_ = new CComLinkedImagePane(kPaneFit | kPaneFitArea);
    canvas_pane_ = new CComLinkedImagePane(kPaneFit | kPaneFitArea);
    objects_pane_->SetPeer(canvas_pane_);
    canvas_pane_->SetPeer(objects_pane_);
    // The two pictures take the room the wizard's largest page leaves.
    for (CComLinkedImagePane* pane : {objects_pane_, canvas_pane_}) {
        pane->setMinimumSize(240, 180);
        pane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    choices_[0] = new QRadioButton(QStringLiteral("&Object Only"));
    choices_[1] = new QRadioButton(QStringLiteral("&Canvas and Object"));
    auto* toggle = new QPushButton(QStringLiteral("Fit / Actual Size"));
    // A check box drawn as a button: with the focus it takes Space, and Enter stays Next's.
    toggle->setAutoDefault(false);
    toggle->setToolTip(QStringLiteral("Show Entire Image or Show by Actual Size"));
    // The qualified calls run the base class version on each pane, bypassing an override in the
    // linked class. Each pane is thus switched once per click, and the two stay in the same mode.
    connect(toggle, &QPushButton::clicked, this, [this] {
        objects_pane_->CComImagePane::ToggleFit();
        canvas_pane_->CComImagePane::ToggleFit();
    });
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(choices_[0]);
    left->addWidget(objects_pane_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(choices_[1]);
    right->addWidget(canvas_pane_, 1);
    row->addLayout(left, 1);
    row->addWidget(toggle, 0, Qt::AlignCenter);
    row->addLayout(right, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Select save type.")));
    layout->addLayout(row, 1);
    return page;
}

// The radio buttons sit in separate rows but share the page as parent, so checking one clears the
// others. GIF starts checked, in agreement with the GIF page that SetImages creates.
QWidget* CComSaveWizardDialog::make_format_page() {
    auto* page = new QWidget;
    page->setWindowTitle(QStringLiteral("Save Wizard (Select File Format)"));
    auto* layout = new QVBoxLayout(page);
    for (int i = 0; i < 3; ++i) {
        formats_[i] = new QRadioButton(QString::fromLatin1(kFormatNames[i]));
        auto* row = new QHBoxLayout;
        formats_[i]->setMinimumWidth(90);
        row->addWidget(formats_[i], 0, Qt::AlignTop);
        row->addWidget(note(QString::fromLatin1(kFormatNotes[i])), 1);
        layout->addLayout(row);
    }
    formats_[0]->setChecked(true);
    layout->addStretch();
    return page;
}

// On success the wizard owns the images. Call it once per wizard, as it adds its pages to the
// stack and does not remove earlier ones.
bool CComSaveWizardDialog::SetImages(dDirectImage* canvas, dDirectImage* objects) {
    if (!canvas && !objects) return false;
    canvas_ = canvas;
    objects_ = objects;
    has_select_ = canvas && objects;
    if (has_select_) {
        select_page_ = make_select_page();
        pages_->addWidget(select_page_);
        // Each pane gets a copy, so the originals remain available for export. Once set_image
        // succeeds the handle keeps the copy; otherwise it is destroyed here.
        auto show = [](CComImagePane* pane, const dDirectImage* image) {
            dDirectImage* copy = dCreateDirectImage(image);
            if (copy && pane->handle.set_image(copy, 0, 0, 0, copy->width(), copy->height()))
                pane->ImageChanged();
            else
                dDestroyDirectImage(copy);
        };
        show(objects_pane_, objects);
        show(canvas_pane_, canvas);
        choices_[0]->setChecked(true);
    }
    format_choice_ = make_format_page();
    pages_->addWidget(format_choice_);
    format_ = 0;
    // A format page exists from the start, before a format has been confirmed. It gives the format
    // choice a following page, so update_buttons does not take that choice for the last step and
    // offer Finish there.
    format_page_ = new CComSaveWizardGifPage;
    wire(format_page_);
    pages_->addWidget(format_page_);
    // One size for every page, whichever format page is shown later: Finish stays where it
    // is from page to page.
    QSize largest = pages_->sizeHint();
    // The JPEG and PNG pages are built just to be measured and are deleted when the loop ends.
    for (const auto& page : {std::unique_ptr<QWidget>(new CComSaveWizardJpegPage),
                             std::unique_ptr<QWidget>(new CComSaveWizardPngPage)})
        largest = largest.expandedTo(page->sizeHint());
    pages_->setMinimumSize(largest);
    show_page(0);
    return true;
}

// The -1 is distinct from the results of exec, which are 1 for accepted and 0 for rejected.
int CComSaveWizardDialog::Run(dDirectImage* canvas, dDirectImage* objects) {
    if (!SetImages(canvas, objects)) return -1;
    return exec();
}

const dDirectImage* CComSaveWizardDialog::GetExportImage() const {
    // Without the choice page at most one image is set, and that one is exported. The caller gets
    // a borrowed pointer.
    if (!has_select_) return canvas_ ? canvas_ : objects_;
    return choices_[1]->isChecked() ? canvas_ : objects_;
}

// The page receives lambdas that look up chooser_ and report_ at the time of the call. A callback
// replaced later through the setters therefore also reaches a page that is already wired.
void CComSaveWizardDialog::wire(CComSaveWizardImagePage* page) {
    page->SetFileChooser([this](const QString& f, const QString& s) { return chooser_(f, s); });
    page->SetFailureReport([this](const QString& message) { report_(message); });
}

void CComSaveWizardDialog::SetFileChooser(SaveFileChooser chooser) {
    chooser_ = std::move(chooser);
}

void CComSaveWizardDialog::SetFailureReport(SaveFailureReport report) {
    report_ = std::move(report);
}

QWidget* CComSaveWizardDialog::CurrentPage() const {
    return pages_->currentWidget();
}

int CComSaveWizardDialog::chosen_format() const {
    for (int i = 0; i < 3; ++i)
        if (formats_[i]->isChecked()) return i;
    return 0;
}

void CComSaveWizardDialog::format_chosen() {
    const int format = chosen_format();
    // Going back and forth without changing the format keeps the page, along with the options set
    // on it.
    if (format == format_) return;
    // removeWidget takes the page out of the stack without deleting it, so the delete must follow.
    // The new page is appended at the end, where the old one stood, and the order of steps is
    // unchanged.
    pages_->removeWidget(format_page_);
    delete format_page_;
    format_ = format;
    if (format == 1)
        format_page_ = new CComSaveWizardJpegPage;
    else if (format == 2)
        format_page_ = new CComSaveWizardPngPage;
    else
        format_page_ = new CComSaveWizardGifPage;
    wire(format_page_);
    pages_->addWidget(format_page_);
}

bool CComSaveWizardDialog::Next() {
    const int index = pages_->currentIndex();
    if (index + 1 >= pages_->count()) return false;
    // Must come before the test below, since it may replace format_page_. With three pages and the
    // format choice at index 1, the page at index 2 is then already the new one.
    if (pages_->currentWidget() == format_choice_) format_chosen();
    // The image is handed over before the page is shown. If it cannot be taken, the wizard stays
    // on the present page.
    if (pages_->widget(index + 1) == format_page_ &&
        !format_page_->SetExportImage(GetExportImage()))
        return false;
    show_page(index + 1);
    return true;
}

bool CComSaveWizardDialog::Back() {
    const int index = pages_->currentIndex();
    if (index == 0) return false;
    show_page(index - 1);
    return true;
}

bool CComSaveWizardDialog::FinishWizard() {
    // On an earlier page the short circuit returns false without starting a save.
    return pages_->currentWidget() == format_page_ && format_page_->Finish();
}

// The page must become current first, because title, buttons and focus are all taken from the
// current page. Each page carries its wizard title as its window title.
void CComSaveWizardDialog::show_page(int index) {
    pages_->setCurrentIndex(index);
    setWindowTitle(pages_->currentWidget()->windowTitle());
    update_buttons();
    // Next, pressed with the mouse, would keep the keys, and an arrow key pass them on.
    platform::FocusFirstPageControl(pages_->currentWidget());
}

void CComSaveWizardDialog::update_buttons() {
    const int n = pages_->count(), i = pages_->currentIndex();
    // With three pages, index 1 enables Back and Next, while index 2 enables Back and Finish.
    const bool last = n <= 1 || i == n - 1;
    // Enter presses Next, and Finish on the last page. The button that takes that part is
    // enabled first: Next, disabled while it has the focus, passes the focus down the row,
    // and Cancel, had it been next, would take Enter with it.
    QPushButton* main = last ? finish_ : next_;
    main->setEnabled(true);
    main->setDefault(true);
    back_->setEnabled(n > 1 && i > 0);
    next_->setEnabled(!last);
    finish_->setEnabled(last);
}

uint32_t CComSaveWizardDialog::help_context() const {
    const QWidget* shown = pages_->currentWidget();
    if (shown == select_page_) return kSelectHelp;
    if (shown == format_choice_) return kFormatHelp;
    if (dynamic_cast<const CComSaveWizardJpegPage*>(shown)) return kJpegHelp;
    if (dynamic_cast<const CComSaveWizardPngPage*>(shown)) return kPngHelp;
    // What remains is the GIF page. The format pages are told apart by class because format_chosen
    // replaces the object.
    return kGifHelp;
}
