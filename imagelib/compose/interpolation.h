#pragma once
// Sampling kernels shared by resizing and the four-corner warp.

#include <cmath>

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
