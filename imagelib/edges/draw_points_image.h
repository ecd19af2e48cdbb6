#pragma once
// Plotting a list of points in one colour.

#include "core/color_values.h"
#include "core/geometry.h"
#include "core/image.h"

/// Progress id of the plot.
constexpr int dDrawPointsProgressId = 0;

/// Sets each of the count points that lies inside image to colour, with progress by
/// point. Returns 0, -1110 for a missing image or one without pixels, -3000 when
/// cancelled.
int dDrawPointsImage(dDirectImage* image, const dPoint* points, int count, const ARGB& colour);
