#pragma once
// Cross-light (star filter): straight rays in 4, 6 or 8 directions drawn from bright points
// of an image, fading from a ray colour into the picture. Every call is deterministic (its
// random choices replay the shared generator from seed 0) and keeps its state to itself, so
// calls on several threads do not disturb each other.

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the cross-light effects.
constexpr int dCrossLightProgressId = 13302;

/// Rays from every pixel whose luma lies between lowPercent and highPercent of 255. Each
/// point draws, by chance in thousandths, full rays of rayLength (fixedPermille), rays whose
/// length follows the point's brightness band times lengthUnit (bandPermille), or a single
/// dot, white or tinted (dotPermille). The first ray pair points at startAngle degrees;
/// rayCount is 4, 6 or 8, or 0 for a random count per point. The ray colour, tinted towards
/// white by whitenPercent, is colour (colourMode other than 1-3), the point's own (1), a
/// random rainbow colour (2) or a rainbow cycle along the rays over cycleSteps steps per
/// colour (3); the r, g and b of colour are left as the last colour used. engine 1 draws
/// with longer bands and a streak along the first ray direction. Points inside large bright
/// areas draw no rays. Returns a new image owned by the caller, or null for a missing
/// source, a lack of memory, a cancel, or (with -1100 recorded in the source) a rayCount
/// other than 0, 4, 6 or 8.
dDirectImage* dCrossImage(dDirectImage* src, int rayLength, ARGB& colour, int lowPercent,
                          int highPercent, int whitenPercent, int lengthUnit, int fixedPermille,
                          int bandPermille, int dotPermille, float startAngle, int rayCount,
                          int colourMode, int engine, int cycleSteps);

/// dCrossImage with engine 1.
dDirectImage* dSlidingCrossImage(dDirectImage* src, int rayLength, ARGB& colour, int lowPercent,
                                 int highPercent, int whitenPercent, int lengthUnit,
                                 int fixedPermille, int bandPermille, int dotPermille,
                                 float startAngle, int rayCount, int colourMode, int cycleSteps);

/// One star at point, in the colour of the source pixel there: full rays of rayLength, or
/// with engine 1 brightness-band rays and the streak. Null as dCrossImage, and also (with
/// -1100 recorded) for a point outside the image.
dDirectImage* dSingleCrossImage(dDirectImage* src, dPoint point, int rayLength, ARGB& colour,
                                int lowPercent, int highPercent, int whitenPercent,
                                float startAngle, int rayCount, int colourMode, int engine,
                                int cycleSteps);

QUOR_API_END
