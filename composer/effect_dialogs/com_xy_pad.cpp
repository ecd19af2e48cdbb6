#include "composer/effect_dialogs/com_xy_pad.h"

#include <QPainter>

#include <algorithm>

#include "composer/effect_dialogs/picker_hosts.h"

namespace {

constexpr int kPadMargin = 6;

} // namespace

CComXYPad::CComXYPad(QWidget* parent) : CComPositionPicker(parent, false) {}

void CComXYPad::SetImage(const dDirectImage* picture) {
    const QRect inner =
        rect().adjusted(kPadMargin, kPadMargin, -kPadMargin, -kPadMargin).normalized();
    const int32_t inner_left = inner.left(), inner_top = inner.top();
    const int32_t inner_right = inner_left + inner.width(),
                  inner_bottom = inner_top + inner.height();
    // The pad shows the picture as it is: a transparent part stays see-through.
    if (!picture_.Reduce(picture, inner.width() / 2, inner.height() / 2, false)) return;
    const int32_t w = picture_.Width(), h = picture_.Height();
    const int32_t mx = (inner_left + inner_right) / 2, my = (inner_top + inner_bottom) / 2;
    image_rect_ = RECT{mx - w / 2, my - h / 2, mx + w - w / 2, my + h - h / 2};
    range_rect_ = RECT{mx - w, my - h, mx + w, my + h};
    update();
}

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
    picture_.Draw(painter, image_rect_.left, image_rect_.top);
    painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
    DrawRectOutline(painter, range_rect_);
    BeginXorMarks(painter);
    painter.setClipRect(rect());
    DrawMarker(painter, point_, true);
}
