/*
 * Keeps two handle heights in widget pixels and converts them to and from fractions of the
 * picture's height. SetImage must therefore place the picture before SetBandPositions is called;
 * placing it again leaves the handles where they were. Drags move the pixel heights, and Report
 * turns them into fractions for the host.
 */
#include "composer/effect_dialogs/com_half_nd_picker.h"

#include <QPainter>

#include <algorithm>

#include "composer/effect_dialogs/picker_hosts.h"

namespace {

constexpr int kHalfMargin = 6;

} // namespace

CComHalfNdPicker::CComHalfNdPicker(QWidget* parent) : CComPositionPicker(parent, false) {}

void CComHalfNdPicker::SetImage(const dDirectImage* picture) {
    const QRect inner =
        rect().adjusted(kHalfMargin, kHalfMargin, -kHalfMargin, -kHalfMargin).normalized();
    if (!picture_.Reduce(picture, inner.width(), inner.height(), true)) return;
    const int32_t w = picture_.Width(), h = picture_.Height();
    // Centres on the inner area's middle: left 6 and width 188 give 100, so a picture 150 wide
    // starts at 25.
    const int32_t left = (2 * inner.left() + inner.width()) / 2 - w / 2;
    const int32_t top = (2 * inner.top() + inner.height()) / 2 - h / 2;
    image_rect_ = RECT{left, top, left + w, top + h};
    update();
}

void CComHalfNdPicker::SetBandPositions(float left, float right) {
    const int32_t t = image_rect_.top, b = image_rect_.bottom;
    // With top 6 and bottom 106, a fraction of 0.25 gives 31. The cast drops part pixels, so a
    // fraction read back can differ slightly.
    left_height_ = int32_t(float(t) + float(b - t) * left);
    right_height_ = int32_t(float(t) + float(b - t) * right);
    update();
}

void CComHalfNdPicker::GetBandPositions(float& left, float& right) const {
    const int32_t t = image_rect_.top, height = image_rect_.bottom - image_rect_.top;
    // The height is zero until a picture is placed; 0 is then returned instead of dividing.
    left = height ? float(left_height_ - t) / float(height) : 0;
    right = height ? float(right_height_ - t) / float(height) : 0;
}

bool CComHalfNdPicker::DragTo(const QPoint& point) {
    const int32_t y =
        std::clamp(point.y(), image_rect_.top, std::max(image_rect_.top, image_rect_.bottom));
    if (point.x() < (image_rect_.left + image_rect_.right) / 2)
        left_height_ = y;
    else
        right_height_ = y;
    return true;
}

void CComHalfNdPicker::Report() {
    if (auto* host = FindPickerHost<HalfNdPickerHost>(this)) {
        float left = 0, right = 0;
        GetBandPositions(left, right);
        host->SetBands(left, right);
    }
}

void CComHalfNdPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    picture_.Draw(painter, image_rect_.left, image_rect_.top);
    BeginXorMarks(painter);
    painter.setClipRect(rect());
    const QPoint left(image_rect_.left, left_height_), right(image_rect_.right, right_height_);
    DrawMarker(painter, left, true);
    DrawMarker(painter, right, true);
    painter.drawLine(left, right);
}
