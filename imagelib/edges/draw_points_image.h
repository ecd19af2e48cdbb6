#pragma once
// Plotting a list of points in one colour.

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the plot.
constexpr int dDrawPointsProgressId = 0;

/// Sets each of the count points that lies inside image to colour, with progress by
/// point. Returns 0, -1110 for a missing image or one without pixels, -3000 when
/// cancelled.
int dDrawPointsImage(dDirectImage* image, const dPoint* points, int count, const ARGB& colour);

QUOR_API_END
