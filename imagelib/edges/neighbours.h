#pragma once
// The eight neighbours of a pixel by direction code, clockwise from up (y grows downward).
// Even codes are the axial neighbours, odd ones the diagonal; code k + 4 is opposite k.

#include "core/model/geometry.h"

inline constexpr int dNeighbourDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr int dNeighbourDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

/// p moved one step in direction code i.
inline dPoint dNeighbour(const dPoint& p, int i) {
    return dPoint(p.x + dNeighbourDx[i], p.y + dNeighbourDy[i]);
}
