/*
 * Converts colours between RGB and YUV, HSV or HLS, and builds and searches 256-bin histograms.
 * The YUV code works in units of 1/16384: weighted sums get a rounding half, are shifted down by
 * 14 and pass through limit(). The converter objects reach the same sums through tables filled in
 * their constructors. The HSV and HLS functions check their ranges before they write an output, so
 * a rejected call leaves the outputs alone. The histogram builders clear their bins and share one
 * pixel loop.
 */
#include "core/pixels/color_space.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/model/lookup_tables.h"

namespace {

constexpr int32_t centre = 128 << 14; // 2097152 puts U and V around 128
// Half of 1 << 14, added before the shift so that it rounds to nearest instead of down.
constexpr int32_t half = 8192;

constexpr std::array<int32_t, 256> weighted(int32_t weight) {
    std::array<int32_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = i * weight;
    return t;
}

// The index is clamped to -512..1023 first, so the table is not read outside that span.
uint8_t limit(int32_t v) {
    return dLimitTable[std::clamp(v, -512, 1023)];
}

// A NaN fails both comparisons and so counts as out of range.
bool unit(double x) {
    return x >= 0.0 && x <= 1.0;
}

// The hue shared by HSV and HLS, in turns from red.
double hue(double r, double g, double b, double max, double d) {
    // d must not be 0, so callers handle greys first. The largest channel picks the base 0, 2 or 4
    // in sixths of a turn. For (1, 0, 0.5) the sum is -0.5, or -0.083 turns, which the last line
    // wraps to 0.917.
    double h;
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    h /= 6;
    return h < 0 ? h + 1 : h;
}

bool hue_in_range(double h) {
    return unit(h) || h == dUndefinedHue;
}

void put(double* r, double* g, double* b, double vr, double vg, double vb) {
    *r = vr, *g = vg, *b = vb;
}

// Going through row() for each line keeps row padding out of the counts. An image without a buffer
// succeeds with the bins left at zero.
template <class Pixel, class Count> int count_pixels(const dImage* image, Count&& count) {
    image->reset_error();
    if (!image->buffer()) return dOk;
    for (int32_t y = 0; y < image->height(); ++y) {
        const Pixel* row = image->row<Pixel>(y);
        for (int32_t x = 0; x < image->width(); ++x)
            count(row[x]);
    }
    return dOk;
}

} // namespace

// Constant-initialised, so they hold their values before any static constructor runs.
const std::array<int32_t, 256> dColTabYR = weighted(4899);
const std::array<int32_t, 256> dColTabYG = weighted(9617);
const std::array<int32_t, 256> dColTabYB = weighted(1868);
const std::array<int32_t, 256> dColTabUR = weighted(-2414);
const std::array<int32_t, 256> dColTabUG = weighted(-4742);
const std::array<int32_t, 256> dColTabUB = weighted(7158);
const std::array<int32_t, 256> dColTabVR = weighted(10076);
const std::array<int32_t, 256> dColTabVG = weighted(-8437);
const std::array<int32_t, 256> dColTabVB = weighted(-1637);

// The Y weights add up to 16384 and the U and V weights to 0, so a grey keeps its level in Y and
// gets exactly 128 in U and V. Pure red gives Y 76, U 90 and a V of 285 that is clamped to 255.
int dTransformYUV(uint8_t r, uint8_t g, uint8_t b, uint8_t* y, uint8_t* u, uint8_t* v) {
    *y = limit((4899 * r + 9617 * g + 1868 * b + half) >> 14);
    *u = limit((-2415 * r - 4743 * g + 7158 * b + centre + half) >> 14);
    *v = limit((10076 * r - 8438 * g - 1638 * b + centre + half) >> 14);
    return 0;
}

// Clamping on the way in is not undone: (76, 90, 255), which came from pure red, gives (221, 17,
// 0).
int dYUVTransform(uint8_t y, uint8_t u, uint8_t v, uint8_t* r, uint8_t* g, uint8_t* b) {
    const int32_t yy = y << 14, uu = u - 128, vv = v - 128;
    *r = limit((yy + 18674 * vv + half) >> 14);
    *g = limit((yy - 6452 * uu - 9511 * vv + half) >> 14);
    *b = limit((yy + 33225 * uu + half) >> 14);
    return 0;
}

