/*
 * Maps picture rows onto stored BMP rows and finds palette entries for colours by linear search.
 */
#include "formats/bmp/bmp_pixel_cursor.h"

#include <cstdlib>

dBMPPixelCursor::dBMPPixelCursor(const dBMPImage& image) {
    const std::ptrdiff_t line = image.line_size();
    uint8_t* first = image.buffer();
    // Bottom-up rasters start at the last stored row and step backwards: 3 rows of 8 bytes begin
    // at byte 16, step -8.
    if (image.topdown() || !first)
        attach(first, line);
    else
        attach(first + line * (image.height() - 1), -line);
}

dBMP8PixelCursor::dBMP8PixelCursor(const dBMPImage& image)
    : dBMPPixelCursor(image), entries_(image.info().palette),
      count_(dBMPPaletteColors(image.info().header)) {}

uint8_t dBMP8PixelCursor::nearest(uint8_t r, uint8_t g, uint8_t b) const {
    // Distances reach at most 765, so the first entry always beats 768.
    int best = 0, best_distance = 3 * 256;
    for (int i = 0; i < count_; ++i) {
        const RGBQUAD& e = entries_[i];
        const int d = std::abs(e.rgbRed - r) + std::abs(e.rgbGreen - g) + std::abs(e.rgbBlue - b);
        if (d == 0) return uint8_t(i);
        if (d < best_distance) best = i, best_distance = d;
    }
    return uint8_t(best);
}
