#pragma once
// Helpers that the plain and the zoomed block copies share.

#include <climits>

#include "core/model/progress.h"
#include "core/pixels/block_copy.h"

namespace block_copy_detail {

/// The destination side of one axis of a clip: a negative start moves the origin, and the
/// length is cut to what the destination holds.
void clip_destination(long long& start, long long& origin, long long& length, long long size);

/// v clamped to the range of int32_t.
int32_t saturate(long long v);

/// dErrNoImage when either image is null, else 0.
int check_images(const dDirectImage* dst, const dDirectImage* src);

/// An image without pixels to read or write.
bool empty(const dDirectImage* image);

/// Runs row(j) for j = 0 .. rows - 1 with progress on the source's monitor (total rows + 1,
/// a step after each row, the total at the end). A cancel returns dErrCancelled and records
/// nothing: the block copies keep no status.
template <class RowFn> int run_rows(const dDirectImage* src, int rows, RowFn&& row) {
    dProgress progress(dBlockCopyProgressId, rows + 1, src->monitor_arg());
    progress.begin();
    for (int j = 0; j < rows; ++j) {
        row(j);
        if (!progress.step()) return dErrCancelled;
    }
    progress.finish();
    return dOk;
}

/// The pixel-for-pixel copy of an already clipped rectangle.
int copy_rows(dDirectImage* dst, const dRectangle& rect, const dDirectImage* src,
              const dPoint& origin);

} // namespace block_copy_detail
