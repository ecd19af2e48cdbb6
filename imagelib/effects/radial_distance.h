#pragma once
// Distances from a centre point in integer arithmetic, as the radial effects (zoom blur,
// centre focus) measure them. Each offset from the centre is limited to 2^30 pixels either
// way so that squares add up without overflow; a centre that far off sees the whole image
// at about one distance anyway.

#include <cstdint>

#include "core/model/geometry.h"

/// The squared distance of (x, y) from centre.
int64_t dSquaredDistance(int64_t x, int64_t y, const dPoint& centre);

/// The distance of (x, y) from centre through the rounded square-root table: the squared
/// distance is shifted right by 2 until it fits the table, and the root shifted back by half
/// as many bits.
int64_t dRadialDistance(int64_t x, int64_t y, const dPoint& centre);

/// The largest squared distance from centre to a corner of a width x height image.
int64_t dFarthestCornerSquared(const dPoint& centre, int32_t width, int32_t height);

/// The zoom blur's split of a span of size samples: (size - 1) / 2 on each side of the
/// pixel, and an even size's extra sample on the front when the pixel lies up-left or
/// down-right of the centre (counting the centre's row and column as down and right), else
/// on the back.
void dSplitTowardsCentre(int64_t size, int x, int y, const dPoint& centre, int64_t& back,
                         int64_t& front);
