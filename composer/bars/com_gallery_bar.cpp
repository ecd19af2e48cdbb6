#include "composer/bars/com_gallery_bar.h"

#include <QKeyEvent>
#include <QTabBar>

#include "composer/bars/com_gallery_color_area.h"
#include "composer/bars/com_gallery_place.h"
#include "composer/gallery/gallery_tab.h"
#include "composer/res/accelerators.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"

namespace {

constexpr int kMargin = 4;
constexpr int kMinTabWidth = 50;
/// Narrower than this, the gallery's tabs and thumbnails can no longer be told apart.
constexpr int kUsableWidth = 150;

} // namespace

CComGalleryBar::CComGalleryBar(QWidget* parent)
    : CComSizingBar(kWidth, kHeight, parent), tab_(new CComGalleryTab(this)) {
    setWindowTitle(tr("Template Gallery"));
    tab_->SetColorViewFactory(
        [](QWidget* page) -> ComGalleryColorView* { return new CComGalleryColorArea(page); });
    tab_->SetPlaceHandler([this](const std::string& path) {
        if (CComposerDoc* document = document_source_ ? document_source_() : nullptr)
            PlaceGalleryTemplate(*document, path, tab_->currentIndex(), tab_->GetLogoText());
    });
    tab_->InsertTabs();
    // The bar starts wide enough for the five tabs with their whole titles: measured
    // without the arrows that a narrower bar shows beside them.
    tab_->tabBar()->setUsesScrollButtons(false);
    WidenStartSize(tab_->minimumSizeHint().width() + 2 * kMargin);
    tab_->tabBar()->setUsesScrollButtons(true);
    SetUsableWidth(kUsableWidth);
    on_message(WM_COM_GALLERYLAYOUT, [this](platform::WPARAM w, platform::LPARAM) {
        tab_->RelayoutPages(reinterpret_cast<const QWidget*>(w));
        return platform::LRESULT(0);
    });
    RecalcLayout();
}

bool CComGalleryBar::event(QEvent* event) {
    // A key the focused control of the gallery left alone comes here before the main
    // window's shortcuts see it. Delete or Cut typed over a thumbnail would otherwise take
    // away the object selected on the canvas, which the user is not looking at.
    if (event->type() == QEvent::ShortcutOverride) {
        const uint32_t id = AcceleratorCommand(static_cast<QKeyEvent*>(event)->keyCombination());
        if (id == ID_EDIT_CLEAR || id == ID_EDIT_CUT) {
            event->accept();
            return true;
        }
    }
    return CComSizingBar::event(event);
}

void CComGalleryBar::RecalcLayout() {
    const QRect client = rect();
    if (client.isEmpty()) return;
    if (client.width() < kMinTabWidth) {
        tab_->hide();
        return;
    }
    tab_->setGeometry(client.adjusted(kMargin, kMargin, -kMargin, -kMargin));
    tab_->show();
}
