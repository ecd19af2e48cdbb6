/*
 * Crops by copying a rectangle of the source to the destination's top-left corner, either into an
 * image the caller supplies or into a new one. The creating form zeroes its image and then runs
 * the supplied-image form on it, so both clip alike.
 */
#include "core/pixels/crop_image.h"

#include <cstring>

#include "core/model/image_exports.h"
#include "core/model/operation_frame.h"

int dCropImage(dDirectImage* dst, const dDirectImage* src, const dRectangle& r) {
    if (!src) return dErrNoImage;
    // The source carries the status, so a missing destination can still be recorded.
    if (!dst) return src->set_error(dErrNoImage);
    return dCopyImage(dst, 0, 0, r.w, r.h, src, r.x, r.y,
                      dChannelAlpha | dChannelRed | dChannelGreen | dChannelBlue);
}

int dCropImage(dDirectImage* dst, const dDirectImage* src, int x, int y, int32_t w, int32_t h) {
    return dCropImage(dst, src, dRectangle(x, y, w, h));
}

dDirectImage* dCropImage(const dDirectImage* src, const dRectangle& r) {
    if (!src) return nullptr;
    // Tested before anything is created, so an empty size costs no allocation.
    if (r.w <= 0 || r.h <= 0) {
        src->set_error(dErrBadSize);
        return nullptr;
    }
    return dCreateByInPlace<dDirectImage>(src, r.w, r.h, dErrBadSize, [&](dDirectImage* dst) {
        // The copy only writes what the source covers: the rest must not show old heap bytes.
        std::memset(dst->buffer(), 0, size_t(dst->size()));
        return dCropImage(dst, src, r);
    });
}

dDirectImage* dCropImage(const dDirectImage* src, int x, int y, int32_t w, int32_t h) {
    return dCropImage(src, dRectangle(x, y, w, h));
}
