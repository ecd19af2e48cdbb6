#include "composer/bars/com_sizing_bar.h"

#include <QEvent>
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

QMainWindow* CComSizingBar::frame() const {
    const QDockWidget* dock = GetDock();
    return dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
}

bool CComSizingBar::IsFloating() const {
    const QDockWidget* dock = GetDock();
    return !dock || dock->isFloating();
}

bool CComSizingBar::IsHorzDocked() const {
    QDockWidget* dock = GetDock();
    const QMainWindow* main = frame();
    if (!main || dock->isFloating()) return false;
    const Qt::DockWidgetArea area = main->dockWidgetArea(dock);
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
    else if (width() >= usable_width_ && !squeezed_by_frame())
        vert_size_.setWidth(width());
    RecalcLayout();
    relayout_.start();
}

void CComSizingBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A layout stored while the frame was squeezed brings the bar back that narrow.
    claim_kept_width();
}

bool CComSizingBar::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        // The frame's resizes are watched: a bar squeezed earlier claims its width back.
        QMainWindow* main = frame();
        if (main != watched_frame_) {
            if (watched_frame_) watched_frame_->removeEventFilter(this);
            watched_frame_ = main;
            if (main) main->installEventFilter(this);
        }
    }
    return QWidget::event(event);
}

bool CComSizingBar::eventFilter(QObject* watched, QEvent* event) {
    // The frame's layout has resized its parts before its filters hear of the resize. The
    // type comes first: the frame also sends events while it is destroyed, when it is no
    // main window any more and its pointer may not be taken as one.
    if (event->type() == QEvent::Resize && watched == watched_frame_) {
        frame_size_ = watched_frame_->size();
        claim_kept_width();
    }
    return QWidget::eventFilter(watched, event);
}

bool CComSizingBar::squeezed_by_frame() const {
    return watched_frame_ && watched_frame_->size() != frame_size_;
}

void CComSizingBar::claim_kept_width() {
    QTimer::singleShot(0, this, [this] {
        QMainWindow* main = frame();
        if (!main || !isVisible() || IsFloating() || IsHorzDocked()) return;
        if (width() >= usable_width_ || width() >= vert_size_.width()) return;
        // Only once the canvas can spare the whole kept width: a part of it, taken by the
        // bar's own resize, would be kept in its place.
        const QWidget* canvas = main->centralWidget();
        const int least =
            canvas ? std::max(canvas->minimumWidth(), canvas->minimumSizeHint().width()) : 0;
        if (canvas && canvas->width() - least < vert_size_.width() - width()) return;
        main->resizeDocks({GetDock()}, {vert_size_.width()}, Qt::Horizontal);
    });
}
