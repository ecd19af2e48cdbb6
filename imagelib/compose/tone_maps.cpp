/*
 * Fills 256-byte lookup tables that turn one channel value into another, each maker from its own
 * curve. The makers check their arguments before the first write to the table, so a refused call
 * leaves it as it was. Those taking ranges pass them through one clamping step, which also
 * guarantees that the later divisions by a span never divide by zero. Fractional results are
 * rounded in some makers and truncated in others, so swapping one conversion for the other shifts
 * entries by one.
 */
#include "compose/tone_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <vector>

#include "core/status/status.h"

namespace {

struct Ranges {
    int in_low, in_high, out_low, out_high;
};

// Clamps the range ends to 0..255 and checks that both ranges span at least 1.
bool take_ranges(Ranges& r) {
    // Each end is clamped on one side only, so a low end of 300 stays 300 and fails the span test
    // below, as a reversed range does.
    r.in_low = std::max(r.in_low, 0), r.out_low = std::max(r.out_low, 0);
    r.in_high = std::min(r.in_high, 255), r.out_high = std::min(r.out_high, 255);
    return r.in_high - r.in_low >= 1 && r.out_high - r.out_low >= 1;
}

unsigned char to_entry(double v) {
    // Halves round up, and the clamp comes before the cast because a spline or Bezier value can
    // fall outside a byte: 127.5 gives 128, -3 gives 0.
    return (unsigned char)std::clamp(std::trunc(v + 0.5), 0.0, 255.0);
}

// The identity bent toward (sign +1) or away from (sign -1) the S curve of a half sine.
void s_curve_map(unsigned char* map, double s) {
    for (int i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        // S runs from 0 to 1 and meets the identity at 0, 0.5 and 1, so black and white stay put.
        // At x = 0.25 it is about 0.146; s = 1 yields that value, s = -1 yields 0.354.
        const double S = (std::sin((x - 0.5) * std::numbers::pi) + 1) / 2;
        const double v = std::clamp(x + s * (S - x), 0.0, 1.0);
        map[i] = (unsigned char)std::trunc(255 * v);
    }
}

} // namespace

int dCreateLinearmap(unsigned char* map, int in_low, int in_high, int out_low, int out_high) {
    Ranges r{in_low, in_high, out_low, out_high};
    if (!map || !take_ranges(r)) return dErrInvalidArg;
    for (int i = 0; i < 256; ++i) {
        if (i < r.in_low)
            map[i] = (unsigned char)r.out_low;
        else if (i > r.in_high)
            map[i] = (unsigned char)r.out_high;
        else
            map[i] = (unsigned char)(r.out_low + ((r.out_high - r.out_low) * (i - r.in_low)) /
                                                     (r.in_high - r.in_low));
    }
    return dOk;
}

int dCreateGammamap(unsigned char* map, double gamma) {
    // Written as a negated comparison so that a NaN gamma is refused too.
    if (!map || !(gamma > 0)) return dErrInvalidArg;
    for (int i = 0; i < 256; ++i)
        map[i] = (unsigned char)std::trunc(255 * std::pow(i / 255.0, 1 / gamma) + 0.5);
    return dOk;
}

int dCreateGammamap(unsigned char* map, double gamma, int in_low, int in_high, int out_low,
                    int out_high) {
    Ranges r{in_low, in_high, out_low, out_high};
    if (!map || !(gamma > 0) || !take_ranges(r)) return dErrInvalidArg;
    // Held as a double so that the division inside the power keeps its fraction.
    const double span = r.in_high - r.in_low;
    for (int i = 0; i < 256; ++i) {
        if (i < r.in_low)
            map[i] = (unsigned char)r.out_low;
        else if (i > r.in_high)
            map[i] = (unsigned char)r.out_high;
        else
            map[i] = (unsigned char)(r.out_low +
                                     std::trunc((r.out_high - r.out_low) *
                                                    std::pow((i - r.in_low) / span, 1 / gamma) +
                                                0.5));
    }
    return dOk;
}

int dCreateNSplinemap(unsigned char* map, const dPoint* points, int n) {
    if (!map || !points || n < 3) return dErrInvalidArg;
    // A step of 0 would divide by zero below, so it is refused like a negative one.
    for (int j = 0; j + 1 < n; ++j)
        if (float(points[j + 1].x) - float(points[j].x) <= 0) return dErrInvalidArg;
    std::vector<float> h, M, diag, rhs;
    try {
        h.resize(n - 1), M.assign(n, 0.0f), diag.resize(n), rhs.resize(n);
    } catch (const std::bad_alloc&) {
        return dErrNoMemory;
    }
    const auto x = [&](int j) { return float(points[j].x); };
    const auto y = [&](int j) { return float(points[j].y); };
    for (int j = 0; j + 1 < n; ++j)
        h[j] = x(j + 1) - x(j);
    // The tridiagonal system of the inner second derivatives; M[0] = M[n - 1] = 0.
    for (int j = 1; j + 1 < n; ++j) {
        // Row j couples M[j - 1], M[j] and M[j + 1] with the factors h[j - 1], diag[j] and h[j].
        diag[j] = 2 * (h[j - 1] + h[j]);
        rhs[j] = 6 * ((y(j + 1) - y(j)) / h[j] - (y(j) - y(j - 1)) / h[j - 1]);
    }
    // Forward elimination removes the M[j - 1] term from each row, so the loop after it can solve
    // from the last inner point back to the first.
    for (int j = 2; j + 1 < n; ++j) {
        const float m = h[j - 1] / diag[j - 1];
        diag[j] -= m * h[j - 1];
        rhs[j] -= m * rhs[j - 1];
    }
    for (int j = n - 2; j >= 1; --j)
        M[j] = (rhs[j] - h[j] * M[j + 1]) / diag[j];

    for (int j = 0; j + 1 < n; ++j) {
        const bool last = j + 2 == n;
        const long first = std::max<long>(points[j].x, 0);
        // A segment stops one short of its right point, which the next segment writes; only the
        // last includes its end. Points at 0, 100 and 255 give 0..99 and 100..255. Clipping to
        // 0..255 keeps points beyond the table from writing outside it.
        const long end =
            std::min<long>(last ? long(points[j + 1].x) : long(points[j + 1].x) - 1, 255);
        for (long k = first; k <= end; ++k) {
            const float t = float(k) - x(j), u = x(j + 1) - float(k), hj = h[j];
            const float value = (t * t * t * M[j + 1] + u * u * u * M[j]) / (6 * hj) +
                                t * (y(j + 1) / hj - M[j + 1] * hj / 6) +
                                u * (y(j) / hj - M[j] * hj / 6);
            map[k] = to_entry(value);
        }
    }
    return dOk;
}

