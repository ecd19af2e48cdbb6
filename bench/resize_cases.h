#pragma once
// The resize cases that bench_resize and peer_resize time: a 4000 x 3000 photo-like image
// shrunk to 1000 x 750 (cubic and area averaging) and doubled to 8000 x 6000 (bilinear).

#include <cstdint>
#include <cstring>

#include "quor105.h"

namespace resize_bench {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

/// Smooth gradients with a little noise, so that no kernel sees flat input.
inline void fill_source(dDirectImage& image) {
    image.set_dimension(kWidth, kHeight, nullptr);
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        uint32_t* row = image.pixels(y);
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 214013u + 2531011u;
            const uint32_t noise = (seed >> 16) & 15;
            const uint32_t r = (x * 255 / kWidth + noise) & 0xFF;
            const uint32_t g = (y * 255 / kHeight + noise) & 0xFF;
            const uint32_t b = ((x + y) / 28 + noise) & 0xFF;
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
}

/// A destination whose pages are already touched.
inline void make_destination(dDirectImage& image, int w, int h) {
    image.set_dimension(w, h, nullptr);
    std::memset(image.buffer(), 0, image.size());
}

} // namespace resize_bench
