#pragma once
// The integer divisions of the compositing kernels: the two roundings of a product divided
// by 255, and an exact division by an alpha value without a division instruction.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// p / 255 rounded as the plain kernels round: (p x 257 + 32639) >> 16 with a floor shift.
/// Close to rounding to nearest but not equal to it (div255(128) is 0); div255(255 x) = x.
constexpr int64_t div255(int64_t p) {
    return (p * 257 + 32639) >> 16;
}

/// p / 255 rounded as the packed-word (MMX) kernels round: (((p + 127) >> 1) x 514) >> 16,
/// floor shifts for negative p. Differs from div255 by one for 234 of the products of two
/// bytes (2 x 192 gives 1 where div255 gives 2).
constexpr int64_t div255_mmx(int64_t p) {
    return (((p + 127) >> 1) * 514) >> 16;
}

/// ceil(2^32 / d) for d = 1 .. 255 (entry 0 unused).
extern const uint64_t* const dAlphaReciprocals;

/// n / d truncated toward zero, for 1 <= d <= 255 and |n| <= 255^3: a multiplication by a
/// rounded-up reciprocal, exact in that range.
inline int32_t dDivideByAlpha(int32_t n, int d) {
    const uint64_t m = dAlphaReciprocals[d];
    if (n >= 0) return int32_t((uint64_t(n) * m) >> 32);
    return -int32_t((uint64_t(-int64_t(n)) * m) >> 32);
}

QUOR_API_END
