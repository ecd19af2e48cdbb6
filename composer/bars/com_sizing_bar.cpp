#include "composer/bars/com_sizing_bar.h"

#include <QMainWindow>

#include <algorithm>

CComSizingBar::CComSizingBar(int cx, int cy, QWidget* parent)
    : QWidget(parent), horz_size_(cx, cy), vert_size_(cx, cy), float_size_(cx, cy) {
    relayout_.setSingleShot(true);
    relayout_.setInterval(kRelayoutMilliseconds);
    connect(&relayout_, &QTimer::timeout, this, [this] { RecalcLayout(); });
    setMinimumSize(min_size_);
    setMaximumSize(max_size_);
}

QDockWidget* CComSizingBar::GetDock() const {
    return qobject_cast<QDockWidget*>(parentWidget());
}

bool CComSizingBar::IsFloating() const {
    const QDockWidget* dock = GetDock();
    return !dock || dock->isFloating();
}

bool CComSizingBar::IsHorzDocked() const {
    const QDockWidget* dock = GetDock();
    auto* frame = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (!frame || dock->isFloating()) return false;
    const Qt::DockWidgetArea area = frame->dockWidgetArea(const_cast<QDockWidget*>(dock));
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

void CComSizingBar::ToggleDocking() {
    if (QDockWidget* dock = GetDock()) dock->setFloating(!dock->isFloating());
}

QSize CComSizingBar::sizeHint() const {
    if (IsFloating()) return float_size_;
    return IsHorzDocked() ? horz_size_ : vert_size_;
}

void CComSizingBar::SetFixedBarWidth(int width) {
    min_size_.setWidth(width);
    max_size_.setWidth(width);
    horz_size_.setWidth(width);
    vert_size_.setWidth(width);
    float_size_.setWidth(width);
    setMinimumWidth(width);
    setMaximumWidth(width);
}

void CComSizingBar::WidenStartSize(int width) {
    for (QSize* size : {&horz_size_, &vert_size_, &float_size_})
        size->setWidth(std::max(size->width(), width));
}

void CComSizingBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The frame's splitter is where the user drags the edge: the new size is kept for the
    // present dock state, so the bar comes back at it after floating or a relayout.
    if (IsFloating())
        float_size_ = size();
    else if (IsHorzDocked())
        horz_size_.setHeight(height());
    else
        vert_size_.setWidth(width());
    RecalcLayout();
    relayout_.start();
}
