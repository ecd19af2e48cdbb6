#include "composer/bars/com_gallery_bar.h"

#include "composer/bars/com_gallery_color_area.h"
#include "composer/bars/com_gallery_place.h"
#include "composer/gallery/gallery_tab.h"
#include "composer/res/com_messages.h"

namespace {

constexpr int kMargin = 4;
constexpr int kMinTabWidth = 50;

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
    // The bar starts wide enough for the five tabs with their whole titles.
    WidenStartSize(tab_->minimumSizeHint().width() + 2 * kMargin);
    on_message(WM_COM_GALLERYLAYOUT, [this](platform::WPARAM w, platform::LPARAM) {
        tab_->RelayoutPages(reinterpret_cast<const QWidget*>(w));
        return platform::LRESULT(0);
    });
    RecalcLayout();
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
