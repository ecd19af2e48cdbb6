#pragma once
// One-colour overlays that fade in over the image: a frame that grows stronger towards the
// image border, and a graduated filter that is strongest at a top corner and fades out at a
// line through two points. Both draw the overlay into a scratch image and composite it over
// a copy of the source, reporting both steps as one operation of total 512.

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress ids of the overlays.
constexpr int dFrameProgressId = 13303;
constexpr int dHalfNDProgressId = 13304;

/// The frame: transparent inside the rectangle from (width, height) to (image width -
/// width - 1, image height - height - 1), rising to colour at the image border, laid over
/// the image at opacity. Returns 0, -1110 (missing image, sizes differ), -1100 (an image
/// narrower than 2 x width + 1 or lower than 2 x height + 1), -1000, -3000 (cancelled) or
/// the code of a failed step, all but a missing source recorded in the source's status.
int dFrameImage(dDirectImage* dst, const dDirectImage* src, long width, long height,
                const ARGB& colour, unsigned char opacity);
/// The creating form: null on failure (an empty source records -1110).
dDirectImage* dFrameImage(const dDirectImage* src, long width, long height, const ARGB& colour,
                          unsigned char opacity);

/// The graduated filter: colour at full strength from the top of the image, fading to
/// transparent at the line through p1 and p2 (measured along the perpendicular through the
/// top corner on the line's rising side) and beyond, laid over the image at opacity. A filter
/// with nothing to fade over copies the image. Returns 0, -1110, -1100 (p1 and p2 in one
/// column), -1000, -3000 or the code of a failed step, as dFrameImage.
int dHalfNDImage(dDirectImage* dst, const dDirectImage* src, const dPoint& p1, const dPoint& p2,
                 const ARGB& colour, unsigned char opacity);
/// The creating form: null on failure (an empty source records -1110).
dDirectImage* dHalfNDImage(const dDirectImage* src, const dPoint& p1, const dPoint& p2,
                           const ARGB& colour, unsigned char opacity);

QUOR_API_END
