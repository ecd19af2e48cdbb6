/*
 * Shows an angle as an arrow and lets the user drag it. The state is the arrow's tip in whole
 * pixels, not a number: SetAngle and dragging place the tip, and GetAngle works the angle back out
 * of it. Both need the centre and radius, so the layout is computed on first use. As y grows
 * downwards, angles run clockwise from the right, with 90 at the bottom.
 */
#include "composer/effect_dialogs/com_angle_dial.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "composer/effect_dialogs/dial_hosts.h"
#include "composer/effect_dialogs/picker_hosts.h"
#include "composer/effect_dialogs/picker_picture.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr double kDegreesPerRadian = 57.29577951308232;

} // namespace

CComAngleDial::CComAngleDial(QWidget* parent) : DraggedControl<QFrame>(parent, true) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

// A 120 x 80 client area at (0, 0) gives the square (20, 0, 100, 80), centre (60, 40) and radius
// 40. The barbs are kept as offsets from the centre for an arrow pointing right, here (30, -7) and
// (30, 6), so that painting only has to turn them.
void CComAngleDial::layout() {
    const QRect client = contentsRect();
    const int32_t m = std::min(client.width(), client.height());
    const int32_t left = client.left() + (client.width() - m) / 2;
    const int32_t top = client.top() + (client.height() - m) / 2;
    square_ = RECT{left, top, left + m, top + m};
    centre_ = QPoint((square_.left + square_.right) / 2, (square_.top + square_.bottom) / 2);
    radius_ = float(m) * 0.5f;
    const float cx = float(centre_.x()), cy = float(centre_.y());
    const auto tip = float(int32_t(cx + radius_));
    const int32_t back = int32_t(tip - radius_ * 0.25f) - centre_.x();
    barb1_ = QPoint(back, int32_t(cy - radius_ * 0.16666667f) - centre_.y());
    barb2_ = QPoint(back, int32_t(cy + radius_ * 0.16666667f) - centre_.y());
    laid_out_ = true;
}

void CComAngleDial::SetAngle(int32_t degrees) {
    if (!laid_out_) layout();
    const float cx = float(centre_.x()), cy = float(centre_.y()), r = radius_;
    // The axis directions skip the trigonometry, whose rounding and truncation could put the tip a
    // pixel off the axis and miss GetAngle's tests for zero.
    switch (degrees) {
    case 0:
    case 360:
        tip_ = QPoint(int32_t(cx + r), centre_.y());
        break;
    case 90:
        tip_ = QPoint(centre_.x(), int32_t(cy + r));
        break;
    case 180:
        tip_ = QPoint(int32_t(cx - r), centre_.y());
        break;
    case 270:
        tip_ = QPoint(centre_.x(), int32_t(cy - r));
        break;
    default: {
        const float a = float(degrees) * kRadiansPerDegree;
        tip_ = QPoint(int32_t(r * std::cos(a) + cx), int32_t(r * std::sin(a) + cy));
    }
    }
    update();
}

int32_t CComAngleDial::GetAngle() const {
    const int32_t x = tip_.x() - centre_.x(), y = tip_.y() - centre_.y();
    if (x == 0) return y > 0 ? 90 : y < 0 ? 270 : 0;
    if (y == 0) return x > 0 ? 0 : 180;
    // The arctangent covers only half a turn, so the signs pick the quadrant. An offset of (-30,
    // 40) gives -53.13 + 180, truncated to 126; (30, -40) gives -53.13 + 360, truncated to 306.
    const double q = std::atan(double(y) / double(x)) * kDegreesPerRadian;
    if (x < 0) return int32_t(q + 180);
    return y > 0 ? int32_t(q) : int32_t(q + 360);
}

void CComAngleDial::tip_toward(const QPoint& point) {
    const float cx = float(centre_.x()), cy = float(centre_.y());
    const float dx = cx - float(point.x()), dy = cy - float(point.y());
    const float d = std::sqrt(dy * dy + dx * dx);
    // A point on the centre has no direction, so the tip stays where it was and the division by
    // zero is avoided.
    if (d == 0) return;
    tip_ = QPoint(int32_t(cx - dx * radius_ / d), int32_t(cy - dy * radius_ / d));
}

void CComAngleDial::Report() {
    if (auto* host = FindPickerHost<AngleDialHost>(this)) host->OnDialAngle(GetAngle());
}

bool CComAngleDial::BeginDrag(const QPoint&) {
    // A drag may come before any SetAngle call, when centre and radius are still unset.
    if (!laid_out_) layout();
    return true;
}

bool CComAngleDial::DragTo(const QPoint& point) {
    tip_toward(point);
    return true;
}

void CComAngleDial::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!laid_out_) return;
    QPainter painter(this);
    BeginXorMarks(painter);
    DrawMarker(painter, centre_, true);
    const float a = float(GetAngle()) * kRadiansPerDegree;
    const float c = std::cos(a), s = std::sin(a);
    const auto turned = [&](const QPoint& barb) {
        const float bx = float(barb.x()), by = float(barb.y());
        return centre_ + QPoint(int32_t(c * bx - s * by), int32_t(s * bx + c * by));
    };
    // The points are taken in pairs: each barb to the tip, then the tip to the centre.
    const QPoint lines[] = {turned(barb1_), tip_, turned(barb2_), tip_, tip_, centre_};
    painter.drawLines(lines, 3);
}
