/*
 * Edits the pixels of a placed picture by brush strokes, overlays, flattening and trimming. A
 * stroke starts with SetBrush, queues its points through AddStrokePoint and has them stamped by
 * FlushStroke, as often as wanted, until EndStroke. Stamping uses up the points but leaves the
 * dirty rectangles, which are drained separately through PopDirtyRect. Painting, overlaying and
 * flattening write into the shown image in place, whereas trimming builds a smaller image and
 * installs it with SetImage.
 */
#include "composer/document/com_image.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "compose/blend_bg_image.h"
#include "compose/composite_image.h"
#include "compose/j_composite_image.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "core/pixels/fill_image.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/v_image_handle.h"

using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComImage::runtimeClass{"CComImage", 0, &CreateSerialObject<CComImage>,
                                            &CComDib::runtimeClass};

CComImage::~CComImage() = default;

void CComImage::SetBrush(dDirectImage* brush, int32_t mode) {
    // Pending points go with the old brush, so they are not stamped with the new one; a caller who
    // wants them drawn flushes first.
    DropBrush();
    brush_.reset(brush);
    brush_mode_ = mode;
}

void CComImage::DropBrush() {
    brush_.reset();
    points_.clear();
}

void CComImage::AddStrokePoint(const dPoint& point, const RECT& dirty) {
    points_.push_back(point);
    dirty_.push_back(dirty);
}

bool CComImage::FlushStroke() {
    if (!brush_ || points_.empty()) return false;
    for (const dPoint& p : points_)
        StampBrush(p);
    points_.clear();
    return true;
}

void CComImage::EndStroke() {
    FlushStroke();
    DropBrush();
}

void CComImage::StampBrush(const dPoint& point) {
    dDirectImage* shown = GetImage(kShownImage);
    if (!brush_ || !shown) return;
    RECT bound;
    GetBoundRect(bound);
    const int32_t bw = brush_->width();
    const int32_t bh = brush_->height();
    // Centres the brush and converts from canvas to image coordinates: point.x 120, a brush 9 wide
    // and a bound starting at 100 give 120 - 4 - 100 = 16.
    const int x = point.x - bw / 2 - bound.left;
    const int y = point.y - bh / 2 - bound.top;
    if (brush_mode_ == 0)
        dCompositeImage(shown, shown, x, y, bw, bh, brush_.get(), brush_.get(), 0, 0, 255,
                        dCompositeNormal, dMaskPaint, 0);
    else
        dCompositeImage(shown, shown, x, y, bw, bh, brush_.get(), brush_.get(), 0, 0, 255, 0,
                        dMaskMultiply, 0);
}

int CComImage::PopDirtyRect(RECT& rect) {
    if (dirty_.empty()) return -1;
    rect = dirty_.front();
    dirty_.pop_front();
    // With three rectangles queued, successive calls return 2, 1, 0 and then -1, so 0 still means
    // that rect was filled.
    return static_cast<int>(dirty_.size());
}

bool CComImage::CompositeOver(const dDirectImage* image, uint8_t alpha, const RECT& rect,
                              bool mask) {
    dDirectImage* shown = GetImage(kShownImage);
    if (shown && image) {
        const int32_t w = shown->width();
        const int32_t h = shown->height();
        if (mask)
            dCompositeImage(shown, shown, 0, 0, w, h, image, image, 0, 0, 255, 0, dMaskMultiply, 0);
        else
            dJCompositeImage(shown, shown, 0, 0, w, h, image, image, 0, 0, alpha, dJNormal, 0);
    }
    // This runs even when nothing was composited, and the caller's rectangle replaces whatever a
    // stroke had left queued.
    dirty_.clear();
    dirty_.push_back(rect);
    return true;
}

