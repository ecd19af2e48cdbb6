#pragma once
// Two-tap resampling whose weights are all multiples of 1/16 (an enlargement by 2, 4 or 8,
// a halving by box weights), in 16-bit integers on AVX2 lanes. The single-precision
// resampler computes these sums exactly: every product and sum is a multiple of 1/256 below
// 2^16, which a float holds without rounding, and trunc(sum + 0.5) of it is
// (256 sum + 128) >> 8. These kernels give the same bytes from integer sums in sixteenths.

#include <cstdint>

/// Whether the processor runs these kernels (they need AVX2).
bool dSixteenthsAvailable();

/// One source row across: for each destination column x, out's four channels (pixel byte
/// order) are weights[2x] in[first[x]] + weights[2x + 1] in[first[x] + 1] per channel, in
/// sixteenths. first[x] + 1 must lie in the row, and each column's weights sum to at most 16.
void dSixteenthsFilterRow(uint16_t* out, const uint32_t* in, const int32_t* first,
                          const uint8_t* weights, int width);

/// A destination row from two rows across: each channel (wa a + wb b + 128) >> 8, with
/// wa + wb at most 16.
void dSixteenthsCombineRows(uint32_t* out, const uint16_t* a, const uint16_t* b, int wa, int wb,
                            int width);
