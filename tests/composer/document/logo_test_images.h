#pragma once
// Small images for the logo tests: built pixel by pixel, read back by alpha and colour.

#include <cstdint>
#include <vector>

#include "composer/document/image_holders.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"

/// Opaque red, the letters of most test masks.
inline constexpr uint32_t kRed = 0xFFFF0000u;

/// A w x h image of `fill` (0xAARRGGBB) with the rectangle [x0, x1) x [y0, y1) set to `box`.
inline dDirectImagePtr BoxImage(int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t x1,
                                int32_t y1, uint32_t box, uint32_t fill = 0) {
    CDImg holder(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            holder.image()->pixels(y)[x] = (x >= x0 && x < x1 && y >= y0 && y < y1) ? box : fill;
    return dDirectImagePtr(holder.DetachImage());
}

inline uint32_t PixelOf(const dDirectImage& image, int32_t x, int32_t y) {
    return image.pixels(y)[x];
}

inline uint32_t AlphaOf(const dDirectImage& image, int32_t x, int32_t y) {
    return image.pixels(y)[x] >> 24;
}

/// The alpha bytes of one row.
inline std::vector<uint32_t> AlphaRow(const dDirectImage& image, int32_t y) {
    std::vector<uint32_t> row;
    for (int32_t x = 0; x < image.width(); ++x)
        row.push_back(AlphaOf(image, x, y));
    return row;
}
