#include "composer/bars/com_object_stack_bar.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

#include "composer/bars/com_object_stack_view.h"

namespace {

constexpr int kStackMargin = 4;
/// Room of the dock caption's float and close buttons and its margins.
constexpr int kCaptionButtons = 52;

} // namespace

int CComObjectStackBar::BarWidth() {
    return CComObjectStackView::kCell +
           QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
}

CComObjectStackBar::CComObjectStackBar(CComposerDoc& document, QWidget* parent)
    : CComSizingBar(107, 500, parent), view_(new CComObjectStackView(document, this)) {
    setWindowTitle(tr("Object Stack"));
    // Wide enough for the column and for the dock's caption with its two buttons.
    SetFixedBarWidth(
        std::max(BarWidth(), fontMetrics().horizontalAdvance(windowTitle()) + kCaptionButtons));
    RecalcLayout();
}

void CComObjectStackBar::RecalcLayout() {
    const QRect client = rect();
    if (client.isEmpty()) return;
    if (client.width() < 50) {
        view_->hide();
        return;
    }
    view_->setGeometry(client.adjusted(kStackMargin, kStackMargin, -kStackMargin, -kStackMargin));
    view_->show();
}
