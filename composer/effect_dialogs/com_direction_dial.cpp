/*
 * Keeps a knob inside a circle and reads it as a length, an angle or one of eight directions.
 * Layout measures the circle, and the setters, getters and drag work from it, so it has to run
 * first. The knob's pixel position is the only record of the setting: the getters derive their
 * values from it each time, so a value may read back slightly changed by truncation. Report picks
 * the values to send by the kind of host it finds.
 */
#include "composer/effect_dialogs/com_direction_dial.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "composer/effect_dialogs/dial_hosts.h"
#include "composer/effect_dialogs/picker_hosts.h"
#include "composer/effect_dialogs/picker_picture.h"

namespace {

constexpr int kDialMargin = 6;
constexpr float kDirectionRadiansPerDegree = 0.017453292f;
constexpr double kDirectionDegreesPerRadian = 57.29577951308232;
constexpr float kHalfSqrt2 = 0.7071067811865475f;

} // namespace

// The threshold, about 0.374, is compared with the ratio of the knob's two distances, not with an
// angle: 100 across and 37 down is still the axis direction, 38 down the diagonal.
const float CComDirectionDial::kSectorThreshold = float(std::atan(std::numbers::pi / 8));

CComDirectionDial::CComDirectionDial(QWidget* parent) : DraggedControl<QFrame>(parent, true) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void CComDirectionDial::Layout() {
    const QRect inner =
        rect().adjusted(kDialMargin, kDialMargin, -kDialMargin, -kDialMargin).normalized();
    // A control 110 pixels square leaves 98 inside the margins, so the square runs from 6 to 104,
    // the centre is 55 and the radius 49.
    const int32_t m = std::min(inner.width(), inner.height());
    const int32_t left = inner.left() + (inner.width() - m) / 2;
    const int32_t top = inner.top() + (inner.height() - m) / 2;
    square_ = RECT{left, top, left + m, top + m};
    centre_ = QPoint((square_.left + square_.right) / 2, (square_.top + square_.bottom) / 2);
    update();
}

void CComDirectionDial::SetDirectionIndex(float length, int32_t index) {
    const float rh = float(square_.right - square_.left) * 0.5f;
    const float rv = float(square_.bottom - square_.top) * 0.5f;
    // A diagonal knob lies this far from the centre on both axes. At length 1 and radius 49 it is
    // 34.6, so index 1 from a centre of (55, 55) puts the knob at (20, 89).
    const float c = length * rv * kHalfSqrt2;
    const float cx = float(centre_.x()), cy = float(centre_.y());
    const int32_t x = centre_.x(), y = centre_.y();
    switch (index) {
    case 0:
        knob_ = QPoint(int32_t(cx - length * rh), y);
        break;
    case 1:
        knob_ = QPoint(int32_t(cx - c), int32_t(cy + c));
        break;
    case 2:
        knob_ = QPoint(x, int32_t(cy + length * rv));
        break;
    case 3:
        knob_ = QPoint(int32_t(cx + c), int32_t(cy + c));
        break;
    case 4:
        knob_ = QPoint(int32_t(cx + length * rh), y);
        break;
    case 5:
        knob_ = QPoint(int32_t(cx + c), int32_t(cy - c));
        break;
    case 6:
        knob_ = QPoint(x, int32_t(cy - length * rv));
        break;
    case 7:
        knob_ = QPoint(int32_t(cx - c), int32_t(cy - c));
        break;
    default:
        return;
    }
    update();
}

void CComDirectionDial::SetAngle(float length, float degrees) {
    const float a = degrees * kDirectionRadiansPerDegree;
    const float d = float(square_.bottom - square_.top) * length;
    // Angle 0 points west, so the cosine is subtracted; y grows downward, so adding the sine puts
    // 90 in the south. d is measured in diameters, hence the halves.
    knob_ = QPoint(int32_t(float(centre_.x()) - std::cos(a) * d * 0.5f),
                   int32_t(std::sin(a) * d * 0.5f + float(centre_.y())));
    update();
}

