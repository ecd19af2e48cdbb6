/*
 * Turns a 32-bit image into a palette image by dithering each pixel from its position and colour
 * alone, so rows can run in parallel, and keeps its alpha.
 */
#include "effects/halftone_image.h"

#include "compose/dither_engine.h"
#include "core/model/halftone_colormap.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

int dHalftoneImage(dPseudoImage* dst, const dDirectImage* src, int pattern, int wsc) {
    if (int rc = dBeginSameSize(dst, src, dErrNoImage, dErrNoImage)) return rc;
    const dHalftoneColormap map(pattern, wsc);
    if (int rc = map.error()) return src->set_error(rc);
    // The indices written below refer to this map, so dst has to carry the same one.
    if (int rc = dst->set_colormap(map)) return src->set_error(rc);
    const int32_t w = src->width(), h = src->height();
    return dParallelForEachRow(
        src, src->monitor_arg(), dHalftoneProgressId, h + 1, 0, h, [&](int y) {
            const uint32_t* in = src->pixels(y);
            uint16_t* out = dst->pixels(y);
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = in[x];
                const int index = map.dither(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                // Alpha goes in the high byte and the palette index in the low one: alpha 0x80
                // with index 5 gives 0x8005.
                out[x] = uint16_t((p >> 24) << 8 | uint32_t(index));
            }
        });
}

dPseudoImage* dHalftoneImage(const dDirectImage* src, int pattern, int wsc) {
    return dCreateByInPlace<dPseudoImage>(src, dErrNoImage, [&](dPseudoImage* dst) {
        return dHalftoneImage(dst, src, pattern, wsc);
    });
}
