/*
 * Measures distances from a centre in integers; the squared distance, built on limited offsets,
 * feeds both the table root and the corner maximum, so a change to that limit reaches all three.
 */
#include "effects/radial_distance.h"

#include <algorithm>

#include "core/model/lookup_tables.h"

namespace {

int64_t limited_offset(int64_t from, int64_t to) {
    constexpr int64_t kFar = int64_t(1) << 30;
    return std::clamp(to - from, -kFar, kFar);
}

} // namespace

int64_t dSquaredDistance(int64_t x, int64_t y, const dPoint& centre) {
    const int64_t dx = limited_offset(centre.x, x), dy = limited_offset(centre.y, y);
    return dx * dx + dy * dy;
}

int64_t dRadialDistance(int64_t x, int64_t y, const dPoint& centre) {
    uint64_t s = uint64_t(dSquaredDistance(x, y, centre));
    int k = 0;
    // The index ends at 65536 or below. For 1,000,000 two shifts leave 62,500, whose root 250
    // shifted left by 2 gives 1000.
    while (s > 65536) {
        s >>= 2;
        ++k;
    }
    return int64_t(dSqrtTable[s]) << k;
}

int64_t dFarthestCornerSquared(const dPoint& centre, int32_t width, int32_t height) {
    return std::max({dSquaredDistance(0, 0, centre), dSquaredDistance(width - 1, 0, centre),
                     dSquaredDistance(width - 1, height - 1, centre),
                     dSquaredDistance(0, height - 1, centre)});
}

void dSplitTowardsCentre(int64_t size, int x, int y, const dPoint& centre, int64_t& back,
                         int64_t& front) {
    back = front = (size - 1) >> 1;
    // An odd size is complete here: 5 gives 2 + 2 plus the pixel. With 4 each side has 1 and one
    // sample is left to place.
    if (size % 2 != 0) return;
    if ((y < centre.y && x < centre.x) || (y >= centre.y && x >= centre.x))
        ++front;
    else
        ++back;
}
