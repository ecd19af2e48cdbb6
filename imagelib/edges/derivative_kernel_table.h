#pragma once
// The kernel table of a derivative object: the signatures of the 3 x 3 derivative kernels
// and the eight entries a dDerivative holds, and the one kernel the library exports by name.

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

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

/// The eight-neighbour Laplacian of the grey values at p, neighbours clamped to the image.
void dLaplacian8GreySafe(long& out, const dDirectImage* image, const dPoint& p);

QUOR_API_END
