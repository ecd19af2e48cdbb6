/*
 * Builds small square stamp images by first making a zeroed image and then writing only the pixels
 * that belong to the figure. Disc generators test the squared distance of each pixel from the
 * centre, while the square fills a centred range. Pixels outside stay fully transparent, and
 * ownership of the image passes out through a raw pointer.
 */
#include "composer/paint/brush_tips.h"

#include <cmath>
#include <cstring>

#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"

// Swaps red and blue: colour 0x00112233 with alpha 255 becomes 0xFF332211. Only the low eight bits
// of alpha survive, so 256 would wrap to 0; callers keep it in 0..255.
uint32_t TipPixel(uint32_t colour, int32_t alpha) {
    const uint32_t red = colour & 0xFF;
    const uint32_t green = (colour >> 8) & 0xFF;
    const uint32_t blue = (colour >> 16) & 0xFF;
    return (uint32_t(alpha & 0xFF) << 24) | (red << 16) | (green << 8) | blue;
}

dDirectImage* MakeClearImage(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    dDirectImagePtr image(dCreateDirectImage());
    if (!image || image->set_dimension(width, height, nullptr) != 0 || !image->pixels(0))
        return nullptr;
    // Clears row by row through the row pointers, because the generators write only covered pixels
    // and rely on the rest being 0.
    for (int32_t y = 0; y < height; ++y)
        std::memset(image->pixels(y), 0, size_t(width) * sizeof(uint32_t));
    return image.release();
}

namespace {

int64_t squared_distance(int32_t x, int32_t y, int32_t centre) {
    const int64_t dx = x - centre;
    const int64_t dy = y - centre;
    return dx * dx + dy * dy;
}

/// The soft disc of radius r centred at (size / 2, size / 2).
dDirectImage* soft_disc(uint32_t colour, int32_t alpha, int32_t size, double r) {
    dDirectImage* image = MakeClearImage(size, size);
    if (!image || r <= 0) return image;
    const int32_t c = size / 2;
    const double r2 = r * r;
    for (int32_t y = 0; y < size; ++y) {
        uint32_t* row = image->pixels(y);
        for (int32_t x = 0; x < size; ++x) {
            const auto d2 = double(squared_distance(x, y, c));
            if (d2 > r2) continue;
            // For size 5 and alpha 255, c is 2 and r is 2.5; pixel (4, 2) has d2 = 4, ratio 0.8, u
            // = 0.36 and alpha 33.
            const double ratio = std::sqrt(d2) / r;
            const double u = 1.0 - ratio * ratio;
            row[x] = TipPixel(colour, int32_t(alpha * (u * u)));
        }
    }
    return image;
}

} // namespace

dDirectImage* MakeHardRoundTip(uint32_t colour, int32_t alpha, int32_t size, int32_t diameter) {
    dDirectImage* image = MakeClearImage(size, size);
    if (!image) return nullptr;
    const int32_t c = size / 2;
    if (diameter <= 1) {
        image->pixels(c)[c] = TipPixel(colour, alpha);
        return image;
    }
    const double half = diameter * 0.5;
    const double r2 = half * half;
    // Diameter 4 gives r2 = 4 and rim 4, so the pixel two columns from the centre gets alpha 127
    // instead of 255. Diameter 5 gives rim 6, which no pixel's squared distance equals, so that
    // disc has no half-alpha pixels.
    const auto rim = int64_t(r2);
    for (int32_t y = 0; y < size; ++y) {
        uint32_t* row = image->pixels(y);
        for (int32_t x = 0; x < size; ++x) {
            const int64_t d2 = squared_distance(x, y, c);
            if (double(d2) > r2) continue;
            row[x] = TipPixel(colour, d2 == rim ? alpha / 2 : alpha);
        }
    }
    return image;
}

dDirectImage* MakeSoftRoundTip(uint32_t colour, int32_t alpha, int32_t size) {
    return soft_disc(colour, alpha, size, size * 0.5);
}

dDirectImage* MakeSoftRoundTipIn(uint32_t colour, int32_t alpha, int32_t size, int32_t diameter) {
    return soft_disc(colour, alpha, size, diameter * 0.5);
}

dDirectImage* MakeSquareTip(uint32_t colour, int32_t alpha, int32_t size, int32_t side) {
    dDirectImage* image = MakeClearImage(size, size);
    if (!image) return nullptr;
    // Clamping keeps start at 0 or more, so the unchecked writes stay inside the image. Size 8
    // with side 3 fills indices 2 to 4.
    if (side > size) side = size;
    const int32_t start = (size - side) / 2;
    const uint32_t pixel = TipPixel(colour, alpha);
    for (int32_t y = start; y < start + side; ++y)
        for (int32_t x = start; x < start + side; ++x)
            image->pixels(y)[x] = pixel;
    return image;
}
