#pragma once
// The 3 x 3 derivative kernels of the edge tools: four first-order operators (backward
// difference, central difference, Prewitt, Sobel) and three Laplacians, each over grey,
// RGB or YUV pixel values, each in a fast form for interior points and a safe form that
// clamps its neighbours to the image.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "core/model/image.h"
#include "core/pixels/color_space.h"

QUOR_API_BEGIN

/// Channel modes of the derivatives.
enum dDerivChannel : int {
    dDerivGrey = 0, ///< one channel: luminance
    dDerivRGB = 1,  ///< three channels: R, G, B
    dDerivYUV = 2,  ///< three channels: Y, U, V
};

using dD1Kernel = void (*)(dPoint& out, const dDirectImage* image, const dPoint& p);
using dD2Kernel = void (*)(long& out, const dDirectImage* image, const dPoint& p);
using dD1Kernel3 = void (*)(dPoint& first, dPoint& second, dPoint& third, const dDirectImage* image,
                            const dPoint& p);
using dD2Kernel3 = void (*)(long& first, long& second, long& third, const dDirectImage* image,
                            const dPoint& p);

/// The kernels of one derivative object; entries of the other channel count stay empty.
struct dDerivKernels {
    dD1Kernel d1_fast = nullptr;
    dD1Kernel d1_safe = nullptr;
    dD2Kernel d2_fast = nullptr;
    dD2Kernel d2_safe = nullptr;
    dD1Kernel3 d1_fast3 = nullptr;
    dD1Kernel3 d1_safe3 = nullptr;
    dD2Kernel3 d2_fast3 = nullptr;
    dD2Kernel3 d2_safe3 = nullptr;
};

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

/// The eight-neighbour Laplacian of the grey values at p, neighbours clamped to the image.
void dLaplacian8GreySafe(long& out, const dDirectImage* image, const dPoint& p);

QUOR_API_END
