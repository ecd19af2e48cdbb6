#include "effects/frame_overlay.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

#include "compose/composite_image.h"
#include "core/model/linear_eqi.h"
#include "core/model/operation_frame.h"
#include "core/model/progress.h"
#include "core/parallel/row_bands.h"
#include "core/pixels/gradient_image.h"
#include "core/pixels/linterp_color.h"

namespace {

// The compositing mode that lays the overlay over the picture by its alpha.
constexpr int kOverMode = 1;

void copy_pixels(dDirectImage* dst, const dDirectImage* src) {
    const size_t bytes = size_t(src->width()) * sizeof(uint32_t);
    for (int32_t y = 0; y < src->height(); ++y)
        std::memcpy(dst->pixels(y), src->pixels(y), bytes);
}

// Rows of the overlay drawn and composited at a time: a scratch image of the picture's size
// was a third picture's bytes beside the source and the result.
constexpr int32_t kStripRows = 256;

// Draws the overlay a strip of rows at a time with draw(strip, y0) (the strip's row 0 is
// the picture's row y0) and composites each over a copy of the source's rows in dst at
// opacity. Each strip reports its drawing and then its compositing to the source's
// monitor as id over 512, in the slice of the 512 its rows are of the picture's, so the
// progress rises once from 0 to 512.
template <class Draw>
int overlay(dDirectImage* dst, const dDirectImage* src, int id, unsigned char opacity,
            Draw&& draw) {
    const int32_t w = src->width(), h = src->height();
    constexpr int kTotal = 512;
    dSubRange range;
    range.id = id, range.part_count = 2, range.total = kTotal;
    range.parent = src->monitor_arg();
    const dMonitorArg stage_monitor(&dSubRangeMonitor, &range);

    dDirectImage strip;
    if (int rc = strip.set_dimension(w, std::min(h, kStripRows), nullptr))
        return src->set_error(rc);
    const size_t bytes = size_t(w) * sizeof(uint32_t);
    for (int32_t y0 = 0; y0 < h; y0 += kStripRows) {
        const int32_t rows = std::min(kStripRows, h - y0);
        if (rows < strip.height())
            if (int rc = strip.set_dimension(w, rows, nullptr)) return src->set_error(rc);
        strip.set_monitor_arg(&stage_monitor);
        const int begin = int(int64_t(kTotal) * y0 / h);
        const int end = int(int64_t(kTotal) * (y0 + rows) / h);
        range.part = 0, range.offset = begin, range.range = (end - begin) / 2;
        if (int rc = draw(&strip, y0)) return src->set_error(rc);
        if (int rc = strip.error()) return src->set_error(rc);

        range.part = 1, range.offset = begin + range.range, range.range = end - range.offset;
        for (int32_t y = y0; y < y0 + rows; ++y)
            std::memcpy(dst->pixels(y), src->pixels(y), bytes);
        if (int rc = dCompositeImage(dst, 0, y0, w, rows, &strip, &strip, 0, 0, opacity, kOverMode))
            return src->set_error(rc);
    }
    return dOk;
}

ARGB transparent(const ARGB& colour) {
    ARGB c = colour;
    c.a = 0;
    return c;
}

// The frame gradient of the picture's size (dCreateColor2GradFrame with the transparent
// colour at the inner corner, the colour at the outer) over rows y0 .. of a strip: its
// fade depends on the distances to the picture's borders, which a strip of its own size
// would not have. Returns dErrCancelled when the strip's monitor asked to stop.
int draw_frame_rows(dDirectImage* strip, int32_t y0, int32_t width, int32_t height,
                    const dPoint& inner, const dPoint& outer, const ARGB& colour) {
    const long long x0 = std::min(inner.x, outer.x), x1 = std::max(inner.x, outer.x);
    const long long top = std::min(inner.y, outer.y), bottom = std::max(inner.y, outer.y);
    // The rise from the rectangle's edge to the border on one axis; 0 where the rectangle
    // reaches the border.
    const auto rise = [](long long p, long long lo, long long hi, long long size) {
        if (p > hi) return size - hi > 0 ? (p - hi) * 255 / (size - hi) : 0LL;
        return lo > 0 ? (lo - p) * 255 / lo : 0LL;
    };
    std::array<uint32_t, 256> table;
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = dLinterpARGBColor(transparent(colour), colour, i, 255).get_xxxx();
    return dParallelForEachRow(
        strip, strip->monitor_arg(), dGradientProgressId, strip->height() + 1, 0, strip->height(),
        [&](int j) {
            const long long y = y0 + j;
            const long long v = rise(y, top, bottom, height);
            const bool in_y = top < y && y <= bottom;
            uint32_t* row = strip->pixels(j);
            for (int32_t x = 0; x < width; ++x) {
                const long long h = rise(x, x0, x1, width);
                const bool in_x = x0 < x && x <= x1;
                const long long t = in_x && in_y ? 0 : in_y ? h : in_x ? v : std::max(h, v);
                row[x] = table[size_t(std::clamp(t, 0LL, 255LL))];
            }
        },
        width);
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
    return overlay(dst, src, dFrameProgressId, opacity, [&](dDirectImage* strip, int32_t y0) {
        return draw_frame_rows(strip, y0, src->width(), src->height(), inner, outer, colour);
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
    // The line's fade depends on the offsets from its points alone: moved up by y0, it
    // draws the strip's rows as it would the picture's.
    return overlay(dst, src, dHalfNDProgressId, opacity, [&](dDirectImage* strip, int32_t y0) {
        return dCreateColor2GradLine(strip, dPoint(from.x, from.y - y0), colour,
                                     dPoint(to.x, to.y - y0), transparent(colour), 0);
    });
}

dDirectImage* dHalfNDImage(const dDirectImage* src, const dPoint& p1, const dPoint& p2,
                           const ARGB& colour, unsigned char opacity) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dHalfNDImage(dst, src, p1, p2, colour, opacity);
    });
}
