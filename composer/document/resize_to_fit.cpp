/*
 * Scales an image by one factor for both sides, so its proportions hold up to truncation.
 */
#include "composer/document/resize_to_fit.h"

#include <algorithm>

#include "compose/resize_image.h"
#include "core/model/image.h"

dDirectImage* ResizeImageToFit(const dDirectImage* image, int32_t width, int32_t height) {
    if (!image || image->width() <= 0 || image->height() <= 0) return nullptr;
    const float m = float(std::min(width, height));
    // The smaller ratio makes both sides fit. A 50 x 20 image asked for 100 x 80 gets min(1.6, 4)
    // = 1.6 and grows to 80 x 32.
    const float s = std::min(m / float(image->width()), m / float(image->height()));
    const long w = long(float(image->width()) * s);
    const long h = long(float(image->height()) * s);
    return dResizeImage(image, w, h, dInterBilinear);
}
