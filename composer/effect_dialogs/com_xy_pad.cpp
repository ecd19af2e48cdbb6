/*
 * Converts between a point in widget pixels and centre-relative coordinates, both ways through
 * image_rect_. SetImage therefore has to succeed before SetPosition: with the empty starting
 * rectangle a position lands on (0, 0), and a later picture does not move a point already placed.
 * A drag clamps the point to range_rect_, and Report then converts it for the host.
 */
#include "composer/effect_dialogs/com_xy_pad.h"

#include <QPainter>

#include <algorithm>

#include "composer/effect_dialogs/picker_hosts.h"

namespace {

constexpr int kPadMargin = 6;

} // namespace

CComXYPad::CComXYPad(QWidget* parent) : CComPositionPicker(parent, false) {}

void CComXYPad::SetImage(const dDirectImage* picture) {
    // Half of this area bounds the copy, since the range is twice the picture: a 112-pixel pad
    // leaves 100 inside and passes 50.
    const QRect inner =
        rect().adjusted(kPadMargin, kPadMargin, -kPadMargin, -kPadMargin).normalized();
    // The pad shows the picture as it is: a transparent part stays see-through.
    if (!picture_.Reduce(picture, inner.width() / 2, inner.height() / 2, false)) return;
    CentreWithRange(inner, picture_.Width(), picture_.Height(), image_rect_, range_rect_);
    update();
}

// With edges at 20 and 60, x = 0.5 gives (40 * 0.5 + 80) * 0.5 = 50, and y = 0.5 gives (80 - 20) *
// 0.5 = 30.
void CComXYPad::SetPosition(float x, float y) {
    const int32_t l = image_rect_.left, r = image_rect_.right;
    const int32_t t = image_rect_.top, b = image_rect_.bottom;
    // y counts upward in half picture heights, as the reported value does.
    point_ = QPoint(int(float((r - l) * x + float(l + r)) * 0.5f),
                    int(float(float(t + b) - float(b - t) * y) * 0.5f));
    update();
}

void CComXYPad::GetPosition(float& x, float& y) const {
    const int32_t width = image_rect_.right - image_rect_.left;
    const int32_t height = image_rect_.bottom - image_rect_.top;
    x = width ? float(point_.x() - (image_rect_.left + image_rect_.right) / 2) * 2 / float(width)
              : 0;
    y = height ? float(point_.y() - (image_rect_.top + image_rect_.bottom) / 2) * -2 / float(height)
               : 0;
}

bool CComXYPad::DragTo(const QPoint& point) {
    // std::clamp needs low <= high, so std::max raises an upper bound that lies below the lower
    // one.
    point_ = QPoint(
        std::clamp(point.x(), range_rect_.left, std::max(range_rect_.left, range_rect_.right)),
        std::clamp(point.y(), range_rect_.top, std::max(range_rect_.top, range_rect_.bottom)));
    return true;
}

void CComXYPad::Report() {
    if (auto* host = FindPickerHost<PointPadHost>(this)) {
        float x = 0, y = 0;
        GetPosition(x, y);
        host->SetPoint(x, y);
    }
}

void CComXYPad::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawPictureWithRange(painter, picture_, image_rect_, range_rect_, rect());
    DrawMarker(painter, point_, true);
}
