/*
 * Holds the reduced picture behind a position picker and supplies the drawing helpers for it.
 * `Reduce` shrinks a picture and passes it to `Take`, which keeps the image and a QImage made from
 * it for painting. `DrawPictureWithRange` paints both picture and range, then leaves the painter
 * in the XOR state that the marks rely on.
 */
#include "composer/effect_dialogs/picker_picture.h"

#include <QPainter>

#include "compose/blend_bg_image.h"
#include "composer/dialogs/com_image_pane.h"
#include "composer/document/resize_to_fit.h"
#include "core/model/image.h"

bool PickerPicture::Reduce(const dDirectImage* picture, int32_t width, int32_t height,
                           bool on_white) {
    if (!picture || width <= 0 || height <= 0) return false;
    dDirectImage* reduced = ResizeImageToFit(picture, width, height);
    if (!reduced) return false;
    if (on_white) {
        // The white must go under the picture before `Take`, which converts the pixels for
        // painting.
        const ARGB white(255, 255, 255, 255);
        dBlendBGImage(reduced, 0, 0, reduced->width(), reduced->height(), white, 255);
    }
    Take(reduced);
    return true;
}

void PickerPicture::Take(dDirectImage* image) {
    if (!image) return;
    image_.reset(image);
    shown_ = DirectImageToPicture(*image_);
}

int32_t PickerPicture::Width() const {
    return image_ ? image_->width() : 0;
}

int32_t PickerPicture::Height() const {
    return image_ ? image_->height() : 0;
}

void PickerPicture::Draw(QPainter& painter, int32_t left, int32_t top) const {
    if (!shown_.isNull()) painter.drawImage(QPoint(left, top), shown_);
}

void CentreWithRange(const QRect& inner, int32_t width, int32_t height, RECT& image, RECT& range) {
    const int32_t inner_left = inner.left(), inner_top = inner.top();
    // The edges are left plus width and top plus height, because QRect's own right() and bottom()
    // lie one pixel less.
    const int32_t inner_right = inner_left + inner.width(),
                  inner_bottom = inner_top + inner.height();
    const int32_t mx = (inner_left + inner_right) / 2, my = (inner_top + inner_bottom) / 2;
    // Subtracting the half from the full size keeps odd sizes exact: in a 200 x 100 area at 0, 0 a
    // 51 x 40 picture spans 75 to 126 and 30 to 70, and its range 49 to 151 and 10 to 90.
    image = RECT{mx - width / 2, my - height / 2, mx + width - width / 2, my + height - height / 2};
    range = RECT{mx - width, my - height, mx + width, my + height};
}

void DrawPictureWithRange(QPainter& painter, const PickerPicture& picture, const RECT& image,
                          const RECT& range, const QRect& clip) {
    picture.Draw(painter, image.left, image.top);
    painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
    DrawRectOutline(painter, range);
    // This replaces the dotted red pen, so the outline has to be drawn before it; the clip comes
    // last and limits only the marks.
    BeginXorMarks(painter);
    painter.setClipRect(clip);
}

void BeginXorMarks(QPainter& painter) {
    // XOR with white inverts the colour beneath, so drawing the same mark twice restores the
    // picture.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void DrawMarker(QPainter& painter, const QPoint& centre, bool filled) {
    constexpr int kRadius = 6;
    const QBrush before = painter.brush();
    if (filled) painter.setBrush(Qt::white);
    painter.drawEllipse(centre, kRadius, kRadius);
    painter.setBrush(before);
}

void DrawRectOutline(QPainter& painter, const RECT& rect) {
    const QPoint corners[] = {{rect.left, rect.top},
                              {rect.right, rect.top},
                              {rect.right, rect.bottom},
                              {rect.left, rect.bottom}};
    painter.drawPolygon(corners, 4);
}
