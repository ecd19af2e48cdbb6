#pragma once
// Soft shadows: a shadow image made from an image's alpha in one colour, and a shadow of one
// image dropped onto another with the image put over it.

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the shadow image.
constexpr int dCreateShadowProgressId = 13903;

/// Writes into dst the shadow of src: the colour's red, green and blue with, for blur < 1,
/// src's alpha (dst must have src's size), or for blur >= 1 the mean of src's alpha over a
/// blur x blur box (dst must be at least src's size, src centred in it; places outside src
/// count 0). rect receives where src's footprint lies in dst. Returns 0, dErrNoImage (missing image
/// or a destination of the wrong size) or dErrCancelled (cancelled); the code is also left in src's
/// status.
int dCreateShadowImage(dDirectImage* dst, const dDirectImage* src, const ARGB& colour, int blur,
                       dRectangle& rect);
/// A new shadow image of src's size grown by blur on every side (for blur > 0); null on
/// failure with the code in src's status (dErrNoMemory when the grown size cannot be had).
dDirectImage* dCreateShadowImage(const dDirectImage* src, const ARGB& colour, int blur,
                                 dRectangle& rect);

/// Writes into dst (background's size) the background with object's shadow laid at position +
/// offset with opacity (taken as one byte) and object laid over it at position. Returns 0,
/// dErrNoImage (missing image or sizes differ), -1 (no shadow image could be made) or the
/// compositor's code; the code is left in both background's and object's status.
int dShadowImage(dDirectImage* dst, const dDirectImage* background, const dDirectImage* object,
                 const dPoint& position, const ARGB& colour, int opacity, const dPoint& offset,
                 int blur);
/// A new image of background's size holding the result; null on failure.
dDirectImage* dShadowImage(const dDirectImage* background, const dDirectImage* object,
                           const dPoint& position, const ARGB& colour, int opacity,
                           const dPoint& offset, int blur);

QUOR_API_END
