#pragma once
// The four-corner warp: maps an image so that four source points land on four destination
// points, by the perspective transform the two quadrilaterals define. Destination pixels
// outside the destination quadrilateral, or whose source position falls outside the source,
// show the background.

#include "compose/interpolation.h"
#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the warps.
constexpr int dTrans424ProgressId = 14006;

/// The destination frame of a warp: the bounding box of the four points. dErrInvalidArg for a null
/// rectangle or point array.
int dGetTrans424ImageSize(dRectangle* rect, const dPoint dst[4]);

/// The rows turned and perspective warps walk side by side.
inline constexpr int dTrans424RowGroup = 8;

/// Warps src into dst, which must have the size of the destination frame (else dErrBadSize).
/// Destination pixel (i, j) stands for the point (frame x + i, frame y + j). Types: 0 nearest,
/// 1 bilinear, 2 Keys cubic, 3 Mitchell cubic; other values work as nearest.
int dTrans424Image(dDirectImage* dst, const dDirectImage* src, const dPoint dst_points[4],
                   const dPoint src_points[4], const ARGB& background, dInterType type);
/// Rows first_row .. first_row + count - 1 of the warp dTrans424Image makes into the first
/// count rows of `rows`, an image of the destination frame's width: the very pixels of those
/// rows of the whole warp, so that a large warp can be made a band at a time in one buffer.
/// dErrBadSize for a band not inside the frame or taller than `rows`. Bands of a multiple of
/// dTrans424RowGroup rows are the fastest. The outcome is recorded in `rows` and the progress
/// reported to its monitor; src is only read (a null src or `rows` is dErrNoImage, recorded
/// nowhere), so bands of one source may be made on several threads at once.
int dTrans424Rows(dDirectImage* rows, int32_t first_row, int32_t count, const dDirectImage* src,
                  const dPoint dst_points[4], const dPoint src_points[4], const ARGB& background,
                  dInterType type);
/// A new image of the destination frame's size holding the warp; null on failure with the
/// code in src's status.
dDirectImage* dTrans424Image(const dDirectImage* src, const dPoint dst_points[4],
                             const dPoint src_points[4], const ARGB& background, dInterType type);

/// The palette warp always takes the nearest pixel; the background pixel is
/// (background_alpha << 8) | background_index.
int dTrans424Image(dPseudoImage* dst, const dPseudoImage* src, const dPoint dst_points[4],
                   const dPoint src_points[4], unsigned char background_index,
                   unsigned char background_alpha);
dPseudoImage* dTrans424Image(const dPseudoImage* src, const dPoint dst_points[4],
                             const dPoint src_points[4], unsigned char background_index,
                             unsigned char background_alpha);

/// Holds every warp to the general per-pixel path with plain arithmetic, the reference of the
/// faster paths (tests and benchmarks compare both); false restores the faster paths.
void dForceGeneralWarp(bool general);

QUOR_API_END
