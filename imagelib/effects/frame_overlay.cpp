#include "effects/frame_overlay.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "compose/composite_image.h"
#include "core/model/linear_eqi.h"
#include "core/model/operation_frame.h"
#include "core/model/progress.h"
#include "core/pixels/gradient_image.h"

namespace {

// The compositing mode that lays the overlay over the picture by its alpha.
constexpr int kOverMode = 1;

void copy_pixels(dDirectImage* dst, const dDirectImage* src) {
    const size_t bytes = size_t(src->width()) * sizeof(uint32_t);
    for (int32_t y = 0; y < src->height(); ++y)
        std::memcpy(dst->pixels(y), src->pixels(y), bytes);
}

// Draws the overlay with draw(scratch) into a scratch image of the source's size, then
// composites it over a copy of the source in dst at opacity; both steps report to the
// source's monitor as id over 512.
template <class Draw>
int overlay(dDirectImage* dst, const dDirectImage* src, int id, unsigned char opacity,
            Draw&& draw) {
    const int32_t w = src->width(), h = src->height();
    dSubRange range;
    range.id = id, range.range = 256, range.part_count = 2, range.total = 512;
    range.parent = src->monitor_arg();
    const dMonitorArg stage_monitor(&dSubRangeMonitor, &range);

    dDirectImage scratch;
    if (int rc = scratch.set_dimension(w, h, nullptr)) return src->set_error(rc);
    scratch.set_monitor_arg(&stage_monitor);
    if (int rc = draw(&scratch)) return src->set_error(rc);
    if (int rc = scratch.error()) return src->set_error(rc);

    range.part = 1, range.offset = 256;
    copy_pixels(dst, src);
    if (int rc = dCompositeImage(dst, 0, 0, w, h, &scratch, &scratch, 0, 0, opacity, kOverMode))
        return src->set_error(rc);
    return dOk;
}

ARGB transparent(const ARGB& colour) {
    ARGB c = colour;
    c.a = 0;
    return c;
}

int32_t rounded_magnitude(int32_t slope) {
    const int32_t r = (slope + 8192) >> 14;
    return slope >= 0 ? r : -r;
}

} // namespace

int dFrameImage(dDirectImage* dst, const dDirectImage* src, long width, long height,
                const ARGB& colour, unsigned char opacity) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    if (src->width() < 2 * int64_t(width) + 1 || src->height() < 2 * int64_t(height) + 1)
        return src->set_error(dErrInvalidArg);
    // A negative width puts the rectangle past the border, where every negative width
    // draws the same; -1 keeps the corner points in range.
    const int32_t fw = int32_t(std::max(width, -1L)), fh = int32_t(std::max(height, -1L));
    const dPoint inner{fw, fh};
    const dPoint outer{src->width() - fw - 1, src->height() - fh - 1};
    return overlay(dst, src, dFrameProgressId, opacity, [&](dDirectImage* scratch) {
        return dCreateColor2GradFrame(scratch, inner, transparent(colour), outer, colour, 0);
    });
}

dDirectImage* dFrameImage(const dDirectImage* src, long width, long height, const ARGB& colour,
                          unsigned char opacity) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dFrameImage(dst, src, width, height, colour, opacity);
    });
}

int dHalfNDImage(dDirectImage* dst, const dDirectImage* src, const dPoint& p1, const dPoint& p2,
                 const ARGB& colour, unsigned char opacity) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    if (p1.x == p2.x) return src->set_error(dErrInvalidArg);
    const dLinearEqi line(p1, p2);
    const dPoint q(p1.x - (p2.y - p1.y), p1.y + (p2.x - p1.x));
    const dLinearEqi normal(p1, q);
    dPoint from(p1.x, 0), to = p1;
    if (rounded_magnitude(normal.raw_a()) < std::max(p1.y, p2.y)) {
        // The fade runs along the perpendicular through the top corner on the line's rising
        // side, from that corner to where the perpendicular meets the line.
        const int64_t a1 = line.raw_a(), b1 = line.raw_b(), a2 = normal.raw_a();
        const int32_t x0 = a1 > 0 ? src->width() - 1 : 0;
        const int64_t b2 = -int64_t(x0) * a2;
        const int64_t xm = (b2 - b1) / (a1 - a2 + 1);
        const int64_t ym = (a1 * xm + b1 + 8192) >> 14;
        from = dPoint(x0, 0);
        to = dPoint(int32_t(xm), int32_t(ym));
    }
    if (from.x == to.x && from.y == to.y) {
        copy_pixels(dst, src);
        return dOk;
    }
    return overlay(dst, src, dHalfNDProgressId, opacity, [&](dDirectImage* scratch) {
        return dCreateColor2GradLine(scratch, from, colour, to, transparent(colour), 0);
    });
}

dDirectImage* dHalfNDImage(const dDirectImage* src, const dPoint& p1, const dPoint& p2,
                           const ARGB& colour, unsigned char opacity) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dHalfNDImage(dst, src, p1, p2, colour, opacity);
    });
}
