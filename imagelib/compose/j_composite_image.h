#pragma once
// dJCompositeImage: the general layering operation. Alpha compositing "over" with straight
// colour: the destination alpha accumulates A' = A + (255 - A) k / 255 and each colour
// channel moves from the destination toward the mode's blend by k / A'. Every repaint of the
// composer's canvas runs it once per object and dirty rectangle.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Blend modes of dJCompositeImage (0 to 13).
enum dJCompositeMode : int {
    dJAlphaOnly = 0,
    dJNormal = 1,
    dJMultiply = 2,
    dJLighten = 3,
    dJDarken = 4,
    dJDissolve = 5,
    dJDifference = 6,
    dJScreen = 7,
    dJOverlay = 8,
    dJReplace = 9,
    dJColor = 10,
    dJLuminosity = 11,
    dJSoftLight = 12,
    dJHardLight = 13,
};

/// Which destination pixels take part: any other value means every pixel.
enum dJCompositeSubType : int {
    dJSkipTransparent = 1,   ///< transparent destination pixels are left alone
    dJCopyOnTransparent = 2, ///< transparent destination pixels take the source pixel
};

/// Lays the block (x, y, w, h) of dst over from src at (sx, sy). The weight is
/// k = alpha of src_alpha (src when null) x opacity / 255; the destination's alpha is read
/// from and accumulated into dst_alpha (dst when null). Either alpha image may be the image
/// it stands beside. Returns 0, dErrNoSource (missing image), dErrBadSize (empty clip, an image
/// without pixels, an alpha image smaller than its image), -1 (mode outside 0 to 13, no pixel
/// touched) or dErrCancelled (cancelled, finished rows stay); failures are recorded in src and
/// src_alpha.
int dJCompositeImage(dDirectImage* dst, dDirectImage* dst_alpha, int x, int y, int32_t w, int32_t h,
                     const dDirectImage* src, const dDirectImage* src_alpha, int sx, int sy,
                     unsigned char opacity, int mode, int sub_type);

/// The same with the block as a rectangle and the source position as a point.
int dJCompositeImage(dDirectImage* dst, dDirectImage* dst_alpha, const dRectangle& r,
                     const dDirectImage* src, const dDirectImage* src_alpha, dPoint origin,
                     unsigned char opacity, int mode, int sub_type);

QUOR_API_END
