#pragma once
// The zero crossings of the grey eight-neighbour Laplacian, painted white on black.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the zero-crossing image.
constexpr int dZeroCrossingProgressId = 0;

/// Writes into dst (src's size, else -1110) white where src's Laplacian changes from
/// negative to positive across a pixel and black elsewhere, with src's alpha. Returns 0,
/// -1110 or -3000 when cancelled.
int dLaplacianZeroCrossingImage(dDirectImage* dst, const dDirectImage* src);
/// A new image of src's zero crossings; null on failure with the code in src's status.
dDirectImage* dLaplacianZeroCrossingImage(const dDirectImage* src);

QUOR_API_END
