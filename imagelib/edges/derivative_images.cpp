#include "edges/derivative_images.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "core/model/avx2_clones.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
#include "edges/deriv_cache.h"
#include "edges/derivative_kernels.h"

namespace {

uint32_t grey_pixel(uint32_t alpha_of, long value) {
    const uint32_t v = uint32_t(std::clamp<long>(value, 0, 255));
    return (alpha_of & 0xFF000000u) | (v << 16) | (v << 8) | v;
}

uint32_t colour_pixel(uint32_t alpha_of, long r, long g, long b) {
    return (alpha_of & 0xFF000000u) | (uint32_t(std::clamp<long>(r, 0, 255)) << 16) |
           (uint32_t(std::clamp<long>(g, 0, 255)) << 8) | uint32_t(std::clamp<long>(b, 0, 255));
}

// The byte of a gradient of length m: m scaled from 0..255 sqrt 2 to 0..255, rounded.
long magnitude_byte(double m) {
    return long(m * 0.00277296776935901 * 255.0 + 0.5);
}

// The grey byte of every squared gradient length of grey values (at most 2 x 255²).
const uint8_t* magnitude_bytes() {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> bytes(2 * 255 * 255 + 1);
        for (int32_t m2 = 0; m2 < int32_t(bytes.size()); ++m2) {
            const double m = std::sqrt(double(m2));
            bytes[size_t(m2)] = uint8_t(std::clamp<long>(magnitude_byte(m), 0, 255));
        }
        return bytes;
    }();
    return table.data();
}

// Eight 32-bit lanes; the functions that work on them are built for AVX2 as well, where
// the processor has it.
using Lanes = int32_t __attribute__((vector_size(32)));
constexpr int32_t kLanes = 8;
#define QUOR_GRADIENT_HOT QUOR_AVX2_CLONES

// The grey values of source row y (dDerivGreyValue, eight pixels at a time: the
// luminance tables are the weights 4899, 9617 and 1868 times the channel).
QUOR_GRADIENT_HOT void grey_row(const uint32_t* in, int32_t w, int32_t* out) {
    int32_t x = 0;
    for (; x + kLanes <= w; x += kLanes) {
        Lanes v;
        std::memcpy(&v, in + x, sizeof v);
        const Lanes a = (v >> 24) & 0xFF, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        const Lanes luma = (r * 4899 + g * 9617 + b * 1868 + 8192) >> 14;
        const Lanes grey = ((luma * a + 127) * 257) >> 16;
        std::memcpy(out + x, &grey, sizeof grey);
    }
    for (; x < w; ++x)
        out[x] = dDerivGreyValue(in[x]);
}

// The squared central-difference gradients of one row from the grey values of the rows
// above, at and below it (neighbours clamped to the image).
QUOR_GRADIENT_HOT void squared_gradients(const int32_t* above, const int32_t* here,
                                         const int32_t* below, int32_t w, int32_t* out) {
    const auto one = [&](int32_t x, int32_t left, int32_t right) {
        const int32_t gx = here[right] - here[left], gy = below[x] - above[x];
        out[x] = gx * gx + gy * gy;
    };
    one(0, 0, std::min(1, w - 1));
    int32_t x = 1;
    for (; x + kLanes < w; x += kLanes) {
        Lanes left, right, up, down;
        std::memcpy(&left, here + x - 1, sizeof left);
        std::memcpy(&right, here + x + 1, sizeof right);
        std::memcpy(&up, above + x, sizeof up);
        std::memcpy(&down, below + x, sizeof down);
        const Lanes gx = right - left, gy = down - up;
        const Lanes m2 = gx * gx + gy * gy;
        std::memcpy(out + x, &m2, sizeof m2);
    }
    for (; x < w - 1; ++x)
        one(x, x - 1, x + 1);
    if (w > 1) one(w - 1, w - 2, w - 1);
}