float CComDirectionDial::GetLength() const {
    const int32_t width = square_.right - square_.left;
    if (width <= 0) return 0;
    const float dx = float(centre_.x() - knob_.x()), dy = float(centre_.y() - knob_.y());
    return std::sqrt(dy * dy + dx * dx) * 2 / float(width);
}

float CComDirectionDial::GetAngle() const {
    const int32_t x = centre_.x() - knob_.x(), y = knob_.y() - centre_.y();
    if (x == 0) return y > 0 ? 90.0f : y < 0 ? 270.0f : 0.0f;
    if (y == 0) return x > 0 ? 0.0f : 180.0f;
    // The arc tangent covers only -90 to 90, so the eastern half gets 180 added and the north-west
    // quarter 360. A knob 10 right of and 10 below the centre has x = -10 and y = 10: -45 + 180 =
    // 135, between south and east.
    const double q = std::atan(double(y) / double(x)) * kDirectionDegreesPerRadian;
    if (x < 0) return float(q + 180);
    return y > 0 ? float(q) : float(q + 360);
}

int32_t CComDirectionDial::GetDirectionIndex() const {
    const float dx = std::fabs(float(knob_.x() - centre_.x()));
    const float dy = std::fabs(float(knob_.y() - centre_.y()));
    const float t = kSectorThreshold;
    // A knob on the centre has no direction; it reads as south, where the dial's
    // lower-right quadrant starts (0 / 0 would compare false both ways).
    if (dx == 0 && dy == 0) return 2;
    // For a knob 30 left and 10 below, dy / dx is 0.33 and the result 0; 20 and 20 give 1; 5 and
    // 30 give 2.
    const bool left = knob_.x() < centre_.x(), above = knob_.y() < centre_.y();
    // Each quadrant tests first the axis it starts from (counter-clockwise on screen); a
    // ratio over a zero length is infinite, which IEEE division gives without a test.
    if (left && !above) return dy / dx <= t ? 0 : dx / dy >= t ? 1 : 2;
    if (!left && !above) return dx / dy <= t ? 2 : dy / dx >= t ? 3 : 4;
    if (!left && above) return dy / dx <= t ? 4 : dx / dy >= t ? 5 : 6;
    return dx / dy <= t ? 6 : dy / dx >= t ? 7 : 0;
}

void CComDirectionDial::knob_toward(const QPoint& point) {
    const float r = float(square_.right - square_.left) * 0.5f;
    const float cx = float(centre_.x()), cy = float(centre_.y());
    const float dx = cx - float(point.x()), dy = cy - float(point.y());
    const float d = std::sqrt(dy * dy + dx * dx);
    if (d > r)
        knob_ = QPoint(int32_t(cx - r * dx / d), int32_t(cy - r * dy / d));
    else
        knob_ = point;
}

void CComDirectionDial::Report() {
    if (auto* emboss = FindPickerHost<DirectionStrengthHost>(this)) {
        // The length can pass 1, as truncation may push a rim knob outward: (20, 20) lies 49.5
        // from a centre of (55, 55) with a radius of 49. The max here and the min for
        // DirectionAngleHost keep such a knob within the range the hosts expect.
        emboss->SetDirection(std::max(0.0f, 1.0f - GetLength()), GetDirectionIndex());
    } else if (auto* edge = FindPickerHost<DirectionIndexHost>(this)) {
        edge->SetDirection(GetDirectionIndex());
    } else if (auto* angle = FindPickerHost<DirectionAngleHost>(this)) {
        angle->SetDirection(std::min(1.0f, GetLength()), GetAngle());
    }
}

bool CComDirectionDial::DragTo(const QPoint& point) {
    knob_toward(point);
    return true;
}

void CComDirectionDial::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    BeginXorMarks(painter);
    painter.drawEllipse(QRect(square_.left, square_.top, square_.right - square_.left,
                              square_.bottom - square_.top));
    DrawMarker(painter, centre_, true);
    DrawMarker(painter, knob_, false);
    painter.drawLine(centre_, knob_);
}
