// Palette images to true colour (declared with the image exports of core/model). The rows
// go over the library's row-band loop, which sits above the model: a fresh photo-sized
// result is faulted in by the threads that write it, which on one thread cost more than
// the conversion itself.

#include <algorithm>

#include "core/model/image_exports.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

int dPromoteImage(dDirectImage* dst, const dPseudoImage* src) {
    if (int rc = dBeginInPlace(dst, src, dErrNoSource)) return rc;
    if (dst->width() != src->width() || dst->height() != src->height() || !src->buffer() ||
        !dst->buffer())
        return src->set_error(dErrBadSize);
    // Every index's colour is looked up once: clamping and fetching through the colormap
    // per pixel cost several times a pass over memory.
    const dColormap* map = src->colormap();
    const int entries = map ? map->size() : 0;
    uint32_t colors[256];
    for (uint32_t index = 0; index < 256; ++index) {
        uint32_t r = index, g = index, b = index;
        if (entries > 0) {
            const auto& e = (*map)[std::min<int>(int(index), entries - 1)];
            r = e.r, g = e.g, b = e.b;
        }
        colors[index] = (r << 16) | (g << 8) | b;
    }
    const int32_t width = src->width();
    return dParallelForEachRow(
        src, src->monitor_arg(), dPromoteImageProgressId, src->height() + 1, 0, src->height(),
        [&](int y) {
            const uint16_t* in = src->pixels(y);
            uint32_t* out = dst->pixels(y);
            for (int32_t i = 0; i < width; ++i)
                out[i] = (uint32_t(in[i] >> 8) << 24) | colors[in[i] & 0xFF];
        },
        width);
}

dDirectImage* dPromoteImage(const dPseudoImage* src) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrBadSize, [&](dDirectImage* dst) { return dPromoteImage(dst, src); });
}
