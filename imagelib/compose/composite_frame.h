#pragma once
// The steps that the compositing exports share before their pixel loops: the missing-image
// checks, the status rules, the size checks of the alpha images, the clip and the addressing
// of the four images.

#include <cstdint>

#include "core/model/image.h"

/// The clipped block of a composite and where each of its images is addressed. A missing
/// alpha image is replaced by the image it stands beside.
struct CompositeBlock {
    int32_t x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
    dDirectImage* dst = nullptr;
    dDirectImage* dst_alpha = nullptr;
    const dDirectImage* src = nullptr;
    const dDirectImage* src_alpha = nullptr;

    uint32_t* dst_row(int32_t j) const { return dst->pixels(y + j) + x; }
    uint32_t* dst_alpha_row(int32_t j) const { return dst_alpha->pixels(y + j) + x; }
    const uint32_t* src_row(int32_t j) const { return src->pixels(sy + j) + sx; }
    const uint32_t* src_alpha_row(int32_t j) const { return src_alpha->pixels(sy + j) + sx; }
};

/// Puts code into the status of src, and of src_alpha when that is another image; returns it.
int dCompositeFail(const dDirectImage* src, const dDirectImage* src_alpha, int code);

/// Checks the images, clears the statuses and clips (x, y, w, h) at (sx, sy) against both
/// images. A separate alpha image smaller than the image it stands beside, or an image
/// without pixels, is dErrBadSize: the kernels read and write the alpha images at the positions of
/// the block. Returns 0 with the block filled in, or the code, already recorded in src (and
/// src_alpha) where the status rules put it.
int dBeginComposite(dDirectImage* dst, dDirectImage* dst_alpha, int x, int y, int32_t w, int32_t h,
                    const dDirectImage* src, const dDirectImage* src_alpha, int sx, int sy,
                    CompositeBlock& block);
