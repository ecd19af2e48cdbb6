#pragma once
// Whole-image derivatives: the eight-neighbour Laplacian (grey or per colour channel) and
// the central-difference gradient magnitude, each pixel measured with its neighbours
// clamped to the image.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of both operations.
constexpr int dDerivativeImageProgressId = 0;

/// Writes the Laplacian of src into dst, which must have src's size (else -1110): with
/// colour 0 the grey Laplacian in R, G and B, otherwise each channel's own, each clamped to
/// 0..255; the alpha is src's. Returns 0, -1110, -1100 or -1000 when the derivative cannot
/// be made, -3000 when cancelled.
int dLaplacianImage(dDirectImage* dst, const dDirectImage* src, int colour);
/// A new image holding src's Laplacian; null on failure with the code in src's status.
dDirectImage* dLaplacianImage(const dDirectImage* src, int colour);

/// Writes the grey gradient magnitude of src into dst (the nearest integer to m / sqrt 2
/// for a central-difference gradient of length m, in R, G and B; src's alpha).
int dGradientMagnitudeImage(dDirectImage* dst, const dDirectImage* src);
/// A new image holding src's gradient magnitude; null on failure.
dDirectImage* dGradientMagnitudeImage(const dDirectImage* src);

QUOR_API_END
