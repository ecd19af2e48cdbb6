/*
 * Turns a pixel's luminance into one of two colours by comparing it with a threshold from a tiled
 * cell pattern; the constructor derives the thresholds once, so dither only looks up and compares.
 */
#include "core/model/halftone_colormap.h"

#include <algorithm>

namespace {

struct Pattern {
    int width;
    int height;
    unsigned char order[dHalftoneColormap::kMaxCells]; ///< 1 .. width x height, rows top first
};

constexpr Pattern kPatterns[6] = {
    {2, 2, {1, 3, 4, 2}},
    {4, 4, {1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6}},
    {4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    {4, 4, {1, 7, 10, 16, 12, 14, 3, 5, 8, 2, 15, 9, 13, 11, 6, 4}},
    {6, 6, {30, 19, 13, 20, 31, 35, 18, 8,  5,  9,  21, 29, 12, 4,  1,  2,  10, 28,
            17, 7,  3,  6,  14, 27, 26, 16, 11, 15, 22, 32, 34, 25, 24, 23, 33, 36}},
    {6, 6, {15, 9,  17, 32, 22, 30, 7,  1,  3,  19, 35, 23, 13, 5,  11, 27, 26, 33,
            31, 21, 29, 16, 10, 18, 20, 36, 24, 8,  2,  4,  28, 25, 34, 14, 6,  12}},
};

} // namespace

dHalftoneColormap::dHalftoneColormap(int pattern, int wsc)
    : dBilevelColormap(nullptr, nullptr, wsc) {
    // An early return leaves the sizes at 0, and dither takes x and y modulo them, so it needs a
    // colormap without an error.
    if (error()) return;
    const Pattern& p = kPatterns[std::clamp(pattern, 0, 5)];
    width_ = p.width;
    height_ = p.height;
    // With 4 cells, orders 1 to 4 give 31, 94, 158 and 221. Over all six patterns the thresholds
    // stay within 3 to 249, so pure black and pure white never change.
    const int n = width_ * height_;
    // The cell of order v sits in the middle of the v-th of n equal steps of 0..254.
    for (int i = 0; i < n; ++i)
        thresholds_[i] = 254 / (2 * n) + (254 * p.order[i] - 254) / n;
}

int dHalftoneColormap::dither(int x, int y, int r, int g, int b) const {
    const int t = thresholds_[width_ * (y % height_) + x % width_];
    return dLuminance(r, g, b) > t ? color2() : color1();
}
