#pragma once
// The picture the edge benchmarks measure: soft noise with a pattern of bright
// rectangles, so that edges and flat areas both occur.

#include <cstdint>

#include "quor105.h"

namespace edges_bench {

inline void fill_picture(dDirectImage& image, int32_t w, int32_t h) {
    image.set_dimension(w, h, nullptr);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = image.pixels(y);
        for (int32_t x = 0; x < w; ++x) {
            seed = seed * 214013u + 2531011u;
            const uint32_t noise = (seed >> 16) & 0x1F;
            const bool shape = ((x / 200) + (y / 150)) % 3 == 0;
            const uint32_t v = (shape ? 180 : 40) + noise;
            row[x] = 0xFF000000u | (v << 16) | ((v * 3 / 4) << 8) | (v / 2);
        }
    }
}

} // namespace edges_bench
