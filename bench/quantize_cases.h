#pragma once
// The shared case of the quantizing benchmarks: a 1000 x 1000 photo-like picture (smooth
// shading, soft highlights, hard-edged shapes and a little sensor noise, so that it holds
// far more than 256 colours) and the error of a reduced picture against it.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "quor105.h"

namespace quantize_bench {

constexpr int kSize = 1000;

inline uint8_t clamp8(double v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

/// Fills image with the picture (opaque).
inline void fill_photo(dDirectImage& image) {
    image.set_dimension(kSize, kSize, nullptr);
    uint32_t seed = 12345;
    for (int y = 0; y < kSize; ++y) {
        uint32_t* row = image.pixels(y);
        for (int x = 0; x < kSize; ++x) {
            // Sky-like vertical shading, a warm lit ball, a dark leaf shape and noise.
            double r = 90 + 80 * std::sin(x / 160.0) + 40 * y / double(kSize);
            double g = 120 + 60 * std::cos(y / 130.0) + 30 * std::sin((x + y) / 90.0);
            double b = 200 - 120 * y / double(kSize) + 25 * std::cos(x / 70.0);
            const double dx = x - 620, dy = y - 380, d = std::sqrt(dx * dx + dy * dy);
            if (d < 220) {
                const double light = 1.0 - d / 220;
                r = 150 + 105 * light, g = 90 + 90 * light * light, b = 40 + 30 * light;
            }
            if (std::abs(std::sin(x / 37.0) * 120 + 700 - y) < 40 && x < 450)
                r *= 0.35, g = g * 0.5 + 40, b *= 0.3;
            seed = seed * 214013u + 2531011u;
            const double noise = int(seed >> 16 & 15) - 7.5;
            row[x] = 0xFF000000u | uint32_t(clamp8(r + noise)) << 16 |
                     uint32_t(clamp8(g + noise)) << 8 | clamp8(b + noise);
        }
    }
}

/// The error of a reduced picture: the mean absolute difference per channel and the root
/// mean square difference, both on the 0..255 scale, over red, green and blue.
struct Error {
    double mean = 0;
    double rms = 0;
};

/// colour(x, y) gives the reduced picture's 0x..RRGGBB at (x, y).
template <class ColourAt> Error measure(const dDirectImage& original, ColourAt&& colour) {
    double abs_sum = 0, sq_sum = 0;
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x) {
            const uint32_t a = original.pixels(y)[x], b = colour(x, y);
            for (int shift : {16, 8, 0}) {
                const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
                abs_sum += std::abs(d);
                sq_sum += double(d) * d;
            }
        }
    const double n = 3.0 * original.width() * original.height();
    return {abs_sum / n, std::sqrt(sq_sum / n)};
}

/// The error of a palette image against the original.
inline Error measure_palette(const dDirectImage& original, const dPseudoImage& reduced) {
    const dColormap& map = *reduced.colormap();
    return measure(original, [&](int x, int y) {
        const auto& e = map[reduced.pixels(y)[x] & 0xFF];
        return uint32_t(e.r) << 16 | uint32_t(e.g) << 8 | e.b;
    });
}

/// The picture every quantizing case reduces, made once.
inline const dDirectImage& source() {
    static dDirectImage image;
    if (!image.buffer()) fill_photo(image);
    return image;
}

/// Each case's error against the original, by case name, printed after the runs.
inline std::map<std::string, Error>& errors() {
    static std::map<std::string, Error> e;
    return e;
}

} // namespace quantize_bench
