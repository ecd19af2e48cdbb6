#pragma once
// Sampling kernels shared by resizing and the four-corner warp.

#include "core/api/quor_api.h"
#include <cmath>

QUOR_API_BEGIN

/// How an image is resampled; values outside 0..3 work as nearest neighbour.
enum dInterType : int {
    dInterNearest = 0,
    dInterBilinear = 1,
    dInterCubic = 2,    ///< Keys kernel with a = -1 (Mitchell-Netravali B = 0, C = 1)
    dInterMitchell = 3, ///< Mitchell-Netravali B = C = 1/3
};

/// The Mitchell-Netravali cubic kernel with parameters B and C at distance t.
inline double dCubicKernel(double t, double B, double C) {
    t = std::fabs(t);
    if (t < 1) return (2 - 1.5 * B - C) * t * t * t + (-3 + 2 * B + C) * t * t + (1 - B / 3);
    if (t < 2)
        return (-B / 6 - C) * t * t * t + (B + 5 * C) * t * t + (-2 * B - 8 * C) * t +
               (4 * B / 3 + 4 * C);
    return 0;
}

/// The Keys kernel (B = 0, C = 1): 1 - 2t^2 + t^3 below 1, 4 - 8t + 5t^2 - t^3 below 2.
inline double dKeysKernel(double t) {
    return dCubicKernel(t, 0, 1);
}

/// A weighted channel sum finished as a byte: trunc(sum + 0.5) clamped to 0..255.
inline int dFinishChannel(double sum) {
    const double v = std::trunc(sum + 0.5);
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}

/// The whole number nearest to v, halves away from zero (std::round's rule), stored in index
/// when it lies inside 0..size - 1; false otherwise, also for NaN and infinities.
/// The nearest-pixel warp calls this for every pixel, so it avoids the library rounding call
/// while giving exactly the same answer as testing std::round(v) against 0 and float(size):
/// - v <= -0.5 rounds to -1 or below, and NaN fails every comparison: both are outside.
/// - v >= 2^23 is already whole (a float has 24 significant bits): it is its own rounding.
/// - For -0.5 < v < 2^23 the double sum v + 0.5 is exact when |v| >= 2^-29: for v >= 1 it
///   needs v's 24 bits and one carry, below 1 at most the bits from 2^0 down to 2^-52. The
///   sum is positive, so truncating it is floor(v + 0.5): the rounding halves away from zero
///   for v >= 0, and 0 for -0.5 < v < 0, where std::round gives -0, also index 0. For
///   |v| < 2^-29 the sum stays within 2^-29 of 0.5 and truncates to 0, v's rounding.
///   That whole number is at most 2^23 and so exact as a float: it is below float(size)
///   exactly when it is below size (a size beyond 2^24 exceeds it either way).
inline bool dNearestIndex(float v, int size, int& index) {
    if (!(v > -0.5f)) return false;
    if (v >= 8388608.0f) {
        if (!(v < float(size))) return false;
        index = int(v);
        return true;
    }
    const int whole = int(double(v) + 0.5);
    if (whole >= size) return false;
    index = whole;
    return true;
}

QUOR_API_END
