/*
 * Scales and rotates images by moving their four corner pixels and handing the old and new corners
 * to dTrans424Image, which does the resampling. Each public function checks for null, builds the
 * two corner sets and passes the moved set before the original one; swapping them would ask for
 * the opposite warp. Forms with a dst return the warp's code, the others return its new image.
 */
#include "compose/scale_rotate_image.h"

#include <array>

#include "compose/warp_image.h"
#include "compose/warp_points.h"

namespace {

using Quad = std::array<dPoint, 4>;

// The corner pixels clockwise from the top left.
Quad corners(const dBaseImage* image) {
    // Corners are pixel positions, so the far one lies at size minus 1. A 101 x 51 image spans 100
    // by 50 between corners, and doubling it makes that span 200 by 100, not 202 by 102.
    const int32_t r = image->width() - 1, b = image->height() - 1;
    return {dPoint(0, 0), dPoint(r, 0), dPoint(r, b), dPoint(0, b)};
}

Quad scaled(const Quad& in, float sx, float sy) {
    Quad out;
    dScale4Points(out.data(), in.data(), sx, sy);
    return out;
}

// Point i of the result is point i of the input after the turn. The warp pairs the two sets by
// index, so the order must survive.
Quad turned(const Quad& in, const dPoint& centre, float degrees) {
    Quad out;
    dRotate4Points(out.data(), in.data(), centre, degrees);
    return out;
}

// A palette pixel carries an index and an alpha, so its background needs both values.
constexpr unsigned char kPaletteBackgroundIndex = 0;
constexpr unsigned char kPaletteBackgroundAlpha = 0;

} // namespace

int dScaleImage(dDirectImage* dst, const dDirectImage* src, float sx, float sy, dInterType type) {
    if (!dst || !src) return dErrFailure;
    // The null test has to come first because corners reads src. Declarators are initialised from
    // left to right, so from is complete when scaled uses it.
    const Quad from = corners(src), to = scaled(from, sx, sy);
    return dTrans424Image(dst, src, to.data(), from.data(), ARGB(), type);
}

dDirectImage* dScaleImage(const dDirectImage* src, float sx, float sy, dInterType type) {
    if (!src) return nullptr;
    const Quad from = corners(src), to = scaled(from, sx, sy);
    return dTrans424Image(src, to.data(), from.data(), ARGB(), type);
}

int dScaleImage(dPseudoImage* dst, const dPseudoImage* src, float sx, float sy) {
    if (!dst || !src) return dErrFailure;
    // There is no interpolation type to pass: palette indices are not colours, and a blend of two
    // indices could name an unrelated entry.
    const Quad from = corners(src), to = scaled(from, sx, sy);
    return dTrans424Image(dst, src, to.data(), from.data(), kPaletteBackgroundIndex,
                          kPaletteBackgroundAlpha);
}

dPseudoImage* dScaleImage(const dPseudoImage* src, float sx, float sy) {
    if (!src) return nullptr;
    const Quad from = corners(src), to = scaled(from, sx, sy);
    return dTrans424Image(src, to.data(), from.data(), kPaletteBackgroundIndex,
                          kPaletteBackgroundAlpha);
}

int dRotateImage(dDirectImage* dst, const dDirectImage* src, const dPoint& centre, float degrees,
                 const ARGB& background, dInterType type) {
    if (!dst || !src) return dErrFailure;
    // A quarter turn swaps the spans: corners 100 by 50 apart end up 50 by 100 apart, and a dst
    // must be sized for the turned frame, not for src.
    const Quad from = corners(src), to = turned(from, centre, degrees);
    return dTrans424Image(dst, src, to.data(), from.data(), background, type);
}

dDirectImage* dRotateImage(const dDirectImage* src, const dPoint& centre, float degrees,
                           const ARGB& background, dInterType type) {
    if (!src) return nullptr;
    const Quad from = corners(src), to = turned(from, centre, degrees);
    return dTrans424Image(src, to.data(), from.data(), background, type);
}

int dRotateImage(dPseudoImage* dst, const dPseudoImage* src, const dPoint& centre, float degrees,
                 unsigned char background_index, unsigned char background_alpha) {
    if (!dst || !src) return dErrFailure;
    const Quad from = corners(src), to = turned(from, centre, degrees);
    return dTrans424Image(dst, src, to.data(), from.data(), background_index, background_alpha);
}

dPseudoImage* dRotateImage(const dPseudoImage* src, const dPoint& centre, float degrees,
                           unsigned char background_index, unsigned char background_alpha) {
    if (!src) return nullptr;
    const Quad from = corners(src), to = turned(from, centre, degrees);
    return dTrans424Image(src, to.data(), from.data(), background_index, background_alpha);
}
