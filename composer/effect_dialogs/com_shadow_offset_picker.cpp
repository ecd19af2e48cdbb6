/*
 * Holds a shadow offset and paints it as one square displaced behind another. Drags and SetOffset
 * both end in set_offset, which stores the limited values and says whether they changed. The
 * rectangles are worked out from the offset and the widget's current size whenever they are
 * needed.
 */
#include "composer/effect_dialogs/com_shadow_offset_picker.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "composer/document/com_rect.h"
#include "composer/effect_dialogs/picker_hosts.h"

namespace {

constexpr int32_t kPickerMaxOffset = 32;

QRect to_qrect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QColor from_colorref(uint32_t colour) {
    return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}

} // namespace

CComShadowOffsetPicker::CComShadowOffsetPicker(QWidget* parent)
    : CComPositionPicker(parent, true) {}

RECT CComShadowOffsetPicker::GetObjectSquare() const {
    // Taken from the size each time, so the sketch stays centred however the dialog lays
    // the picker out.
    const QPoint centre = GetCentre();
    return RECT{centre.x() - kPickerMaxOffset, centre.y() - kPickerMaxOffset,
                centre.x() + kPickerMaxOffset, centre.y() + kPickerMaxOffset};
}

RECT CComShadowOffsetPicker::GetShadowRect() const {
    return OffsetRect(GetObjectSquare(), offset_x_, offset_y_);
}

void CComShadowOffsetPicker::SetOffset(int32_t x, int32_t y) {
    MoveShadow(x, y);
}

void CComShadowOffsetPicker::SetShadowColor(uint32_t colour) {
    colour_ = colour;
    update();
}

bool CComShadowOffsetPicker::set_offset(int32_t x, int32_t y) {
    // Limiting comes before the comparison, so with x already held at 32, a move from 50 to 60
    // counts as no change.
    x = std::clamp(x, -kPickerMaxOffset, kPickerMaxOffset);
    y = std::clamp(y, -kPickerMaxOffset, kPickerMaxOffset);
    if (x == offset_x_ && y == offset_y_) return false;
    offset_x_ = x;
    offset_y_ = y;
    return true;
}

void CComShadowOffsetPicker::MoveShadow(int32_t x, int32_t y) {
    // The new offset is already stored when the host is told, so a host that answers with
    // SetOffset and the same values stops here.
    if (!set_offset(x, y)) return;
    update();
    Report();
}

bool CComShadowOffsetPicker::DragTo(const QPoint& point) {
    const QPoint offset = point - GetCentre();
    // Only stores the offset; unlike MoveShadow, it leaves drawing and reporting to the caller.
    return set_offset(offset.x(), offset.y());
}

void CComShadowOffsetPicker::Report() {
    if (auto* host = FindPickerHost<ShadowOffsetHost>(this))
        host->SetShadowOffset(offset_x_, offset_y_);
}

void CComShadowOffsetPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect square = to_qrect(GetObjectSquare());
    const QRect shadow = to_qrect(GetShadowRect());
    // The shadow shows only where the picture does not cover it.
    QPainterPath visible;
    visible.addRect(shadow);
    QPainterPath covered;
    covered.addRect(square);
    painter.save();
    // At offset 5, 5 this leaves an L-shaped strip 5 pixels wide at the right and bottom; at 0, 0
    // nothing is left.
    painter.setClipPath(visible.subtracted(covered));
    painter.setPen(Qt::black);
    painter.setBrush(from_colorref(colour_));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so the -1 keeps
    // it to 64 x 64.
    painter.drawRect(shadow.adjusted(0, 0, -1, -1));
    painter.restore();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(square.adjusted(0, 0, -1, -1));
    painter.drawLine(GetCentre(), GetCentre() + QPoint(offset_x_, offset_y_));
}
