#pragma once
// The normal-mode "over" step shared by the layering composite and the background blend:
// one pixel in scalar code, and vector row kernels that give the same bytes.

#include <cstdint>

#include "compose/div255.h"

/// Lays source pixel s with weight k (strictly between 0 and 255) over destination pixel d
/// whose alpha is a, in straight colour: A' = a + (255 - a) k / 255 and each channel
/// d + trunc((s - d) k / A'). Returns the colour with A' in the alpha byte. Mmx selects the
/// packed rounding of A'; the channel step is the same in both arithmetics, as it never
/// leaves the range between d and s.
template <bool Mmx> inline uint32_t dOverPixel(uint32_t d, int a, uint32_t s, int k) {
    const int product = (255 - a) * k;
    const int new_alpha = a + int(Mmx ? div255_mmx(product) : div255(product));
    uint32_t out = uint32_t(new_alpha) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int dc = int((d >> shift) & 0xFF), sc = int((s >> shift) & 0xFF);
        out |= uint32_t(dc + dDivideByAlpha((sc - dc) * k, new_alpha)) << shift;
    }
    return out;
}

/// Whether the vector row kernels below run on this processor.
bool dHaveVectorOver();

/// Normal-mode layering of a row whose destination and source are their own alpha images,
/// with the weight div255(alpha x opacity) (or div255_mmx with mmx) and the sub-type rule of
/// transparent destination pixels. Processes a leading multiple of 8 pixels and returns how
/// many; the caller finishes the row in scalar code. Only call when dHaveVectorOver().
int32_t dOverRowVector(uint32_t* dst, const uint32_t* src, int32_t count, int opacity, int sub_type,
                       bool mmx);

/// Flattens a row of pixels over the background colour (0xAARRGGBB) with weight alpha x
/// opacity: weight 0 gives the background, 255 keeps the pixel, anything between the over
/// step with the background as destination. Same contract as dOverRowVector.
int32_t dBlendBackgroundRowVector(uint32_t* pixels, int32_t count, uint32_t background, int opacity,
                                  bool mmx);
