/*
 * Prepares a composite before any pixel is touched. It rejects missing images, clears old
 * statuses, puts the main image in place of an absent alpha image, checks sizes and clips the
 * block. The row addressing relies on these checks, so the block is usable only after a return of
 * 0.
 */
#include "compose/composite_frame.h"

#include "core/model/geometry.h"

namespace {

bool has_pixels(const dDirectImage* image) {
    return image->buffer() && image->width() > 0 && image->height() > 0;
}

// An image serving as its own alpha passes by identity; only a separate one is measured.
bool covers(const dDirectImage* alpha, const dDirectImage* image) {
    return alpha == image || (has_pixels(alpha) && alpha->width() >= image->width() &&
                              alpha->height() >= image->height());
}

} // namespace

// src must not be null here, which is why dBeginComposite tests it first.
int dCompositeFail(const dDirectImage* src, const dDirectImage* src_alpha, int code) {
    if (src_alpha && src_alpha != src) src_alpha->set_error(code);
    return src->set_error(code);
}

int dBeginComposite(dDirectImage* dst, dDirectImage* dst_alpha, int x, int y, int32_t w, int32_t h,
                    const dDirectImage* src, const dDirectImage* src_alpha, int sx, int sy,
                    CompositeBlock& block) {
    if (!src) return dErrNoSource;
    if (!dst) return dCompositeFail(src, src_alpha, dErrNoSource);
    if (src_alpha && src_alpha != src) src_alpha->reset_error();
    src->reset_error();

    block.dst = dst;
    block.dst_alpha = dst_alpha ? dst_alpha : dst;
    block.src = src;
    block.src_alpha = src_alpha ? src_alpha : src;
    if (!has_pixels(dst) || !has_pixels(src) || !covers(block.dst_alpha, dst) ||
        !covers(block.src_alpha, src))
        return dCompositeFail(src, src_alpha, dErrBadSize);

    int cw = w, ch = h;
    if (dClipCompositeRect(cw, ch, x, y, dst->width(), dst->height(), sx, sy, src->width(),
                           src->height()))
        return dCompositeFail(src, src_alpha, dErrBadSize);
    // x, y, sx and sy are taken after the clip, together with the size.
    block.x = x, block.y = y, block.w = cw, block.h = ch, block.sx = sx, block.sy = sy;
    return dOk;
}
