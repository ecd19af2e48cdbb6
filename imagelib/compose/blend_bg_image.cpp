/*
 * Flattens a block of pixels onto one background, in place, for true-colour and for indexed
 * images. Both forms go through run_blend, which checks the image, clips the block and hands each
 * row's part of it to a row function, with rows shared out in parallel. The row functions touch
 * only their own pixels, so the order of rows does not matter.
 */
#include "compose/blend_bg_image.h"

#include <algorithm>

#include "compose/composite_image.h"
#include "compose/over_kernels.h"
#include "core/model/cpu_features.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

namespace {

struct Block {
    int32_t x, y, w, h;
};

// Clips the block to the image: right and bottom edges first, then the origin. Computed in
// 64 bits so that extreme arguments cannot wrap into a valid block.
bool clip_block(const dBaseImage* image, int x, int y, int32_t w, int32_t h, Block& out) {
    if (!image->buffer()) return false;
    // The right edge is worked out from the unclipped x, so a block hanging over the left edge
    // loses width instead of sliding: x = -5 with w = 8 gives right = 3 and a width of 3.
    const long long right = std::min<long long>(image->width(), (long long)x + w);
    const long long bottom = std::min<long long>(image->height(), (long long)y + h);
    const long long cx = std::max(x, 0), cy = std::max(y, 0);
    if (right - cx <= 0 || bottom - cy <= 0) return false;
    out = {int32_t(cx), int32_t(cy), int32_t(right - cx), int32_t(bottom - cy)};
    return true;
}

template <bool Mmx> void blend_pixels(uint32_t* p, int32_t count, uint32_t bg, int opacity) {
    const int bg_alpha = int(bg >> 24);
    for (int32_t i = 0; i < count; ++i) {
        const int product = int(p[i] >> 24) * opacity;
        // The weight k is alpha times opacity scaled back to 0..255: 128 and 128 give about 64. A
        // k of 255 leaves the pixel as it is.
        const int k = int(Mmx ? div255_mmx(product) : div255(product));
        if (k == 0)
            p[i] = bg;
        else if (k != 255)
            p[i] = dOverPixel<Mmx>(bg, bg_alpha, p[i], k);
    }
}

void blend_row(uint32_t* p, int32_t count, uint32_t bg, int opacity, bool mmx) {
    int32_t done = 0;
    // The vector routine returns how many pixels it finished, and the scalar loop continues from
    // there under the same mmx choice.
    if (dHaveVectorOver()) done = dBlendBackgroundRowVector(p, count, bg, opacity, mmx);
    if (mmx)
        blend_pixels<true>(p + done, count - done, bg, opacity);
    else
        blend_pixels<false>(p + done, count - done, bg, opacity);
}

template <class Image, class RowFn>
int run_blend(Image* image, int x, int y, int32_t w, int32_t h, RowFn&& row) {
    if (!image) return dErrNoSource;
    image->reset_error();
    Block b;
    if (!clip_block(image, x, y, w, h, b)) return image->set_error(dErrBadSize);
    return dParallelForEachRow(
        image, image->monitor_arg(), dCompositeProgressId, b.h + 1, b.y, b.h,
        [&](int row_y) { row(image->pixels(row_y) + b.x, b.w); }, b.w);
}

} // namespace

int dBlendBGImage(dDirectImage* image, int x, int y, int32_t w, int32_t h, const ARGB& background,
                  unsigned char opacity) {
    const uint32_t bg = background.get_xxxx();
    // Read once before the rows start, so all of them use the same arithmetic.
    const bool mmx = dMMXEnabled();
    return run_blend(image, x, y, w, h,
                     [&](uint32_t* p, int32_t count) { blend_row(p, count, bg, opacity, mmx); });
}

int dBlendBGImage(dPseudoImage* image, int x, int y, int32_t w, int32_t h,
                  unsigned char background_index) {
    const uint16_t background = uint16_t(0xFF00 | background_index);
    return run_blend(image, x, y, w, h, [&](uint16_t* p, int32_t count) {
        // The high byte is alpha and the low byte the index. With background 3, 0x8005 becomes
        // 0xFF05 and keeps its colour, while 0x0005 becomes 0xFF03.
        for (int32_t i = 0; i < count; ++i)
            p[i] = (p[i] >> 8) ? uint16_t(p[i] | 0xFF00) : background;
    });
}
