#include "animator/utils/size_fitting.h"

#include <cstdint>

namespace {

/// Where an item of `size` sits in `area` for a column or row 0, 1 or 2.
int32_t grid_offset(int size, int area, int cell) {
    if (cell == 0) return 0;
    return cell == 1 ? (area - size) / 2 : area - size;
}

} // namespace

dSize FitSize(int width, int height, int max_width, int max_height, bool always) {
    if (!always && width <= max_width && height <= max_height) return {width, height};
    // A size without area cannot be scaled; the box is taken as it is.
    if (width <= 0 || height <= 0 || max_height <= 0) return {width, height};
    if (double(width) / double(height) > double(max_width) / double(max_height))
        return {max_width, int32_t(int64_t(height) * max_width / width)};
    return {int32_t(int64_t(width) * max_height / height), max_height};
}

dPoint PlacementOffset(int width, int height, int area_width, int area_height, int placement) {
    if (placement < 0 || placement > 8) return {0, 0};
    return {grid_offset(width, area_width, placement % 3),
            grid_offset(height, area_height, placement / 3)};
}
