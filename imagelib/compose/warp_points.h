#pragma once
// Point sets of the four-corner warp: scaled and turned corners, and the test whether four
// points form a proper quadrilateral.

#include "core/api/quor_api.h"
#include "core/model/geometry.h"

QUOR_API_BEGIN

/// Each point scaled: (trunc(sx x), trunc(sy y)). Returns 0.
int dScale4Points(dPoint out[4], const dPoint in[4], float sx, float sy);

/// Each point turned by degrees about centre (clockwise on screen for a positive angle, rows
/// top first), truncated to whole pixels. Returns 0.
int dRotate4Points(dPoint out[4], const dPoint in[4], const dPoint& centre, float degrees);

/// 1 when the points, in order, form a convex quadrilateral (its diagonals cross), else 0.
int dIsQuadrangle(const dPoint points[4]);

QUOR_API_END
