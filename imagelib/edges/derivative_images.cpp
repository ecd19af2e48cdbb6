#include "edges/derivative_images.h"

#include <algorithm>
#include <cmath>

#include "core/model/operation_frame.h"
#include "edges/deriv_cache.h"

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
long magnitude_byte(const dPoint& g) {
    const double m = std::sqrt(double(g.x) * g.x + double(g.y) * g.y);
    return long(m * 0.00277296776935901 * 255.0 + 0.5);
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

int dGradientMagnitudeImage(dDirectImage* dst, const dDirectImage* src) {
    return derivative_image(dst, src, dDerivGrey,
                            [](dDerivCache& cache, const dPoint& p, uint32_t in) {
                                dPoint g(0, 0);
                                cache.calc_d1(g, p);
                                return grey_pixel(in, magnitude_byte(g));
                            });
}

dDirectImage* dGradientMagnitudeImage(const dDirectImage* src) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrNoImage, [&](dDirectImage* dst) { return dGradientMagnitudeImage(dst, src); });
}
