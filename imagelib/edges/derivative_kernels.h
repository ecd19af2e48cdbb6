#pragma once
// The 3 x 3 derivative kernels of the edge tools: four first-order operators (backward
// difference, central difference, Prewitt, Sobel) and three Laplacians, each over grey,
// RGB or YUV pixel values, each in a fast form for interior points and a safe form that
// clamps its neighbours to the image.

#include <cstdint>

#include "core/pixels/color_space.h"
#include "edges/derivative_kernel_table.h"

/// The kernels for a first-order operator (0..3), a second-order operator (0..2) and a
/// channel mode; operators must already be in range, an unknown channel mode gives an
/// empty table.
dDerivKernels dSelectDerivKernels(int first_order, int second_order, int channel);

/// The alpha-premultiplied channel value c x a / 255, rounded.
inline int dPremultiplied(int c, int a) {
    return ((c * a + 127) * 257) >> 16;
}

/// The grey value of a pixel as the grey derivatives measure it: its luminance
/// premultiplied by its alpha.
inline int dDerivGreyValue(uint32_t px) {
    const int a = px >> 24, r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    return dPremultiplied((dColTabYR[r] + dColTabYG[g] + dColTabYB[b] + 8192) >> 14, a);
}
