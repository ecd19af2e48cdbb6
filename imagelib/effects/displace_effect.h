#pragma once
// Random displacement: single pixels scattered (a diffuse effect), or the image cut into
// tiles that are each shifted by a random amount over a background colour. The generator is
// reseeded from the clock on every call.

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress ids of the displacements.
constexpr int dDisplaceProgressId = 13201;
constexpr int dDisplaceTileProgressId = 13202;

/// Writes into dst (src's size) every pixel taken from a random place up to amount (above 0)
/// rows and columns away, clamped to the image. Returns 0, dErrNoImage (missing image or sizes
/// differ), dErrInvalidArg (amount not above 0) or dErrCancelled (cancelled); the code is also left
/// in src's status.
int dDisplaceImage(dDirectImage* dst, const dDirectImage* src, int amount);
/// A new image holding src scattered; null on failure with the code in src's status.
dDirectImage* dDisplaceImage(const dDirectImage* src, int amount);

/// Fills dst (src's size) with background and copies every tileWidth x tileHeight tile of src
/// onto it shifted by up to amount (not negative) rows and columns; later tiles cover earlier
/// ones. Returns 0, dErrNoImage, dErrInvalidArg (a tile side below 1 or a negative amount) or
/// dErrCancelled.
int dDisplaceTileImage(dDirectImage* dst, const dDirectImage* src, long tileWidth, long tileHeight,
                       const ARGB& background, int amount);
dDirectImage* dDisplaceTileImage(const dDirectImage* src, long tileWidth, long tileHeight,
                                 const ARGB& background, int amount);

QUOR_API_END
