#pragma once
// Oil paint: every pixel becomes the pixel of its round neighbourhood whose luma is the
// most frequent there.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the oil paint.
constexpr int dOilPaintProgressId = 13101;

/// The neighbourhood of (x, y) holds the pixels within radius (dx² + dy² <= radius²),
/// positions clamped to the image; visited row by row, the first pixel whose luma count
/// passes every earlier count wins and is copied whole. Returns 0, -1110 (missing image,
/// sizes differ), -1100 (radius below 1), -1000 or -3000 (cancelled), all but a missing
/// source recorded in the source's status.
int dOilPaintImage(dDirectImage* dst, const dDirectImage* src, int radius);
/// The creating form on a copy of the source: null on failure (an empty source records
/// -1110).
dDirectImage* dOilPaintImage(const dDirectImage* src, int radius);

QUOR_API_END
