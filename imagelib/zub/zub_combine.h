#pragma once
// Two-image commands of the effects library libzub. Each in-place form writes dst (of the
// sources' size; it may be either source) and returns 0 or a code recorded in both
// sources (see dZUBRunEffect2); each creating form returns a new image owned by the
// caller, or null with the code in the sources' status. Colour channels combine per
// byte and alpha comes from the first source. The sources are only read, as zub_filters.h
// says: each is turned into a copy of the call's own (one image given as both, once).

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Saturating sum.
int dZUBAddImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2);
dDirectImage* dZUBAddImage(const dDirectImage* src1, const dDirectImage* src2);
/// Bitwise and.
int dZUBAndImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2);
dDirectImage* dZUBAndImage(const dDirectImage* src1, const dDirectImage* src2);
/// The larger byte.
int dZUBMaxImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2);
dDirectImage* dZUBMaxImage(const dDirectImage* src1, const dDirectImage* src2);
/// The smaller byte.
int dZUBMinImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2);
dDirectImage* dZUBMinImage(const dDirectImage* src1, const dDirectImage* src2);
/// Product over 255, rounded.
int dZUBMulImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2);
dDirectImage* dZUBMulImage(const dDirectImage* src1, const dDirectImage* src2);
/// Bitwise or.
int dZUBOrImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2);
dDirectImage* dZUBOrImage(const dDirectImage* src1, const dDirectImage* src2);
/// First minus second, down to 0.
int dZUBSubImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2);
dDirectImage* dZUBSubImage(const dDirectImage* src1, const dDirectImage* src2);
/// Bitwise exclusive or.
int dZUBXorImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2);
dDirectImage* dZUBXorImage(const dDirectImage* src1, const dDirectImage* src2);

/// A wipe from src1 to src2 (all four channels mixed). kind: 0 a straight front moving
/// along angle (degrees counter-clockwise from the right), 1 an iris and 2 a box growing
/// from (centre_x, centre_y) (-1 to 1 across the image, y up), both stretched by
/// stretch_x and stretch_y, 3 an iris in every cell of cells pixels. position 0 shows src1
/// and 1 src2; softness (0 to 1) widens the front into a blend; a border of border_width
/// pixels in colour follows the front.
int dZUBWipeImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2, int kind,
                  float position, float softness, float centre_x, float centre_y, float angle,
                  float stretch_x, float stretch_y, const dSize& cells, float border_width,
                  const ARGB& colour);
dDirectImage* dZUBWipeImage(const dDirectImage* src1, const dDirectImage* src2, int kind,
                            float position, float softness, float centre_x, float centre_y,
                            float angle, float stretch_x, float stretch_y, const dSize& cells,
                            float border_width, const ARGB& colour);

QUOR_API_END
