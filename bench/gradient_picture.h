#pragma once
// A photo-like picture for the benchmarks: smooth gradients with a little noise, so that
// no kernel sees flat input. Each case set keeps its own size, seed and diagonal step, so
// its figures stay comparable with the ones measured before.

#include <cstdint>

#include "quor105.h"

namespace bench_picture {

/// Red rises left to right, green top to bottom, blue along the diagonal by one level per
/// `diagonal_step` pixels; each channel gets 0..15 of noise from `seed`.
inline void fill_gradient(dDirectImage& image, int width, int height, uint32_t seed,
                          int diagonal_step) {
    image.set_dimension(width, height, nullptr);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = image.pixels(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 214013u + 2531011u;
            const uint32_t noise = (seed >> 16) & 15;
            const uint32_t r = (x * 255 / width + noise) & 0xFF;
            const uint32_t g = (y * 255 / height + noise) & 0xFF;
            const uint32_t b = ((x + y) / diagonal_step + noise) & 0xFF;
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
}

} // namespace bench_picture
