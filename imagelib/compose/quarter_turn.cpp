/*
 * Turns whole images by moving pixels without changing their values. One template does the work
 * for 32-bit direct and 16-bit palette pixels, building each destination row from the source. The
 * allocating forms work out the turned size, create the image and then run the same in-place path,
 * so both give the same pixels.
 */
#include "compose/quarter_turn.h"

#include <algorithm>
#include <type_traits>

#include "compose/colormap_carry.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

namespace {

// Values outside the enum do not swap, which fits the plain copy turn() makes for them.
bool swaps_sides(int type) {
    return type == dRotate90Clockwise || type == dRotate90CounterClockwise;
}

// One pass over the destination; source rows are read down a column for the quarter turns.
template <class Pixel, class Image> int turn(Image* dst, const Image* src, int type) {
    if (int rc = dBeginInPlace(dst, src, dErrNoSource)) return rc;
    const int32_t w = src->width(), h = src->height();
    const int32_t out_w = swaps_sides(type) ? h : w, out_h = swaps_sides(type) ? w : h;
    // The row code below relies on this match to stay in bounds: a 4 x 3 source needs a 3 x 4
    // destination for a quarter turn.
    if (dst->width() != out_w || dst->height() != out_h) return src->set_error(dErrBadSize);
    const auto row = [&](int y) {
        Pixel* out = dst->template row<Pixel>(y);
        switch (type) {
        case dRotate90Clockwise:
            // Destination row y is source column y read upwards. out_w is the source height here,
            // so with a 4 x 3 source the first pixel comes from row 2, column 0.
            for (int32_t x = 0; x < out_w; ++x)
                out[x] = src->template row<Pixel>(out_w - 1 - x)[y];
            break;
        case dRotate180: {
            const Pixel* in = src->template row<Pixel>(out_h - 1 - y);
            std::reverse_copy(in, in + out_w, out);
            break;
        }
        case dRotate90CounterClockwise:
            // Columns are taken from the right and read downwards: out_h is the source width, so
            // with a 4 x 3 source row 0 is column 3.
            for (int32_t x = 0; x < out_w; ++x)
                out[x] = src->template row<Pixel>(x)[out_h - 1 - y];
            break;
        default:
            std::copy_n(src->template row<Pixel>(y), out_w, out);
        }
    };
    // A half turn onto the image itself reads rows that other rows write.
    if (dst == src)
        return dForEachRow(src, src->monitor_arg(), dRotate90ProgressId, h, 0, out_h, row);
    return dParallelForEachRow(src, src->monitor_arg(), dRotate90ProgressId, h, 0, out_h, row,
                               out_w);
}

template <class Image, class InPlace>
Image* create_turn(const Image* src, dRotate90Type type, InPlace in_place) {
    if (!src) return nullptr;
    long w = 0, h = 0;
    dGetRotate90ImageSize(&w, &h, src->width(), src->height(), type);
    return dCreateByInPlace<Image>(src, int32_t(w), int32_t(h), dErrBadSize, [&](Image* dst) {
        // The in-place turn moves only palette indices, so the colormap is carried over first; if
        // that fails, no pixels are turned.
        if constexpr (std::is_same_v<Image, dPseudoImage>)
            if (int rc = dCarryColormap(dst, src)) return rc;
        return in_place(dst, src, type);
    });
}

} // namespace

void dGetRotate90ImageSize(long* width_out, long* height_out, long width, long height,
                           dRotate90Type type) {
    const bool swap = swaps_sides(type);
    if (width_out) *width_out = swap ? height : width;
    if (height_out) *height_out = swap ? width : height;
}

int dRotate90Image(dDirectImage* dst, const dDirectImage* src, dRotate90Type type) {
    return turn<uint32_t>(dst, src, type);
}
int dRotate90Image(dPseudoImage* dst, const dPseudoImage* src, dRotate90Type type) {
    return turn<uint16_t>(dst, src, type);
}
dDirectImage* dRotate90Image(const dDirectImage* src, dRotate90Type type) {
    return create_turn(src, type, [](dDirectImage* d, const dDirectImage* s, dRotate90Type t) {
        return dRotate90Image(d, s, t);
    });
}
dPseudoImage* dRotate90Image(const dPseudoImage* src, dRotate90Type type) {
    return create_turn(src, type, [](dPseudoImage* d, const dPseudoImage* s, dRotate90Type t) {
        return dRotate90Image(d, s, t);
    });
}
