#pragma once
// Scaling and free rotation of whole images through the four-corner warp: the source's
// corner pixels are scaled or turned, and the image is warped onto them. The result is the
// bounding box of the moved corners.

#include "compose/interpolation.h"
#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Scales src by (sx, sy) into dst, which must have the frame's size; the background is
/// opaque black. A missing image is -1 and touches no status.
int dScaleImage(dDirectImage* dst, const dDirectImage* src, float sx, float sy, dInterType type);
dDirectImage* dScaleImage(const dDirectImage* src, float sx, float sy, dInterType type);
/// Palette forms: nearest pixel, background index 0 with alpha 0.
int dScaleImage(dPseudoImage* dst, const dPseudoImage* src, float sx, float sy);
dPseudoImage* dScaleImage(const dPseudoImage* src, float sx, float sy);

/// Turns src by degrees about centre (clockwise on screen for a positive angle) into dst,
/// which must have the frame's size. A missing image is -1 and touches no status.
int dRotateImage(dDirectImage* dst, const dDirectImage* src, const dPoint& centre, float degrees,
                 const ARGB& background, dInterType type);
dDirectImage* dRotateImage(const dDirectImage* src, const dPoint& centre, float degrees,
                           const ARGB& background, dInterType type);
int dRotateImage(dPseudoImage* dst, const dPseudoImage* src, const dPoint& centre, float degrees,
                 unsigned char background_index, unsigned char background_alpha);
dPseudoImage* dRotateImage(const dPseudoImage* src, const dPoint& centre, float degrees,
                           unsigned char background_index, unsigned char background_alpha);

QUOR_API_END
