#pragma once
// The resize cases that bench_resize and peer_resize time: a 4000 x 3000 photo-like image
// shrunk to 1000 x 750 (cubic and area averaging) and doubled to 8000 x 6000 (bilinear).

#include <cstdint>
#include <cstring>

#include "gradient_picture.h"
#include "quor105.h"

namespace resize_bench {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

/// The photo-like source of every resize case.
inline void fill_source(dDirectImage& image) {
    bench_picture::fill_gradient(image, kWidth, kHeight, 12345, 28);
}

/// A destination whose pages are already touched.
inline void make_destination(dDirectImage& image, int w, int h) {
    image.set_dimension(w, h, nullptr);
    std::memset(image.buffer(), 0, image.size());
}

} // namespace resize_bench
