#pragma once
// The colour-tolerant flood fill: from a seed it spreads over the 8-connected source pixels
// whose colour lies near a reference colour and paints those pixels of a destination,
// usually a transparent mask that the caller composites. Red-eye repair is the same fill
// limited to pixels whose red exceeds both green and blue.
//
// Every function returns 0, records no status and reports no progress. A missing image,
// images of different sizes, a seed outside the image or a missing list paints nothing.
// A pixel matches a reference when each of its alpha, red, green and blue lies within
// tolerance of the reference's; with skipTransparent nonzero pixels of alpha 0 never match.
// The seed itself is painted only when the fill reaches it again from a painted neighbour.

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// The fill from seed with the source pixel at the seed as the reference.
int dCreatePaintOutImage(dDirectImage* src, dDirectImage* dst, const dPoint& seed,
                         const ARGB& colour, int tolerance, int skipTransparent);

/// The fill from seed over pixels that match any of count references.
int dCreatePaintOutImage(dDirectImage* src, dDirectImage* dst, const dPoint& seed, int count,
                         const ARGB* references, const ARGB& colour, int tolerance,
                         int skipTransparent);

/// One fill per seed in order, each with the source pixel at its seed as the reference; a
/// pixel examined by an earlier seed's fill is not examined again.
int dCreatePaintOutImage(dDirectImage* src, dDirectImage* dst, int count, const dPoint* seeds,
                         const ARGB& colour, int tolerance, int skipTransparent);

/// The fill from seed over red-dominant pixels near the source pixel at the seed.
int dCreateRedEyesImage(dDirectImage* src, dDirectImage* dst, const dPoint& seed,
                        const ARGB& colour, int tolerance, int skipTransparent);

QUOR_API_END
