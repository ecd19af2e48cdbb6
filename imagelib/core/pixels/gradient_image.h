#pragma once
// Two-colour gradients over a whole direct image: along a line, around a point, around a
// rectangle's centre, or outward from a rectangle to the image border. Each either replaces
// the pixels with the gradient's colours or fades their alpha or colour by it.

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the gradients.
constexpr int dGradientProgressId = 13901;

/// What a gradient does with its position t (0 .. 255) at a pixel.
enum dGradientMode : int {
    dGradientFadeAlphaOut = 3, ///< alpha x (255 - t) / 255, colour kept
    dGradientFadeAlphaIn = 4,  ///< alpha x t / 255
    dGradientDarkenOut = 5,    ///< red, green, blue x (255 - t) / 255, alpha kept
    dGradientDarkenIn = 6,     ///< red, green, blue x t / 255
    // Any other value: the pixel becomes the colour at t, c1 at 0 to c2 at 255.
};

/// Gradient kinds of dCreateColor2Image.
enum dGradientKind : int {
    dGradientLine = 0,
    dGradientCircle = 1,
    dGradientSquare = 2,
    dGradientFrame = 3
};

/// c1 on the perpendicular through p1, c2 on the one through p2. When p1 = p2 the line has
/// no direction and every pixel takes t = 0.
int dCreateColor2GradLine(dDirectImage* image, const dPoint& p1, const ARGB& c1, const dPoint& p2,
                          const ARGB& c2, int mode);

/// t grows with the squared distance from p1 and reaches 255 at the distance of p2. When
/// p1 = p2, p1 takes t = 0 and every other pixel 255.
int dCreateColor2GradCircle(dDirectImage* image, const dPoint& p1, const ARGB& c1, const dPoint& p2,
                            const ARGB& c2, int mode);

/// A rounded-square falloff from the centre of the rectangle p1 .. p2 (t = 0) to its border
/// and beyond (255). A rectangle without width or height gives 0 at its centre and 255
/// everywhere else.
int dCreateColor2GradSquare(dDirectImage* image, const dPoint& p1, const ARGB& c1, const dPoint& p2,
                            const ARGB& c2, int mode);

/// c1 inside the rectangle p1 .. p2, rising linearly to c2 at the image border on each side.
/// A side where the rectangle touches or passes the border keeps t = 0 up to it.
int dCreateColor2GradFrame(dDirectImage* image, const dPoint& p1, const ARGB& c1, const dPoint& p2,
                           const ARGB& c2, int mode);

/// Every gradient: the image's status is not cleared; progress on its monitor (total
/// height + 1). Returns 0, dErrNoImage (null or empty image) or dErrCancelled (cancelled, in the
/// status). dCreateColor2Image picks the gradient by kind (dGradientKind); any other kind does
/// nothing. It always returns 0: a cancel shows only in the image's status.
int dCreateColor2Image(dDirectImage* image, const dPoint& p1, const ARGB& c1, const dPoint& p2,
                       const ARGB& c2, int kind, int mode);

QUOR_API_END
