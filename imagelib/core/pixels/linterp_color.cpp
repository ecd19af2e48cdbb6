/*
 * Blends two colours channel by channel in 64-bit arithmetic; returning the endpoints early also
 * keeps n = 0 away from the division.
 */
#include "core/pixels/linterp_color.h"

#include <cstdint>

namespace {

uint8_t channel(uint8_t a, uint8_t b, int i, int n) {
    return uint8_t((int64_t(a) * (int64_t(n) - i) + int64_t(b) * i) / n);
}

} // namespace

ARGB dLinterpARGBColor(const ARGB& c1, const ARGB& c2, int i, int n) {
    if (n == 0 || i == 0) return c1;
    if (i == n) return c2;
    return ARGB(channel(c1.a, c2.a, i, n), channel(c1.r, c2.r, i, n), channel(c1.g, c2.g, i, n),
                channel(c1.b, c2.b, i, n));
}
