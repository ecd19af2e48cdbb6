/*
 * Paints a copy of an image over a checkerboard and turns mouse and key input into pans, fit
 * toggles and pixel picks. ImageChanged converts the handle into the picture that painting and
 * picking use, so a new image shows only after that call. Panning and picking are separate states
 * that each grab the mouse and keyboard; the mouse handlers test for picking first, and PickPoint
 * refuses to start while either runs. ToggleFit and ScrollTo are virtual, so the same handlers
 * also drive a linked pane's peer.
 */
#include "composer/dialogs/com_image_pane.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "platform/drawing/frame_edges.h"

namespace {

/// The 8 x 8 checkerboard: white squares top left and bottom right, silver elsewhere.
QBrush checkerboard() {
    static const QBrush brush = [] {
        QImage tile(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, ((x < 4) == (y < 4)) ? 0xFFFFFFFF : 0xFFC0C0C0);
        return QBrush(tile);
    }();
    return brush;
}

} // namespace

QImage HandleToPicture(const vImageHandle& handle) {
    if (!handle.loader().is_valid()) return {};
    // The handle is const and detaching needs a loader that may be changed, so the image is
    // detached from a copy.
    vImageHandle copy(handle);
    vGeneric* loader = copy.loader_to_change();
    const dImagePtr image(loader ? loader->detach_image() : nullptr);
    auto* direct = image && image->type() == dDirectImageType
                       ? static_cast<const dDirectImage*>(image.get())
                       : nullptr;
    // An image of another type, or one without a buffer, gives a null picture, which the pane
    // shows as bare checkerboard.
    if (!direct || !direct->buffer()) return {};
    return DirectImageToPicture(*direct);
}

QImage DirectImageToPicture(const dDirectImage& image) {
    QImage picture(image.width(), image.height(), QImage::Format_ARGB32);
    // Rows are copied one at a time because each image has its own row addresses. The source must
    // hold 4 bytes per pixel in the layout of Format_ARGB32.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture.scanLine(y), image.pixels(y), size_t(image.width()) * 4);
    return picture;
}

CComImagePane::CComImagePane(int mode, QWidget* parent) : QWidget(parent), mode_(mode) {
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(64, 64);
}

void CComImagePane::ImageChanged() {
    picture_ = HandleToPicture(handle);
    update();
}

void CComImagePane::ToggleFit() {
    // Flips only the fit bit, so kPaneFitArea survives and takes effect again on return to fit
    // mode.
    mode_ ^= kPaneFit;
    pan_ = QPoint(0, 0);
    setCursor((mode_ & kPaneFit) ? Qt::ArrowCursor : Qt::OpenHandCursor);
    update();
}

void CComImagePane::ScrollTo(int x, int y) {
    pan_ = QPoint(x, y);
    update(image_area());
}

QRect CComImagePane::InnerRect() const {
    return rect().adjusted(1, 1, -1, -1);
}

// A 200 x 100 picture in a 100 x 100 box gets scale 0.5 and is drawn 100 x 50, 25 pixels down. A
// 50 x 50 picture there keeps scale 1 and is centred at 25, 25. Without a picture `inner` stays as
// it is and the scale is 1.
float CComImagePane::GetFitRect(QRect& inner) const {
    const int w = picture_.width(), h = picture_.height();
    if (w <= 0 || h <= 0) return 1.0f;
    float s = std::min(float(inner.width()) / float(w), float(inner.height()) / float(h));
    if (s > 1.0f) s = 1.0f;
    const int drawn_w = int(float(w) * s + 0.5f), drawn_h = int(float(h) * s + 0.5f);
    const int x = int((float(inner.width()) - float(w) * s) * 0.5f);
    const int y = int((float(inner.height()) - float(h) * s) * 0.5f);
    inner = QRect(inner.left() + x, inner.top() + y, drawn_w, drawn_h).intersected(inner);
    return s;
}

QRect CComImagePane::image_area() const {
    QRect area = InnerRect();
    if ((mode_ & (kPaneFit | kPaneFitArea)) == (kPaneFit | kPaneFitArea) && !picture_.isNull())
        GetFitRect(area);
    return area;
}

void CComImagePane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = image_area();
    painter.fillRect(area, checkerboard());
    if (!picture_.isNull()) {
        // At actual size the picture can be larger than the area or panned past it, so it is
        // clipped to keep it off the frame.
        painter.setClipRect(area);
        if (mode_ & kPaneFit) {
            // Fitted afresh from the inner rectangle, because without kPaneFitArea `area` is the
            // whole box and not the place of the picture.
            QRect fitted = InnerRect();
            GetFitRect(fitted);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(fitted, picture_);
        } else {
            painter.drawImage(InnerRect().topLeft() + pan_, picture_);
        }
        painter.setClipping(false);
    }
    // A sunken frame round the area: shadow top and left, highlight bottom and right.
    platform::DrawSunkenFrame(painter, area.adjusted(-1, -1, 0, 0), palette());
}

