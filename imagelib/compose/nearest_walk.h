#pragma once
// The nearest-pixel walk of warp rows that map x to other source rows (a turn, a
// perspective), several rows at once. Each pixel's position is its row's start plus the
// warp's step added once per pixel, in single precision; the pixel is the source pixel
// nearest to (x / z, y / z). Along a row every sum waits for the one before it, so one row
// runs no faster than the latency of an addition per pixel; the rows do not wait for each
// other, so the vector form walks eight of them side by side, one per lane, with the very
// float operations of the one-row loop: the pixels are the same.

#include <cstdint>

#include "compose/matrix3.h"

/// One row of a walk: `count` pixels into out, the first at the position `at`.
struct dWalkRow {
    uint32_t* out;
    dVector3 at;
    long count;
};

/// The source of a walk: pixel (i, j) is base[j * stride + i] for i < width and j < height,
/// every such offset below 2^31.
struct dWalkSource {
    const uint32_t* base;
    int32_t stride;
    int32_t width, height;
};

/// The rows dWalkNearestRows takes at once.
inline constexpr int dWalkLanes = 8;

/// Whether dWalkNearestRows runs on this processor.
bool dHaveVectorWalk();

/// Walks rows[0 .. n - 1] (n <= dWalkLanes) by step: a pixel whose rounded position
/// (halves up, as dNearestIndex) lies inside the source takes that source pixel, any other
/// the background. Only call when dHaveVectorWalk().
void dWalkNearestRows(const dWalkRow* rows, int n, const dVector3& step, const dWalkSource& source,
                      uint32_t background);
