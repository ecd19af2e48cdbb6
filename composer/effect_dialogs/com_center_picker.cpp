/*
 * Maps a centre and a handle between widget pixels and values in half picture widths, and lets the
 * mouse move either. The two pixel points are the only record of the setting: the setters turn
 * values into them, the getters work the values out again, and a drag moves the points directly
 * before Report passes the values to the host. The conversions rest on the picture's rectangle, so
 * SetImage comes before SetCircle or SetTwoPoints.
 */
#include "composer/effect_dialogs/com_center_picker.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "composer/effect_dialogs/picker_hosts.h"

namespace {

/// The margin around the area in which the picture and its range lie.
constexpr int kMargin = 6;
/// How near the centre mark a press grabs it (a square, bounds included).
constexpr int kGrab = 6;

} // namespace

CComCenterPicker::CComCenterPicker(QWidget* parent) : CComPositionPicker(parent, false) {}

void CComCenterPicker::SetImage(const dDirectImage* picture) {
    const QRect inner = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin).normalized();
    // The picture takes half the area, so that its range (twice its size) fills the picker.
    if (!picture_.Reduce(picture, std::max(1, inner.width() / 2), std::max(1, inner.height() / 2),
                         true))
        return;
    CentreWithRange(inner, picture_.Width(), picture_.Height(), image_rect_, range_rect_);
    update();
}

QPoint CComCenterPicker::to_pixel(float x, float y) const {
    // With the picture from 100 to 200, x = 0.5 gives (100 * 0.5 + 300) * 0.5 = 175, which is 25
    // right of the middle. Fractions are cut off, so a value can read back slightly changed.
    const int32_t l = image_rect_.left, r = image_rect_.right;
    const int32_t t = image_rect_.top, b = image_rect_.bottom;
    // y counts upward in half picture widths, as the reported values do.
    return QPoint(int(float((r - l) * x + float(l + r)) * 0.5f),
                  int(float(float(t + b) - float(r - l) * y) * 0.5f));
}

void CComCenterPicker::to_value(const QPoint& point, float& x, float& y) const {
    const int32_t width = image_rect_.right - image_rect_.left;
    // Without a picture the width is 0, and the values become 0 instead of being divided by it.
    if (width == 0) {
        x = y = 0;
        return;
    }
    x = float(point.x() - (image_rect_.left + image_rect_.right) / 2) * 2 / float(width);
    y = float(point.y() - (image_rect_.top + image_rect_.bottom) / 2) * -2 / float(width);
}

void CComCenterPicker::SetCircle(float x, float y, float radius) {
    centre_ = to_pixel(x, y);
    const int32_t width = image_rect_.right - image_rect_.left;
    handle_ = QPoint(int(float(width) * radius * 0.5f + float(centre_.x())), centre_.y());
    update();
}

void CComCenterPicker::SetTwoPoints(float x, float y, float x2, float y2) {
    centre_ = to_pixel(x, y);
    handle_ = to_pixel(x2, y2);
    update();
}

void CComCenterPicker::GetCenter(float& x, float& y) const {
    to_value(centre_, x, y);
}

void CComCenterPicker::GetHandle(float& x, float& y) const {
    to_value(handle_, x, y);
}

float CComCenterPicker::GetRadius() const {
    const int32_t width = image_rect_.right - image_rect_.left;
    if (width == 0) return 0;
    const float dx = float(centre_.x() - handle_.x()), dy = float(centre_.y() - handle_.y());
    return std::sqrt(dy * dy + dx * dx) * 2 / float(width);
}

void CComCenterPicker::move_centre(const QPoint& point) {
    // std::clamp needs a lower bound that is not above the upper one, which the inner max
    // guarantees even for an inverted range.
    const QPoint moved(
        std::clamp(point.x(), range_rect_.left, std::max(range_rect_.left, range_rect_.right)),
        std::clamp(point.y(), range_rect_.top, std::max(range_rect_.top, range_rect_.bottom)));
    // The handle moves by the step the centre really makes after clamping, so the radius stays the
    // same at the edge of the range too. centre_ must still hold the old position here.
    handle_ += moved - centre_;
    centre_ = moved;
}

void CComCenterPicker::move_handle(const QPoint& point) {
    const float width = float(image_rect_.right - image_rect_.left);
    const float cx = float(centre_.x()), cy = float(centre_.y());
    const float d = std::hypot(cx - float(point.x()), cy - float(point.y()));
    // Being above the width, d cannot be 0 in the division. With width 100, centre x 150 and a
    // point 200 to the right, the handle lands at 250.
    if (d > width)
        handle_ = QPoint(int(cx - width * (cx - float(point.x())) / d),
                         int(cy - width * (cy - float(point.y())) / d));
    else
        handle_ = point;
}

void CComCenterPicker::Report() {
    float x = 0, y = 0;
    GetCenter(x, y);
    // A CenterPickerHost is looked for first; a host of two points is sought only when there is
    // none.
    if (auto* host = FindPickerHost<CenterPickerHost>(this)) {
        host->SetCenter(x, y, GetRadius());
    } else if (auto* two = FindPickerHost<TwoPointPickerHost>(this)) {
        float x2 = 0, y2 = 0;
        GetHandle(x2, y2);
        two->SetCenterAndPosition(x, y, x2, y2);
    }
}

bool CComCenterPicker::BeginDrag(const QPoint& point) {
    // A press on the centre mark grabs the centre without moving it.
    const bool on_centre =
        std::abs(point.x() - centre_.x()) <= kGrab && std::abs(point.y() - centre_.y()) <= kGrab;
    // DragTo goes by the choice made at the press, so a handle pulled across the centre mark does
    // not turn into a drag of the centre.
    drag_ = on_centre ? kCentre : kHandle;
    return !on_centre;
}

bool CComCenterPicker::DragTo(const QPoint& point) {
    if (drag_ == kCentre)
        move_centre(point);
    else
        move_handle(point);
    return true;
}

void CComCenterPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawPictureWithRange(painter, picture_, image_rect_, range_rect_, rect());
    DrawMarker(painter, centre_, true);
    const QPoint offset = handle_ - centre_;
    const int radius = int(std::hypot(double(offset.x()), double(offset.y())));
    painter.drawEllipse(centre_, radius, radius);
    DrawMarker(painter, handle_, false);
    painter.drawLine(centre_, handle_);
}
