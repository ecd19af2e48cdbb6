#pragma once
// YCbCr to pixel kernels of the JPEG reader for subsampled colour files: chroma is
// upsampled by repetition (no fancy upsampling) and the result written as 32-bit pixels
// (bytes B, G, R, A). Each kernel's fixed-point arithmetic is fixed, so files decode to the
// same pixels wherever they are read.

#include <cstdint>

/// 2 x 1 files: pixel x takes Y[x] and chroma sample x / 2, in units of 1/8192.
void ycbcr_row_to_pixels(uint8_t* out, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                         int width);

/// The merged upsampler's arithmetic (units of 1/65536) for pixels from..width - 1 of a row.
void merged_row_to_pixels(uint8_t* out, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                          int from, int width);

/// 2 x 2 files: the two rows of a row group sharing one chroma row, the full groups of 8
/// columns with the 8-column kernel's arithmetic (units of 1/16384) when the MMX flag is
/// on, and the rest with the merged upsampler's. out1 and y1 may be null for the last row
/// of an odd-height image.
void h2v2_rows_to_pixels(uint8_t* out0, uint8_t* out1, const uint8_t* y0, const uint8_t* y1,
                         const uint8_t* cb, const uint8_t* cr, int width);
