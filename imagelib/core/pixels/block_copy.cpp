/*
 * Clips a copy rectangle against both images and then moves the surviving pixels row by row. The
 * copy checks for null and then empty images, lets clip_rect shrink its own copies of the
 * rectangle and origin, and hands the result to copy_rows. The namespace functions take already
 * checked or clipped values and test nothing again.
 */
#include "core/pixels/block_copy.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/pixels/block_copy_frame.h"

namespace {

// The source side of one axis: a negative origin moves the destination start, and the
// length is cut to what the source holds.
void clip_source(long long& origin, long long& start, long long& length, long long size) {
    // Origin -3, start 5, length 10 become 0, 8, 7; the origin is zeroed last because both other
    // updates read it.
    if (origin < 0) length += origin, start -= origin, origin = 0;
    // An origin past the end makes the length negative, which clip_rect reports as nothing left.
    if (origin + length > size) length = size - origin;
}

} // namespace

namespace block_copy_detail {

void clip_destination(long long& start, long long& origin, long long& length, long long size) {
    if (start < 0) length += start, origin -= start, start = 0;
    if (start + length > size) length = size - start;
}

int32_t saturate(long long v) {
    return int32_t(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

int check_images(const dDirectImage* dst, const dDirectImage* src) {
    if (!dst || !src) return dErrNoImage;
    return dOk;
}

bool empty(const dDirectImage* image) {
    return !image->buffer() || image->width() <= 0 || image->height() <= 0;
}

int copy_rows(dDirectImage* dst, const dRectangle& rect, const dDirectImage* src,
              const dPoint& origin) {
    return run_rows(src, rect.h, [&](int j) {
        std::memcpy(dst->pixels(rect.y + j) + rect.x, src->pixels(origin.y + j) + origin.x,
                    size_t(rect.w) * 4);
    });
}

} // namespace block_copy_detail

int quor_bitblt::clip_rect(const dSize& dst_size, dRectangle& rect, const dSize& src_size,
                           dPoint& origin) {
    long long x = rect.x, y = rect.y, w = rect.w, h = rect.h, ox = origin.x, oy = origin.y;
    clip_source(ox, x, w, src_size.w);
    clip_source(oy, y, h, src_size.h);
    // Origin and length change by opposite amounts here, so the source clip still holds
    // afterwards.
    block_copy_detail::clip_destination(x, ox, w, dst_size.w);
    block_copy_detail::clip_destination(y, oy, h, dst_size.h);
    using block_copy_detail::saturate;
    rect.set_value(saturate(x), saturate(y), saturate(w), saturate(h));
    origin.set_value(saturate(ox), saturate(oy));
    return w > 0 && h > 0 ? 1 : 0;
}

int quor_bitblt::copy(dDirectImage* dst, const dRectangle& rect, const dDirectImage* src,
                      const dPoint& origin) {
    if (int rc = block_copy_detail::check_images(dst, src)) return rc;
    // Must follow the null check, since empty() dereferences its argument.
    if (block_copy_detail::empty(dst) || block_copy_detail::empty(src)) return dErrNoImage;
    dRectangle r = rect;
    dPoint o = origin;
    if (!clip_rect(dSize(dst->width(), dst->height()), r, dSize(src->width(), src->height()), o))
        return dOk;
    return block_copy_detail::copy_rows(dst, r, src, o);
}
