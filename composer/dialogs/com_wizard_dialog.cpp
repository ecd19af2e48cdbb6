#include "composer/dialogs/com_wizard_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "composer/dialogs/com_image_pane.h"
#include "composer/dialogs/com_logo_text_page.h"
#include "composer/document/com_button.h"
#include "composer/document/com_logo.h"
#include "core/model/image_ptr.h"
#include "platform/dialogs/page_focus.h"
#include "platform/help/help_key.h"

namespace {

std::unique_ptr<CComDib> new_object(int kind) {
    switch (kind) {
    case kPropLogo:
        return std::make_unique<CComLogo>();
    case kPropButton:
        return std::make_unique<CComButton>();
    case kPropFrame:
        return std::make_unique<CComFrame>();
    default:
        return nullptr;
    }
}

constexpr int kPaneSide = 100;
/// The preview is wider than high: a logo is mostly a line of text, which a square pane
/// would shrink until a longer text can no longer be read.
constexpr int kPaneWidth = 220;

} // namespace

CComWizardDialog::CComWizardDialog(const QString& caption, QWidget* parent, int flags)
    : CComPropSheet(caption, parent, flags | kPropWizardCaptions), object_(new_object(flags & 3)),
      pane_(new CComImagePane(kPaneFit)), back_(new QPushButton(tr("< &Back"))),
      next_(new QPushButton(tr("&Next >"))), finish_(new QPushButton(tr("Finish"))) {
    // The pages follow one another: no tabs, Back and Next move between them.
    Tabs()->tabBar()->hide();
    // Nor a stop of Tab: the tab widget hands its focus to its bar, which, hidden, would
    // keep the focus out of sight, and Tab would stay there.
    Tabs()->setFocusPolicy(Qt::NoFocus);
    Tabs()->tabBar()->setFocusPolicy(Qt::NoFocus);
    Tabs()->setDocumentMode(true);
    // The wizard's logo always takes the size given on the page.
    TextPage()->AutoSizeCheck()->hide();

    pane_->setFixedSize(kPaneWidth, kPaneSide);
    pane_->setToolTip(tr("Show All Image or Show by Actual Size"));
    auto* cancel = new QPushButton(tr("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {back_, next_, finish_, cancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    next_->setDefault(true);

    auto* preview = new QVBoxLayout;
    preview->addSpacing(kPaneSide);
    preview->addWidget(pane_);
    preview->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(Tabs(), 1);
    body->addSpacing(10);
    body->addLayout(preview);
    body->addSpacing(15);
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->removeWidget(Tabs());
    outer->addLayout(body);
    outer->addLayout(buttons);

    // Leaving a page first applies what it still holds back (typing within its pause).
    connect(back_, &QPushButton::clicked, this, [this] {
        if (GetActiveIndex() > 0 && GetActivePage()->OnKillActive())
            SetActivePage(GetActiveIndex() - 1);
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        if (GetActiveIndex() + 1 < GetPageCount() && GetActivePage()->OnKillActive())
            SetActivePage(GetActiveIndex() + 1);
    });
    connect(finish_, &QPushButton::clicked, this, [this] {
        CComPropPage* page = GetActivePage();
        if (!page || page->OnKillActive()) done(ID_WIZFINISH);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // F1 opens the page shown, as in the object's property window.
    platform::SetHelpContext(this, [this] { return HelpContext(); });

    OnPageActivated();
    if (CComPropPage* page = GetActivePage()) page->OnSetActive();
}

CComWizardDialog::~CComWizardDialog() = default;

void CComWizardDialog::OnPageActivated() {
    CComPropPage* page = GetActivePage();
    if (!page) return;
    setWindowTitle(page->Caption());
    // Typing goes to the page's first control (the logo's text on its first page), not to
    // whatever the window would pick.
    platform::FocusFirstPageControl(page);
}

platform::LRESULT CComWizardDialog::OnPageChanged(platform::WPARAM, platform::LPARAM) {
    if (!object_) return 0;
    ApplyToObject(*object_, 0);
    RECT bound;
    object_->GetBoundRect(bound);
    const int32_t width = bound.right - bound.left;
    const int32_t height = bound.bottom - bound.top;
    // A logo without text has no size yet: the preview keeps what it showed.
    if (width <= 0 || height <= 0) return 0;
    CComDib canvas;
    if (!canvas.CreateImage(width, height)) return 0;
    std::fill_n(canvas.GetPixelAddress(0, 0), size_t(canvas.GetImageSize()), uint8_t(0));
    object_->CompositeOnto(canvas, 0, 0, width, height, 0, 0);
    dDirectImagePtr image(canvas.DetachImage());
    if (image && pane_->handle.set_image(image.get(), 0, 0, 0, image->width(), image->height())) {
        image.release(); // the pane's handle owns it now
        pane_->ImageChanged();
    }
    update();
    return 0;
}

void CComWizardDialog::OnWizardButtons(bool complete) {
    const int count = GetPageCount();
    const int index = GetActiveIndex();
    const bool last = count <= 1 || index == count - 1;
    back_->setEnabled(count > 1 && index > 0);
    next_->setVisible(!last);
    next_->setEnabled(!last && complete);
    finish_->setVisible(last);
    finish_->setEnabled(last && complete);
    (last ? finish_ : next_)->setDefault(true);
}

CComDib* RunObjectWizard(QWidget* parent, int kind) {
    CComWizardDialog wizard(PropFrameCaption(kind), parent, kind & 3);
    if (wizard.exec() != ID_WIZFINISH || !wizard.GetObject()) return nullptr;
    return wizard.TakeObject();
}