int dCreateEqualizemap(unsigned char* map, const int histogram[256]) {
    if (!map || !histogram) return dErrInvalidArg;
    uint32_t c[256];
    uint32_t sum = 0;
    for (int i = 0; i < 256; ++i)
        c[i] = sum += uint32_t(histogram[i]);
    // The difference is 0 when no pixel lies above level 0; a divisor of 1 then makes every entry
    // 0.
    const uint64_t divisor = c[255] - c[0] ? c[255] - c[0] : 1;
    for (int i = 0; i < 256; ++i)
        map[i] = (unsigned char)(uint64_t(c[i] - c[0]) * 255 / divisor);
    return dOk;
}

int dCreateSharpenmap(unsigned char* map, double s) {
    if (!map || !(s >= 0 && s <= 1)) return dErrInvalidArg;
    s_curve_map(map, s);
    return dOk;
}

int dCreateDullmap(unsigned char* map, double s) {
    if (!map || !(s >= 0 && s <= 1)) return dErrInvalidArg;
    s_curve_map(map, -s);
    return dOk;
}

int dCreateSolarizemap(unsigned char* map, double threshold) {
    if (!map) return dErrInvalidArg;
    // Clamped before the conversion so that any threshold converts safely.
    const int a = int(std::trunc(std::clamp(threshold * 2.56, -1.0, 256.0)));
    for (int i = 0; i < 256; ++i)
        map[i] = (unsigned char)(i <= a ? i : 255 - i);
    return dOk;
}

int dCreateNonlinearmap(unsigned char* map, int in_low, int in_high, int out_low, int out_high) {
    Ranges r{in_low, in_high, out_low, out_high};
    if (!map || !take_ranges(r)) return dErrInvalidArg;
    const bool out_full = r.out_low == 0 && r.out_high == 255;
    const bool in_full = r.in_low == 0 && r.in_high == 255;
    float p1x, p1y, p2x, p2y;
    if (!out_full && !in_full) {
        p1x = float(r.in_low), p1y = float(r.out_low), p2x = float(r.in_high),
        p2y = float(r.out_high);
    } else if (!out_full) {
        // The midpoint m keeps the two control values from crossing. For 40..200, m is 120 and
        // they become 60 and 200 - 27 = 173.
        const int m = (r.out_low + r.out_high) >> 1;
        p1x = 0, p1y = float(std::min(r.out_low + (r.out_low >> 1), m));
        p2x = 255, p2y = float(std::max(r.out_high - ((255 - r.out_high) >> 1), m));
    } else {
        const int m = (r.in_low + r.in_high) >> 1;
        p1x = float(std::min(r.in_low + (r.in_low >> 1), m)), p1y = 0;
        p2x = float(std::max(r.in_high - ((255 - r.in_high) >> 1), m)), p2y = 255;
    }
    float X[256], Y[256];
    for (int k = 0; k < 256; ++k) {
        // t stops at 255/256, so the curve's end at (255, 255) is never sampled; the g == 255
        // branch below covers inputs past the last sample.
        const float t = float(k) / 256, s = 1 - t;
        const float b1 = 3 * t * s * s, b2 = 3 * t * t * s, b3 = t * t * t;
        X[k] = b1 * p1x + b2 * p2x + b3 * 255;
        Y[k] = b1 * p1y + b2 * p2y + b3 * 255;
    }
    // g is the last sample whose X is at most j. It carries over between inputs, which works
    // because the control points' x values are in order and X therefore never falls.
    int g = 0;
    for (int j = 0; j < 256; ++j) {
        const float fj = float(j);
        while (g + 1 < 256 && X[g + 1] <= fj)
            ++g;
        if (g == 0 || X[g] > fj) {
            map[j] = 0;
        } else if (g == 255 && X[g] < fj) {
            map[j] = 255;
        } else {
            // An exact hit takes the sample itself, otherwise the value is interpolated between g
            // and g + 1. That index stays within the arrays, since g == 255 gets here only on an
            // exact hit.
            const int k = X[g] == fj ? g : g + 1;
            const float value =
                X[k] == X[g] ? Y[k] : (Y[g] * (X[k] - fj) + Y[k] * (fj - X[g])) / (X[k] - X[g]);
            map[j] = to_entry(value);
        }
    }
    return dOk;
}
