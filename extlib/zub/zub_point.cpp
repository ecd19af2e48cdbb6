// Point operations: each destination pixel depends on its source pixel only.

#include <cmath>
#include <cstddef>

#include "zub/zub_command.h"
#include "zub/zub_effects.h"
#include "zub/zub_job.h"
#include "zub/zub_noise.h"

namespace zub {
namespace {

/// Runs fn(x, y, in, out) on every pixel in A, R, G, B, whichever order the job's planes
/// hold (every fn writes all four bytes of out).
template <class PixelFn> int each_pixel(const Job& job, PixelFn&& fn) {
    return each_row(job, [&](int y) {
        for (int x = 0; x < job.width; ++x) {
            const std::size_t at = (std::size_t(y) * std::size_t(job.width) + x) * 4;
            uint8_t in[4], out[4];
            job.src_argb(0, at, in);
            fn(x, y, static_cast<const uint8_t*>(in), out);
            job.put_argb(at, out);
        }
    });
}

constexpr uint32_t kAddNoiseSeed = 0x4164644eu;
constexpr uint32_t kMulNoiseSeed = 0x4d756c4eu;

} // namespace

// Mean, amount, threshold, colour flag: adds 255 x (mean + amount x n) to the colour
// bytes, n uniform in [-1, 1]; noise whose size is below the threshold is dropped. With
// the colour flag 0 one n serves the three channels (grey noise).
int add_noise(const Command& c, const Job& job) {
    const double mean = c.f[0], amount = c.f[1], threshold = c.f[2];
    if (!in_range(mean, -1.0, 1.0) || !in_range(amount, 0.0, 10.0) ||
        !in_range(threshold, 0.0, 1.0))
        return ZUB_ERROR_COMMAND;
    const bool colour = c.i[0] != 0;
    return each_pixel(job, [&](int x, int y, const uint8_t* in, uint8_t* out) {
        out[kA] = in[kA];
        for (int ch = kR; ch <= kB; ++ch) {
            double n = signed_noise(uint32_t(x), uint32_t(y), colour ? ch : 0, kAddNoiseSeed);
            if (std::fabs(n) < threshold) n = 0;
            out[ch] = to_byte(in[ch] + 255.0 * (mean + amount * n));
        }
    });
}

// Mean, amount: scales the colour bytes by 1 + mean + amount x n, one grey n per pixel.
int mul_noise(const Command& c, const Job& job) {
    const double mean = c.f[0], amount = c.f[1];
    if (!in_range(mean, -1.0, 10.0) || !in_range(amount, 0.0, 10.0)) return ZUB_ERROR_COMMAND;
    return each_pixel(job, [&](int x, int y, const uint8_t* in, uint8_t* out) {
        const double gain =
            1.0 + mean + amount * signed_noise(uint32_t(x), uint32_t(y), 0, kMulNoiseSeed);
        out[kA] = in[kA];
        for (int ch = kR; ch <= kB; ++ch)
            out[ch] = to_byte(in[ch] * gain);
    });
}

// [ (argb) key colour ], tolerance: pixels whose colour lies within tolerance of the key
// (Euclidean distance of red, green and blue over its largest value, 255 x sqrt 3) become
// fully transparent. The key's alpha is not compared.
int chroma_key(const Command& c, const Job& job) {
    const double tolerance = c.f[0];
    if (!in_range(tolerance, 0.0, 1.0)) return ZUB_ERROR_COMMAND;
    for (int k = 0; k < 4; ++k)
        if (!in_range(c.i[k], 0, 255)) return ZUB_ERROR_COMMAND;
    const double limit = tolerance * 255.0 * std::sqrt(3.0);
    return each_pixel(job, [&](int, int, const uint8_t* in, uint8_t* out) {
        const double dr = in[kR] - c.i[kR], dg = in[kG] - c.i[kG], db = in[kB] - c.i[kB];
        const bool keyed = std::sqrt(dr * dr + dg * dg + db * db) <= limit;
        for (int ch = kR; ch <= kB; ++ch)
            out[ch] = in[ch];
        out[kA] = keyed ? 0 : in[kA];
    });
}

// Low, high: pixels whose luma / 255 lies in [low, high] become fully transparent.
int luma_key(const Command& c, const Job& job) {
    const double low = c.f[0], high = c.f[1];
    if (!in_range(low, 0.0, 1.0) || !in_range(high, 0.0, 1.0)) return ZUB_ERROR_COMMAND;
    return each_pixel(job, [&](int, int, const uint8_t* in, uint8_t* out) {
        const double y = luma(in) / 255.0;
        for (int ch = kR; ch <= kB; ++ch)
            out[ch] = in[ch];
        out[kA] = y >= low && y <= high ? 0 : in[kA];
    });
}

// Red, green and blue all become the pixel's luma; alpha is kept.
int monochrome(const Command&, const Job& job) {
    return each_pixel(job, [](int, int, const uint8_t* in, uint8_t* out) {
        const uint8_t y = uint8_t(luma(in));
        out[kA] = in[kA];
        out[kR] = out[kG] = out[kB] = y;
    });
}

// Red, green and blue become 255 minus themselves; alpha is kept.
int negate(const Command&, const Job& job) {
    return each_pixel(job, [](int, int, const uint8_t* in, uint8_t* out) {
        out[kA] = in[kA];
        for (int ch = kR; ch <= kB; ++ch)
            out[ch] = uint8_t(255 - in[ch]);
    });
}

} // namespace zub
