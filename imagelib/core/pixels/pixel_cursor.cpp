/*
 * Binds a palette cursor to an image's raster and colormap; without a usable closest entry, a
 * colour is stored as index 0.
 */
#include "core/pixels/pixel_cursor.h"

dPseudoPixelCursor::dPseudoPixelCursor(const dPseudoImage& image) : map_(image.colormap()) {
    attach(image.buffer(), image.line_size());
}

void dPseudoPixelCursor::set_argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    int index = map_ ? map_->closest_color(r, g, b) : 0;
    if (!map_ || index < 0 || index >= map_->size()) index = 0;
    pixel_[1] = a, pixel_[0] = uint8_t(index);
}