// One row of gradient magnitudes: the grey byte of each squared length, the source alpha.
void gradient_row(const int32_t* squared, const uint32_t* in, uint32_t* out, int32_t w,
                  const uint8_t* bytes) {
    for (int32_t x = 0; x < w; ++x)
        out[x] = (in[x] & 0xFF000000u) | uint32_t(bytes[squared[x]]) * 0x010101u;
}

// Runs pixel(cache, x, y, source pixel) -> destination pixel over every pixel, with one
// derivative cache over the whole source for the duration of the call.
template <class PixelFn>
int derivative_image(dDirectImage* dst, const dDirectImage* src, int channel, PixelFn pixel) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    const int32_t w = src->width(), h = src->height();
    dDerivCache cache;
    if (int rc = cache.create(src, dRectangle(0, 0, w, h), 1, 2, channel)) return rc;
    return dForEachRow(src, src->monitor_arg(), dDerivativeImageProgressId, h + 1, 0, h,
                       [&](int y) {
                           const uint32_t* in = src->pixels(y);
                           uint32_t* out = dst->pixels(y);
                           for (int32_t x = 0; x < w; ++x)
                               out[x] = pixel(cache, dPoint(x, y), in[x]);
                       });
}

} // namespace

int dLaplacianImage(dDirectImage* dst, const dDirectImage* src, int colour) {
    if (colour == 0)
        return derivative_image(dst, src, dDerivGrey,
                                [](dDerivCache& cache, const dPoint& p, uint32_t in) {
                                    long l = 0;
                                    cache.calc_d2(l, p);
                                    return grey_pixel(in, l);
                                });
    return derivative_image(dst, src, dDerivRGB,
                            [](dDerivCache& cache, const dPoint& p, uint32_t in) {
                                long r = 0, g = 0, b = 0;
                                cache.calc_d2(r, g, b, p);
                                return colour_pixel(in, r, g, b);
                            });
}

dDirectImage* dLaplacianImage(const dDirectImage* src, int colour) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrNoImage, [&](dDirectImage* dst) { return dLaplacianImage(dst, src, colour); });
}

// One streaming pass: each band keeps the grey values of three rows and slides them down.
int dGradientMagnitudeImage(dDirectImage* dst, const dDirectImage* src) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    const int32_t w = src->width(), h = src->height();
    if (w < 1 || h < 1) return dErrInvalidArg;
    const uint8_t* bytes = magnitude_bytes();
    std::atomic<bool> out_of_memory{false};
    dProgress progress(dDerivativeImageProgressId, h + 1, src->monitor_arg());
    progress.begin();
    const bool done = dParallelRows(
        h,
        [&](int y0, int y1) {
            std::vector<int32_t> grey;
            try {
                grey.resize(size_t(w) * 4);
            } catch (const std::bad_alloc&) {
                out_of_memory = true;
                return;
            }
            int32_t* rows[3] = {grey.data(), grey.data() + w, grey.data() + 2 * size_t(w)};
            int32_t* squared = grey.data() + 3 * size_t(w);
            grey_row(src->pixels(std::max(y0 - 1, 0)), w, rows[0]);
            grey_row(src->pixels(y0), w, rows[1]);
            for (int32_t y = y0; y < y1; ++y) {
                grey_row(src->pixels(std::min(y + 1, h - 1)), w, rows[2]);
                squared_gradients(rows[0], rows[1], rows[2], w, squared);
                gradient_row(squared, src->pixels(y), dst->pixels(y), w, bytes);
                std::rotate(rows, rows + 1, rows + 3);
            }
        },
        progress.active() ? &progress : nullptr);
    if (!done) return src->set_error(dErrCancelled);
    if (out_of_memory) return src->set_error(dErrNoMemory);
    progress.finish();
    return dOk;
}

dDirectImage* dGradientMagnitudeImage(const dDirectImage* src) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrNoImage, [&](dDirectImage* dst) { return dGradientMagnitudeImage(dst, src); });
}