dComponentConv::dComponentConv() : tables_{} {}

dComponentConv::dComponentConv(const int32_t (&weight)[3], const int32_t (&base)[3], int32_t offset)
    : offset_(offset) {
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i)
            tables_[k][i] = i * weight[k] + base[k];
}

uint8_t dColorspaceConv::clamp(int32_t v) {
    return limit(v);
}

namespace {

// Gives the converters below access to the protected constructor. They copy only the base part of
// it, which loses nothing because no member or override is added.
struct Component : dComponentConv {
    Component(const int32_t (&weight)[3], const int32_t (&base)[3], int32_t offset)
        : dComponentConv(weight, base, offset) {}
};

} // namespace

dRGB2YUV::dRGB2YUV()
    : dColorspaceConv(Component({4899, 9617, 1868}, {0, 0, 0}, 0),
                      Component({-2415, -4743, 7158}, {0, 0, 0}, centre),
                      Component({10076, -8438, -1638}, {0, 0, 0}, centre)) {}

// The bases fold the subtraction of 128 into the tables, so raw U and V bytes serve as indexes:
// -2390272 is -128 x 18674. A change to a weight needs its base changed too.
dYUV2RGB::dYUV2RGB()
    : dColorspaceConv(Component({16384, 0, 18674}, {0, 0, -2390272}, 0),
                      Component({16384, -6452, -9511}, {0, 825856, 1217408}, 0),
                      Component({16384, 33225, 0}, {0, -4252800, 0}, 0)) {}

// Black has max 0 and takes saturation 0 without a division; saturation 0 in turn keeps hue() from
// dividing by a zero spread. (1, 0.5, 0) gives hue 0.083, saturation 1, value 1.
int dTransformHSV(double r, double g, double b, double* h, double* s, double* v) {
    if (!unit(r) || !unit(g) || !unit(b)) return -1;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    *v = max;
    *s = max > 0 ? (max - min) / max : 0;
    *h = *s == 0 ? dUndefinedHue : hue(r, g, b, max, max - min);
    return 0;
}

int dTransformHLS(double r, double g, double b, double* h, double* l, double* s) {
    if (!unit(r) || !unit(g) || !unit(b)) return -1;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    *l = (max + min) / 2;
    // Greys leave here because the spread d would be 0 in the divisions below.
    if (max == min) {
        *s = 0;
        *h = dUndefinedHue;
        return 0;
    }
    // The divisor is the largest spread possible at this lightness: (1, 0.5, 0.5) has lightness
    // 0.75 and 0.5 / (2 - 1.5) = 1. The min() cuts off a rounding excess above 1.
    const double d = max - min;
    *s = std::min(1.0, *l <= 0.5 ? d / (max + min) : d / (2 - max - min));
    *h = hue(r, g, b, max, d);
    return 0;
}

int dHSVTransform(double h, double s, double v, double* r, double* g, double* b) {
    if (!unit(s) || !unit(v) || !hue_in_range(h)) return -1;
    if (s == 0) {
        if (h != dUndefinedHue) return -1;
        put(r, g, b, v, v, v);
        return 0;
    }
    // Hue 1 is the same red as hue 0, and folding both it and the undefined hue to 0 keeps the
    // sector within 0..5.
    const double h6 = h == 1 || h == dUndefinedHue ? 0 : 6 * h;
    const double i = std::floor(h6), f = h6 - i;
    // p is the lowest channel, q falls and t rises across a sector. Hue 0.5 with s = v = 1 gives
    // sector 3, f = 0, and so (0, 1, 1).
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (int(i)) {
    case 0:
        put(r, g, b, v, t, p);
        break;
    case 1:
        put(r, g, b, q, v, p);
        break;
    case 2:
        put(r, g, b, p, v, t);
        break;
    case 3:
        put(r, g, b, p, q, v);
        break;
    case 4:
        put(r, g, b, t, p, v);
        break;
    default:
        put(r, g, b, v, p, q);
        break;
    }
    return 0;
}

