#include "composer/bars/com_gallery_bar.h"

#include "composer/gallery/gallery_tab.h"

namespace {

constexpr int kMargin = 4;
constexpr int kMinTabWidth = 50;

} // namespace

CComGalleryBar::CComGalleryBar(QWidget* parent)
    : CComSizingBar(kWidth, kHeight, parent), tab_(new CComGalleryTab(this)) {
    setWindowTitle(tr("Template Gallery"));
    tab_->InsertTabs();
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
