#pragma once
// dCompositeImage: lays a block of a source image onto a destination in one of eight colour
// modes, weighted by the source's alpha times an opacity, and optionally combines the same
// weight into a destination-alpha image by a mask operation (the painting brush's path).

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the compositing exports.
constexpr int dCompositeProgressId = 11000;

/// Colour modes of dCompositeImage; any other value changes no colour.
enum dCompositeMode : int {
    dCompositeNormal = 1,
    dCompositeMultiply = 2,
    dCompositeLighten = 3,
    dCompositeDarken = 4,
    dCompositeDissolve = 5,
    dCompositeDifference = 6,
    dCompositeScreen = 7,
    dCompositeCopyColor = 9,
};

/// Mask operations: the new destination-alpha byte from its alpha a and the weight k.
enum dMaskOperation : int {
    dMaskOver = 1,     ///< a + (255 - a) k / 255
    dMaskMultiply = 2, ///< a k / 255
    dMaskPaint = 3,    ///< a + (255 - a) k / 255, packed arithmetic when MMX is enabled
    dMaskErase = 4,    ///< max(0, a - k)
    dMaskMax = 5,      ///< max(a, k)
    dMaskMin = 6,      ///< min(a, k)
    dMaskReplace = 7,  ///< k
};

/// The full form. The block (x, y, w, h) of dst receives src from (sx, sy). The weight of a
/// pixel is the alpha of src_alpha (or of src when null) times opacity. With a dst_alpha
/// image the weight is also combined into its alpha by mask_op, and a non-zero
/// only_where_alpha limits the work to pixels whose dst_alpha alpha is not 0. Either alpha
/// image may be the image it stands beside. Returns 0, dErrNoSource (missing image), dErrBadSize
/// (empty clip, an image without pixels or an alpha image smaller than its image) or dErrCancelled
/// (cancelled); failures are recorded in src and src_alpha.
int dCompositeImage(dDirectImage* dst, dDirectImage* dst_alpha, int x, int y, int32_t w, int32_t h,
                    const dDirectImage* src, const dDirectImage* src_alpha, int sx, int sy,
                    unsigned char opacity, int mode, int mask_op, int only_where_alpha);

/// The full form with the block as a rectangle and the source position as a point.
int dCompositeImage(dDirectImage* dst, dDirectImage* dst_alpha, const dRectangle& r,
                    const dDirectImage* src, const dDirectImage* src_alpha, dPoint origin,
                    unsigned char opacity, int mode, int mask_op, int only_where_alpha);

/// The short form: no destination-alpha image.
int dCompositeImage(dDirectImage* dst, int x, int y, int32_t w, int32_t h, const dDirectImage* src,
                    const dDirectImage* src_alpha, int sx, int sy, unsigned char opacity, int mode);

/// The short form with the block as a rectangle and the source position as a point.
int dCompositeImage(dDirectImage* dst, const dRectangle& r, const dDirectImage* src,
                    const dDirectImage* src_alpha, const dPoint& origin, unsigned char opacity,
                    int mode);

QUOR_API_END
