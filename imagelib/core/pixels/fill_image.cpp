/*
 * Fills an image with one pixel value after a shared check that clears the old status and refuses
 * null or empty images.
 */
#include "core/pixels/fill_image.h"

#include <algorithm>

namespace {

template <class Image> int begin_fill(Image* image) {
    if (!image) return dErrNoImage;
    image->reset_error();
    if (image->width() <= 0 || image->height() <= 0 || !image->buffer())
        return image->set_error(dErrNoImage);
    return dOk;
}

} // namespace

int dCreateColor1Image(dDirectImage* image, const ARGB& colour) {
    if (int rc = begin_fill(image)) return rc;
    const uint32_t pixel = colour.get_xxxx();
    // Filling row by row leaves the padding between rows untouched.
    for (int32_t y = 0; y < image->height(); ++y)
        std::fill_n(image->pixels(y), image->width(), pixel);
    return dOk;
}

int dCreateColor1Image(dPseudoImage* image, unsigned char index, unsigned char alpha) {
    if (int rc = begin_fill(image)) return rc;
    // Index 5 with alpha 255 packs to 0xFF05.
    const auto pixel = uint16_t(alpha << 8 | index);
    auto* pixels = reinterpret_cast<uint16_t*>(image->buffer());
    // size() is in bytes, and a pixel takes two.
    std::fill_n(pixels, image->size() / 2, pixel);
    return dOk;
}
