/*
 * Mirrors direct (32-bit) and pseudo (16-bit) images left to right or top to bottom. The two-image
 * calls check the pair, then fill each destination row from a single source row, so with separate
 * images the rows do not depend on each other and can be shared among threads. The one-image calls
 * pass the matching two-image call through create_mirror as a callback.
 */
#include "compose/mirror_image.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "compose/colormap_carry.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

namespace {

// Rows over the library's threads, or in order when the image is mirrored onto itself.
template <class Image, class RowFn>
int for_each_row(Image* dst, const Image* src, int id, int total, int rows, RowFn&& row) {
    if (dst == src) return dForEachRow(src, src->monitor_arg(), id, total, 0, rows, row);
    return dParallelForEachRow(src, src->monitor_arg(), id, total, 0, rows, row, src->width());
}

template <class Image> int check_mirror(const Image* dst, const Image* src) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    // A size mismatch gives dErrNoImage too, recorded in src, so the code alone does not tell the
    // causes apart.
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    return dOk;
}

// The progress total is the row count itself, not rows + 1.
template <class Pixel, class Image> int mirror_h(Image* dst, const Image* src) {
    if (int rc = check_mirror(dst, src)) return rc;
    const int32_t w = src->width();
    return for_each_row(dst, src, dMirrorHProgressId, src->height(), src->height(), [&](int y) {
        const Pixel* in = src->template row<Pixel>(y);
        // Whole pixels are reversed, so the bytes inside each keep their order; column x lands in
        // column w - 1 - x.
        std::reverse_copy(in, in + w, dst->template row<Pixel>(y));
    });
}

template <class Pixel, class Image> int mirror_v(Image* dst, const Image* src) {
    if (int rc = check_mirror(dst, src)) return rc;
    const int32_t h = src->height();
    const size_t bytes = sizeof(Pixel) * size_t(src->width());
    return for_each_row(dst, src, dMirrorVProgressId, h, h, [&](int y) {
        // With h = 5, row 0 takes row 4 and the middle row 2 takes row 2.
        std::memmove(dst->template row<Pixel>(y), src->template row<Pixel>(h - 1 - y), bytes);
    });
}

template <class Image, class InPlace> Image* create_mirror(const Image* src, InPlace in_place) {
    return dCreateByInPlace<Image>(src, dErrNoImage, [&](Image* dst) {
        // Only pseudo images need this step, as the row code moves pixel values and no colormap; a
        // failure here returns before any row is mirrored.
        if constexpr (std::is_same_v<Image, dPseudoImage>)
            if (int rc = dCarryColormap(dst, src)) return rc;
        return in_place(dst, src);
    });
}

} // namespace

int dMirrorHImage(dDirectImage* dst, const dDirectImage* src) {
    return mirror_h<uint32_t>(dst, src);
}
int dMirrorHImage(dPseudoImage* dst, const dPseudoImage* src) {
    return mirror_h<uint16_t>(dst, src);
}
dDirectImage* dMirrorHImage(const dDirectImage* src) {
    // The lambda selects the two-image overload; the bare overloaded name could not be deduced as
    // InPlace.
    return create_mirror(
        src, [](dDirectImage* d, const dDirectImage* s) { return dMirrorHImage(d, s); });
}
dPseudoImage* dMirrorHImage(const dPseudoImage* src) {
    return create_mirror(
        src, [](dPseudoImage* d, const dPseudoImage* s) { return dMirrorHImage(d, s); });
}

int dMirrorVImage(dDirectImage* dst, const dDirectImage* src) {
    return mirror_v<uint32_t>(dst, src);
}
int dMirrorVImage(dPseudoImage* dst, const dPseudoImage* src) {
    return mirror_v<uint16_t>(dst, src);
}
dDirectImage* dMirrorVImage(const dDirectImage* src) {
    return create_mirror(
        src, [](dDirectImage* d, const dDirectImage* s) { return dMirrorVImage(d, s); });
}
dPseudoImage* dMirrorVImage(const dPseudoImage* src) {
    return create_mirror(
        src, [](dPseudoImage* d, const dPseudoImage* s) { return dMirrorVImage(d, s); });
}