namespace {

/// The transparency kind of `image` as the image handle judges it (1 opaque, 2 with fully
/// transparent pixels, 3 with partial alpha). The image is lent to a handle and taken back;
/// 0 when it cannot be lent.
int transparency_of(dDirectImage* image) {
    vImageHandle handle;
    if (!handle.set_image(image, 0, 0, 0, image->width(), image->height())) return 0;
    const int kind = handle.loader().transparency_kind();
    // The handle gives back the very image it was lent (a true-colour image is not copied).
    handle.loader_to_change()->detach_image();
    return kind;
}

} // namespace

void CComImage::FillBackground(uint32_t colour, bool mode) {
    dDirectImage* shown = GetImage(kShownImage);
    if (!shown || !shown->buffer() || transparency_of(shown) == vTransparencyOpaque) return;
    const int32_t w = shown->width();
    const int32_t h = shown->height();
    if (mode) {
        // The compositing reads from this copy, because the shown image itself is first
        // overwritten with transparent white.
        const dDirectImagePtr copy(CopyDirectImage(shown));
        if (!copy) return;
        if (dCreateColor1Image(shown, ARGB(0, 255, 255, 255)) == 0)
            dJCompositeImage(shown, shown, 0, 0, w, h, copy.get(), copy.get(), 0, 0, 255, dJNormal,
                             dJCopyOnTransparent);
        return;
    }
    // The constructor takes alpha, red, green, blue, so 0xFF102030 becomes alpha 255, red 48,
    // green 32 and blue 16.
    const ARGB background(static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour),
                          static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16));
    dBlendBGImage(shown, 0, 0, w, h, background, 255);
}

bool CComImage::TrimToOpaque(dPoint* offset) {
    const dDirectImage* shown = GetImage(kShownImage);
    if (!shown || !shown->buffer()) return false;
    const int32_t w = shown->width();
    const int32_t h = shown->height();
    auto opaque = [&](int32_t x, int32_t y) { return (shown->pixels(y)[x] >> 24) != 0; };
    // Four opaque corners already put the bounds at the image's edges, so the scan can be skipped.
    if (opaque(0, 0) && opaque(w - 1, 0) && opaque(w - 1, h - 1) && opaque(0, h - 1)) return false;
    int32_t top = h - 1, left = w - 1, bottom = 0, right = 0;
    for (int32_t y = 0; y < h; ++y) {
        int32_t first = 0;
        while (first < w && !opaque(first, y))
            ++first;
        if (first == w) continue;
        int32_t last = w - 1;
        // No range test is needed: the row has an opaque pixel at first, where this loop stops at
        // the latest.
        while (!opaque(last, y))
            --last;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // A wholly transparent image leaves the bounds crossed as they started, for instance left 99
    // and right 0 at width 100; abs then yields the full size and nothing is cut.
    const int32_t new_w = std::abs(right - left) + 1;
    const int32_t new_h = std::abs(bottom - top) + 1;
    if (new_w == w && new_h == h) return false;
    dDirectImagePtr cut(dCreateDirectImage());
    if (!cut || cut->set_dimension(new_w, new_h, nullptr) != 0 ||
        dCopyImage(cut.get(), 0, 0, new_w, new_h, shown, std::min(left, right),
                   std::min(top, bottom),
                   dChannelAlpha | dChannelRed | dChannelGreen | dChannelBlue) != 0)
        return false;
    if (offset) *offset = dPoint(left, top);
    SetImage(cut.release());
    return true;
}

CComImage* CopyObjectAsImage(const CComDib& object, bool trim) {
    dDirectImagePtr copy(CopyDirectImage(object.GetImage(kShownImage)));
    if (!copy) return nullptr;
    auto image = std::make_unique<CComImage>();
    image->SetImage(copy.release());
    const dPoint at = object.GetPosition();
    image->MoveTo(at.x, at.y);
    image->SetAlpha(object.GetAlpha());
    dPoint offset(0, 0);
    // An object at (40, 30) whose cut begins at (3, 5) moves to (43, 35), which keeps the
    // remaining pixels where they were.
    if (trim && image->TrimToOpaque(&offset)) image->MoveTo(at.x + offset.x, at.y + offset.y);
    return image.release();
}
