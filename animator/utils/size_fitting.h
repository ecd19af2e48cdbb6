#pragma once
// Fitting a size into a box and placing it in an area by a 3 × 3 grid.

#include "core/model/geometry.h"

/// The size scaled, keeping its aspect, until it touches the box (integer arithmetic,
/// truncated); unchanged when it already fits and `always` is false. With `always` small
/// sizes grow too. A size with a side of 0 or less is returned unchanged.
dSize FitSize(int width, int height, int max_width, int max_height, bool always);

/// The offset of an item inside an area for a placement 0..8 of the grid in reading order
/// (0 top left, 4 centre, 8 bottom right): left, centre ((area - item) / 2, truncated) or
/// right column, top, middle or bottom row. An item larger than the area gets a negative
/// offset; a placement outside 0..8 gives (0, 0).
dPoint PlacementOffset(int width, int height, int area_width, int area_height, int placement);
