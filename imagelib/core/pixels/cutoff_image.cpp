/*
 * Lowers the alpha of a clipped rectangle by a mask's alpha. The shared loop checks, clips and
 * walks the rows, while each overload supplies the arithmetic for its pixel format. Errors and
 * progress go to the mask, not to the destination.
 */
#include "core/pixels/cutoff_image.h"

#include "core/model/geometry.h"
#include "core/model/operation_frame.h"
#include "core/pixels/mask_alpha.h"

namespace {

// cut(pixel, m) gives the pixel with its alpha lowered by m.
template <class Pixel, class Image, class Cut>
int run_cutoff(Image* dst, int x, int y, int32_t w, int32_t h, const dImage* mask, int mx, int my,
               Cut&& cut) {
    if (!mask) return dErrNoSource;
    if (!dst) return mask->set_error(dErrNoSource);
    mask->reset_error();
    int cw = w, ch = h;
    // The order matters: dMaskCovers has to see the position and size that the clip leaves.
    if (!dst->buffer() ||
        dClipCompositeRect(cw, ch, x, y, dst->width(), dst->height(), mx, my, mask->width(),
                           mask->height()) ||
        !dMaskCovers(mask, mx, my, cw, ch))
        return mask->set_error(dErrBadSize);
    return dForEachRow(mask, mask->monitor_arg(), dPasteProgressId, ch, 0, ch, [&](int j) {
        Pixel* out = dst->template row<Pixel>(y + j) + x;
        const dMaskRow m(mask, my + j, mx);
        for (int i = 0; i < cw; ++i)
            out[i] = cut(out[i], m[i]);
    });
}

} // namespace

int dCutoffImage(dDirectImage* dst, int x, int y, int32_t w, int32_t h, const dImage* mask, int mx,
                 int my, const ARGB* fill) {
    const uint32_t fill_pixel = fill ? fill->get_xxxx() : 0;
    return run_cutoff<uint32_t>(dst, x, y, w, h, mask, mx, my, [&](uint32_t p, int m) {
        // Signed arithmetic lets a negative result show that the mask exceeds the alpha.
        // 0x80112233 with m = 0x30 becomes 0x50112233.
        const int a = int(p >> 24) - m;
        if (a >= 0) return (p & 0x00FFFFFFu) | uint32_t(a) << 24;
        return fill ? fill_pixel : p & 0x00FFFFFFu;
    });
}

int dCutoffImage(dPseudoImage* dst, int x, int y, int32_t w, int32_t h, const dImage* mask, int mx,
                 int my, int fill_index) {
    return run_cutoff<uint16_t>(dst, x, y, w, h, mask, mx, my, [&](uint16_t p, int m) {
        // Alpha sits in the high byte and the index in the low one; masking fill_index to 8 bits
        // keeps it out of the alpha.
        const int a = int(p >> 8) - m;
        if (a >= 0) return uint16_t((p & 0xFF) | a << 8);
        return uint16_t(fill_index >= 0 ? fill_index & 0xFF : p & 0xFF);
    });
}
