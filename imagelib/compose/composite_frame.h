#pragma once
// The steps that the compositing exports share before their pixel loops: the missing-image
// checks, the status rules, the size checks of the alpha images, the clip and the addressing
// of the four images.

#include <cstdint>

#include "core/model/image.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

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

    /// Whether rows may run in any order: no image the block writes is one it reads (an
    /// image composited onto itself reads rows that other rows write).
    bool rows_independent() const {
        const void* written[] = {dst, dst_alpha};
        for (const void* w : written)
            if (w == src || w == src_alpha) return false;
        return true;
    }
};

/// Runs row(j) for the block's rows with the compositing progress protocol on src's monitor:
/// over row bands on the library's threads where parallel is set and the rows are
/// independent, else in order on the calling thread.
template <class RowFn>
int dForEachBlockRow(const CompositeBlock& block, const dDirectImage* src, int progress_id,
                     bool parallel, RowFn&& row) {
    if (parallel && block.rows_independent())
        return dParallelForEachRow(src, src->monitor_arg(), progress_id, block.h, 0, block.h, row,
                                   block.w);
    return dForEachRow(src, src->monitor_arg(), progress_id, block.h, 0, block.h, row);
}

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
