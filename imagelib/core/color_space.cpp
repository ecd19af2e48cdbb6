/*
 * Builds a luminance histogram of an image by one pass over its rows, skipping fully transparent
 * pixels.
 */
#include "core/color_space.h"

#include <algorithm>

int dCreateHistogram(int* const hist, const dDirectImage* image) {
    if (!image || !hist) return dErrNoSource;
    image->reset_error();
    // Clearing comes after the argument check, so a rejected call leaves the bins alone and
    // repeated calls do not accumulate.
    std::fill_n(hist, 256, 0);
    for (int32_t y = 0; y < image->height(); ++y) {
        const uint32_t* row = image->pixels(y);
        for (int32_t x = 0; x < image->width(); ++x) {
            const uint32_t p = row[x];
            if (p >> 24) ++hist[dLuminance(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF)];
        }
    }
    return dOk;
}
