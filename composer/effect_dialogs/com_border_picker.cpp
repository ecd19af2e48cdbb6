/*
 * Lets a border be set on a small copy of a picture and converts between its pixels and full-size
 * ones. SetImage fixes the copy's place and the scale, SetBorderWidths turns full-size widths into
 * the inner rectangle, and a drag rebuilds that rectangle, which Report converts back for the
 * enclosing BorderPickerHost. The inner rectangle is the only record of the border and SetImage
 * leaves it alone, so the widths have to be set after the picture.
 */
#include "composer/effect_dialogs/com_border_picker.h"

#include <QPainter>

#include <algorithm>

#include "compose/blend_bg_image.h"
#include "composer/document/com_dib.h"
#include "composer/effect_dialogs/picker_hosts.h"

namespace {

/// The border on one axis from a point: its distance from the nearer edge of [low, high],
/// the middle counting to the low edge; 0 outside.
int32_t border_from(int32_t point, int32_t low, int32_t high) {
    if (point < low || point > high) return 0;
    // With edges 10 and 20 the middle is 15: point 15 gives 5 and point 16 gives 4, so a border
    // never passes half the side.
    const int32_t middle = low + (high - low) / 2;
    return point <= middle ? point - low : high - point;
}

} // namespace

CComBorderPicker::CComBorderPicker(QWidget* parent) : CComPositionPicker(parent, true) {}

void CComBorderPicker::SetImage(const dDirectImage* picture, int32_t full_width) {
    dDirectImage* copy = CopyDirectImage(picture);
    if (!copy) return;
    const ARGB white(255, 255, 255, 255);
    dBlendBGImage(copy, 0, 0, copy->width(), copy->height(), white, 255);
    picture_.Take(copy);
    // A full width below 1 would make every width 0; the picture then stands for itself.
    scale_ = full_width > 0 ? full_width : copy->width();
    const int32_t left = (width() - copy->width()) / 2, top = (height() - copy->height()) / 2;
    image_rect_ = RECT{left, top, left + copy->width(), top + copy->height()};
    update();
}

void CComBorderPicker::SetBorderWidths(int32_t width, int32_t height) {
    const int64_t picture_width = image_rect_.right - image_rect_.left;
    // One ratio, that of the widths, serves both axes: a copy 100 wide standing for 1000 turns a
    // border of 50 into 5.
    const int32_t w = scale_ ? int32_t(int64_t(width) * picture_width / scale_) : 0;
    const int32_t h = scale_ ? int32_t(int64_t(height) * picture_width / scale_) : 0;
    inner_ = RECT{image_rect_.left + w, image_rect_.top + h, image_rect_.right - w,
                  image_rect_.bottom - h};
    update();
}

void CComBorderPicker::GetBorderWidths(int32_t& width, int32_t& height) const {
    const int32_t picture_width = image_rect_.right - image_rect_.left;
    const int32_t picture_height = image_rect_.bottom - image_rect_.top;
    if (picture_width <= 0) {
        width = height = 1;
        return;
    }
    // The bracket is the left and right borders together, hence the division by 2: 100 + 5 - 95 =
    // 10, times 1000, over 2 and 100, gives 50 back. What truncation took does not return: 55 also
    // becomes 5 pixels and reads as 50.
    width =
        int32_t(int64_t(picture_width + inner_.left - inner_.right) * scale_ / 2 / picture_width);
    height =
        int32_t(int64_t(picture_height + inner_.top - inner_.bottom) * scale_ / 2 / picture_width);
    width = std::max(width, 1);
    height = std::max(height, 1);
}

bool CComBorderPicker::DragTo(const QPoint& point) {
    const int32_t dx = border_from(point.x(), image_rect_.left, image_rect_.right);
    const int32_t dy = border_from(point.y(), image_rect_.top, image_rect_.bottom);
    inner_ = RECT{image_rect_.left + dx, image_rect_.top + dy, image_rect_.right - dx,
                  image_rect_.bottom - dy};
    return true;
}

void CComBorderPicker::Report() {
    if (auto* host = FindPickerHost<BorderPickerHost>(this)) {
        int32_t width = 1, height = 1;
        GetBorderWidths(width, height);
        host->SetBorder(width, height);
    }
}

void CComBorderPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    picture_.Draw(painter, image_rect_.left, image_rect_.top);
    BeginXorMarks(painter);
    painter.setClipRect(rect());
    DrawRectOutline(painter, inner_);
}
