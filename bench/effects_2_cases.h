#pragma once
// The 4000 x 3000 picture on which the motion blur and oil paint benchmarks run.

#include <cstdint>

#include "core/model/image.h"

namespace effects_2_bench {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

/// Smooth gradients with some noise, as a photograph has; every page touched.
inline void fill(dDirectImage& image, uint32_t seed) {
    image.set_dimension(kWidth, kHeight, nullptr);
    for (int y = 0; y < kHeight; ++y) {
        uint32_t* row = image.pixels(y);
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 214013u + 2531011u;
            row[x] = 0xFF000000u | uint32_t((x / 16 + (seed >> 28)) & 0xFF) << 16 |
                     uint32_t((y / 12 + (seed >> 26)) & 0xFF) << 8 | ((x + y) / 28 & 0xFF);
        }
    }
}

inline const dDirectImage& source() {
    static dDirectImage image;
    if (!image.buffer()) fill(image, 1);
    return image;
}

} // namespace effects_2_bench