void CComImagePane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (picking_) return;
    ToggleFit();
    event->accept();
}

void CComImagePane::mousePressEvent(QMouseEvent* event) {
    if (picking_) {
        if (event->button() == Qt::RightButton) end_pick(false, {});
        return;
    }
    // In fit mode the whole picture is visible, so there is nothing to pan.
    if (event->button() != Qt::LeftButton || (mode_ & kPaneFit)) return;
    panning_ = true;
    press_ = last_ = event->position().toPoint();
    pan_at_press_ = pan_;
    grabMouse(Qt::ClosedHandCursor);
    grabKeyboard();
}

void CComImagePane::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (picking_) {
        update_cursor(at);
        return;
    }
    if (!panning_ || at == last_) return;
    last_ = at;
    // The offset is worked out from the press and not added up move by move. With a pan of 10, 0
    // at the press, dragging from 50, 40 to 70, 45 gives 30, 5.
    ScrollTo(pan_at_press_.x() + at.x() - press_.x(), pan_at_press_.y() + at.y() - press_.y());
}

void CComImagePane::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (picking_) {
        if (event->button() == Qt::LeftButton) end_pick(true, at);
        return;
    }
    if (!panning_ || event->button() != Qt::LeftButton) return;
    // Catches a release at a point for which no move event was handled.
    if (at != last_)
        ScrollTo(pan_at_press_.x() + at.x() - press_.x(), pan_at_press_.y() + at.y() - press_.y());
    end_pan();
}

void CComImagePane::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && picking_)
        end_pick(false, {});
    else if (event->key() == Qt::Key_Escape && panning_)
        end_pan();
    else
        QWidget::keyPressEvent(event);
}

// Both states end here, or the pane would keep its mouse and keyboard grabs after losing the
// focus.
void CComImagePane::focusOutEvent(QFocusEvent* event) {
    if (picking_) end_pick(false, {});
    if (panning_) end_pan();
    QWidget::focusOutEvent(event);
}

void CComImagePane::end_pan() {
    panning_ = false;
    releaseKeyboard();
    releaseMouse();
}

QRect CComImagePane::pick_rect(float& scale) const {
    scale = 1.0f;
    QRect r = InnerRect();
    if (mode_ & kPaneFit) {
        scale = GetFitRect(r);
        return r;
    }
    // At actual size only the visible part of the panned picture can be picked.
    return r.intersected(QRect(r.topLeft() + pan_, picture_.size()));
}

void CComImagePane::PickPoint(PickDone done) {
    // A pick that cannot start reports false at once, before this call returns, and leaves a
    // running pick alone.
    if (picking_ || panning_ || picture_.isNull()) {
        if (done) done(false, {});
        return;
    }
    picking_ = true;
    pick_done_ = std::move(done);
    grabMouse(Qt::ForbiddenCursor);
    grabKeyboard();
}

void CComImagePane::update_cursor(QPoint at) {
    float scale;
    setCursor(pick_rect(scale).contains(at) ? Qt::CrossCursor : Qt::ForbiddenCursor);
}

void CComImagePane::end_pick(bool picked, QPoint at) {
    picking_ = false;
    releaseKeyboard();
    releaseMouse();
    unsetCursor();
    float s;
    const QRect r = pick_rect(s);
    QPoint pixel;
    if (picked && r.contains(at)) {
        if (mode_ & kPaneFit) {
            // Undoes the fit scale: at scale 0.5 a click 30 pixels from the left edge gives column
            // 60. The clamp below keeps the result a valid pixel index whatever the rounding does.
            pixel = QPoint(int(float(at.x() - r.left()) / s + 0.5f),
                           int(float(at.y() - r.top()) / s + 0.5f));
        } else {
            pixel = at - InnerRect().topLeft() - pan_;
        }
        pixel.setX(std::clamp(pixel.x(), 0, picture_.width() - 1));
        pixel.setY(std::clamp(pixel.y(), 0, picture_.height() - 1));
    } else {
        picked = false;
    }
    // The callback is moved out and the member cleared before the call, so the callback may itself
    // start a new pick without its own callback being lost.
    PickDone done = std::move(pick_done_);
    pick_done_ = nullptr;
    if (done) done(picked, pixel);
}

void CComLinkedImagePane::ToggleFit() {
    CComImagePane::ToggleFit();
    // The qualified call bypasses the peer's override; two panes that are each other's peer would
    // otherwise call back and forth without end. The peer is flipped, not set, so both panes stay
    // in the same mode only if they began in it.
    if (peer_) peer_->CComImagePane::ToggleFit();
}

void CComLinkedImagePane::ScrollTo(int x, int y) {
    CComImagePane::ScrollTo(x, y);
    if (peer_) peer_->CComImagePane::ScrollTo(x, y);
}
