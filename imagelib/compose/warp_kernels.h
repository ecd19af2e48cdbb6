#pragma once
// The interpolating pixel kernels of the four-corner warp: the weighted sums of the source
// pixels around one position, finished into a pixel. Each has a plain form and, where the
// processor has SSE2, a vector form that does the same float operations in the same order
// on the four channels at once, so both give the same bits.

#include <cstdint>

namespace warp_kernels {

/// Bilinear: pixels i and i1 of rows r0 and r1 with the fractions fx, fy.
uint32_t bilinear_pixel(const uint32_t* r0, const uint32_t* r1, int i, int i1, float fx, float fy,
                        bool plain);

/// The four cubic weights of the taps around a position with fraction f.
void cubic_weights(float f, double B, double C, float w[4]);

/// Cubic: the 4 x 4 taps rows[r][cols[t]] weighted by wy[r] * wx[t].
uint32_t cubic_pixel(const uint32_t* const rows[4], const int cols[4], const float wx[4],
                     const float wy[4], bool plain);

} // namespace warp_kernels