int dHLSTransform(double h, double l, double s, double* r, double* g, double* b) {
    if (!unit(s) || !unit(l) || !hue_in_range(h)) return -1;
    if (s == 0) {
        if (h != dUndefinedHue) return -1;
        put(r, g, b, l, l, l);
        return 0;
    }
    // m2 is the highest channel and m1 the lowest, and their mean is l.
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
    // With l = 0.5, s = 1 and hue 0.25, h6 is 1.5 and m is 0.5, so sector 1 gives (0.5, 1, 0). The
    // undefined hue times 6 is a whole number, so m is 0 and the default case yields the colour of
    // hue 0.
    const double h6 = 6 * h, i = std::trunc(h6), m = (h6 - i) * (m2 - m1);
    switch (int(i)) {
    case 1:
        put(r, g, b, m2 - m, m2, m1);
        break;
    case 2:
        put(r, g, b, m1, m2, m1 + m);
        break;
    case 3:
        put(r, g, b, m1, m2 - m, m2);
        break;
    case 4:
        put(r, g, b, m1 + m, m1, m2);
        break;
    case 5:
        put(r, g, b, m2, m1, m2 - m);
        break;
    default:
        put(r, g, b, m2, m1 + m, m1);
        break; // 0 and 6, and the undefined hue
    }
    return 0;
}

int dCreateHistogram(int* const hist, const dDirectImage* image) {
    if (!image || !hist) return dErrNoSource;
    std::fill_n(hist, 256, 0);
    return count_pixels<uint32_t>(image, [&](uint32_t p) {
        if (p >> 24) ++hist[dLuminance(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF)];
    });
}

int dCreateHistogram(int* const red, int* const green, int* const blue, const dDirectImage* image) {
    if (!image || !red || !green || !blue) return dErrNoSource;
    std::fill_n(red, 256, 0);
    std::fill_n(green, 256, 0);
    std::fill_n(blue, 256, 0);
    return count_pixels<uint32_t>(image, [&](uint32_t p) {
        if (!(p >> 24)) return;
        // A counted pixel adds one to each histogram, so the three totals agree.
        ++red[p >> 16 & 0xFF];
        ++green[p >> 8 & 0xFF];
        ++blue[p & 0xFF];
    });
}

int dCreateHistogram(int* const hist, const dPseudoImage* image) {
    if (!image || !hist) return dErrNoSource;
    std::fill_n(hist, 256, 0);
    // The low byte is the colour index; the alpha in the high byte is masked off.
    return count_pixels<uint16_t>(image, [&](uint16_t p) { ++hist[p & 0xFF]; });
}

int dGetHistogramRange(int* low, int* high, const int* hist, double low_percent,
                       double high_percent, dHistogramThresholdType type) {
    if (!low || !high || !hist) return dErrInvalidArg;
    // The negated form also rejects NaN percentages.
    if (!(low_percent >= 0 && low_percent <= 100) || !(high_percent >= 0 && high_percent <= 100))
        return dErrInvalidArg;
    if (type == dHistogramOfPeak) {
        const double peak = std::max(0, *std::max_element(hist, hist + 256));
        // Bins must exceed the truncated threshold: a peak of 200 at 5 percent needs more than 10
        // pixels. At 0 percent the first non-empty bin wins; at 100 none does and the output stays
        // unset.
        const double t_low = std::trunc(low_percent * peak * 0.01);
        const double t_high = std::trunc(high_percent * peak * 0.01);
        for (int i = 0; i < 256; ++i)
            if (hist[i] > t_low) {
                *low = i;
                break;
            }
        for (int i = 255; i >= 0; --i)
            if (hist[i] > t_high) {
                *high = i;
                break;
            }
        return dOk;
    }
    uint32_t total = 0;
    for (int i = 0; i < 256; ++i)
        total += uint32_t(hist[i]);
    const double t_low = std::trunc(low_percent * total * 0.01);
    const double t_high = std::trunc(high_percent * total * 0.01);
    // Bins 10, 30 and 60 at 10 percent give a threshold of 10; the sum 10 does not exceed it but
    // 40 does, so *low is 1.
    uint32_t sum = 0;
    for (int i = 0; i < 256; ++i)
        if ((sum += uint32_t(hist[i])) > t_low) {
            *low = i;
            break;
        }
    // The high share is counted afresh from the top level down.
    sum = 0;
    for (int i = 255; i >= 0; --i)
        if ((sum += uint32_t(hist[i])) > t_high) {
            *high = i;
            break;
        }
    return dOk;
}
