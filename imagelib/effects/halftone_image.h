#pragma once
// Halftone: a true-colour image turned into a black-and-white palette image by comparing
// each pixel's luma with a tiled threshold pattern.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// The destination gets the pattern's two-colour colormap (256 entries with the system
/// colours when wsc is nonzero, black and white then at 10 and 11) and, per pixel, the
/// light index where the luma is above the pattern's threshold, else the dark one, with the
/// source's alpha. Patterns below 0 mean 0 and above 5 mean 5. Returns 0, -1110 (missing
/// image, sizes differ), -1000, -3000 (cancelled) or a colormap's code, all but a missing
/// source recorded in the source's status.
int dHalftoneImage(dPseudoImage* dst, const dDirectImage* src, int pattern, int wsc);
/// The creating form: null on failure (an empty source records -1110).
dPseudoImage* dHalftoneImage(const dDirectImage* src, int pattern, int wsc);

QUOR_API_END
