#pragma once
// The separable blur of small kernels streamed row by row: each band of rows keeps the
// row pass of only the rows its column kernel still reaches, in a ring that stays in the
// cache, instead of a temporary image of the whole picture. Every sum is taken in 16-bit
// lanes, which is exact while a pass's largest sum, 255 x divisor, stays below 2^16, and the
// division by the kernel's divisor is a multiply and a shift checked against every such sum.
// The bytes are those of the plain two-pass blur.

#include "core/model/image.h"

/// One axis of the blur: a box of 2 radius + 1 ones, or 2 radius + 1 weights (symmetric,
/// each at most 255) over their sum divisor.
struct dBlurAxis {
    int radius = 0;
    const int* weights = nullptr; ///< null for a box
    long long divisor = 1;
};

/// Whether dBlurStreamed can blur with these axes (small radii, 16-bit sums, AVX2).
bool dBlurStreamFits(const dBlurAxis& row, const dBlurAxis& column);

/// Blurs image in place along its rows, then its columns, on the row-band loop (no progress
/// reports); with alpha_only only the alpha bytes change. Returns dOk, or dErrNoMemory with
/// the image untouched.
int dBlurStreamed(dDirectImage* image, const dBlurAxis& row, const dBlurAxis& column,
                  bool alpha_only);
