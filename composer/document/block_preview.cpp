#include "composer/document/block_preview.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "compose/j_composite_image.h"

namespace {

/// The pixels a strip holds: 256 KB, which stays in a core's cache between its spreading
/// and its compositing.
constexpr int64_t kStripPixels = int64_t(1) << 16;

/// The row of the small image that placement row y shows.
const uint32_t* block_row(const BlockPreview& preview, int32_t y) {
    return preview.image->pixels(
        std::clamp(y / preview.step - preview.frame.y, 0, preview.frame.h - 1));
}

/// The small image's pixel that placement column x shows, from its row `in`.
uint32_t block_pixel(const BlockPreview& preview, const uint32_t* in, int32_t x) {
    return in[std::clamp(x / preview.step - preview.frame.x, 0, preview.frame.w - 1)];
}

/// Spreads placement columns [x, x + count) of the row whose small row is `in` into out.
void spread_row(const BlockPreview& preview, const uint32_t* in, int32_t x, int32_t count,
                uint32_t* out) {
    const int32_t step = preview.step;
    const int32_t end = x + count;
    // Up to the first whole block inside the small image, pixel by pixel.
    for (; x < end && (x % step != 0 || x / step < preview.frame.x); ++x)
        *out++ = block_pixel(preview, in, x);
    // Whole blocks of the small image's columns, without a test per pixel.
    const int32_t column = x / step - preview.frame.x;
    const int32_t blocks =
        x < end ? std::max(0, std::min((end - x) / step, preview.frame.w - column)) : 0;
    const uint32_t* from = in + column;
    if (step == 2) {
        // A pixel twice as one 64-bit store: the compiler turns the loop into vector stores.
        for (int32_t k = 0; k < blocks; ++k) {
            const uint64_t pair = uint64_t(from[k]) * 0x100000001u;
            std::memcpy(out + 2 * k, &pair, sizeof pair);
        }
    } else {
        for (int32_t k = 0; k < blocks; ++k)
            std::fill_n(out + k * step, step, from[k]);
    }
    out += blocks * step;
    x += blocks * step;
    // The part block and the columns past the small image's right edge.
    for (; x < end; ++x)
        *out++ = block_pixel(preview, in, x);
}

/// Fills rows [y0, y1) of the placement, columns [x, x + w), into the first rows of out:
/// a row that shows the same small row as the one above it is a copy of it.
void spread_rows(const BlockPreview& preview, int32_t y0, int32_t y1, int32_t x, int32_t w,
                 dDirectImage& out) {
    const uint32_t* last = nullptr;
    for (int32_t y = y0; y < y1; ++y) {
        const uint32_t* in = block_row(preview, y);
        uint32_t* row = out.pixels(y - y0);
        if (in == last)
            std::memcpy(row, out.pixels(y - y0 - 1), size_t(w) * sizeof(uint32_t));
        else
            spread_row(preview, in, x, w, row);
        last = in;
    }
}

/// The placement columns [first, end) of a row whose small row is `in` that show pixels
/// with some alpha; the others are transparent, and the normal mode leaves the canvas as it
/// was under them. Empty (first >= end) for a transparent row.
struct Span {
    int32_t first, end;
};
Span shown_span(const BlockPreview& preview, const uint32_t* in) {
    int32_t left = 0, right = preview.frame.w - 1;
    while (left <= right && (in[left] >> 24) == 0)
        ++left;
    if (left > right) return Span{0, 0};
    while ((in[right] >> 24) == 0)
        --right;
    // The edge columns also show beyond the small image's frame.
    return Span{left == 0 ? INT32_MIN : (left + preview.frame.x) * preview.step,
                right == preview.frame.w - 1 ? INT32_MAX
                                             : (right + 1 + preview.frame.x) * preview.step};
}

/// One strip of a CompositeBlocks call: the placement's rows [sy + r0, sy + r1).
struct StripPass {
    const BlockPreview& preview;
    dDirectImage* dst;
    int32_t dx, dy, w, sx, sy;
    uint8_t opacity;

    void operator()(int32_t r0, int32_t r1, dDirectImage& strip) const {
        // Only the columns the strip's rows show anything in: a turned picture leaves about
        // half of its bounding rectangle transparent.
        int32_t left = sx + w, right = sx;
        const uint32_t* last = nullptr;
        for (int32_t y = sy + r0; y < sy + r1; ++y) {
            const uint32_t* in = block_row(preview, y);
            if (in == last) continue;
            last = in;
            const Span span = shown_span(preview, in);
            if (span.first >= span.end) continue;
            left = std::min(left, std::max(span.first, sx));
            right = std::max(right, std::min(span.end, sx + w));
        }
        if (left >= right) return;
        spread_rows(preview, sy + r0, sy + r1, left, right - left, strip);
        dJCompositeImage(dst, dst, dx + left - sx, dy + r0, right - left, r1 - r0, &strip, &strip,
                         0, 0, opacity, 1, 0);
    }
};

} // namespace

void SpreadBlocks(const BlockPreview& preview, dDirectImage& out) {
    spread_rows(preview, 0, out.height(), 0, out.width(), out);
}

bool CompositeBlocks(const BlockPreview& preview, const dSize& size, dDirectImage* dst, int32_t dx,
                     int32_t dy, int32_t w, int32_t h, int32_t sx, int32_t sy, uint8_t opacity,
                     StripBuffers& strips) {
    if (!dst || !preview.image || w <= 0 || h <= 0) return true;
    if (sx < 0 || sy < 0 || w > size.w - sx || h > size.h - sy) return false;
    // A strip's work: spreading its pixels and compositing them.
    return RunStrips(w, StripRows(w, kStripPixels), h, 2, strips,
                     StripPass{preview, dst, dx, dy, w, sx, sy, opacity});
}
