#pragma once
// Block copies between direct images: pixel for pixel, or scaled by independent horizontal
// and vertical zoom factors with nearest-neighbour, bilinear (area-averaging when shrinking)
// or bicubic sampling. The four channels are treated alike.

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the block copies.
constexpr int dBlockCopyProgressId = 14005;

/// Static block-copy functions. They keep no state and never touch an image's status:
/// every failure is returned. The copies report progress to the source's monitor (total =
/// clipped height + 1, a step after each row).
class quor_bitblt {
  public:
    /// Reduces rect (a destination rectangle) and origin (the source pixel laid onto its
    /// top-left corner) to what both images can supply and take. Returns 1 when something is
    /// left, else 0.
    static int clip_rect(const dSize& dst_size, dRectangle& rect, const dSize& src_size,
                         dPoint& origin);

    /// The same for zoomed copies, where origin is in zoomed units: destination column i
    /// stands for the source interval [(origin.x + i) / zoom_x, (origin.x + i + 1) / zoom_x).
    /// A zoom factor that is not above 0 leaves nothing.
    static int clip_rect(const dSize& dst_size, dRectangle& rect, const dSize& src_size,
                         dPoint& origin, float zoom_x, float zoom_y);

    /// Copies the clipped rectangle pixel for pixel. Returns 0 (also when nothing is left),
    /// dErrNoImage (an image null or empty) or dErrCancelled (cancelled; rows written stay).
    static int copy(dDirectImage* dst, const dRectangle& rect, const dDirectImage* src,
                    const dPoint& origin);

    /// Zoomed copy, nearest neighbour. Also dErrInvalidArg for a zoom factor not above 0 (tested
    /// after the null images and before the empty ones) and dErrNoMemory without memory for the
    /// column table.
    static int zoom_copy_nearest(dDirectImage* dst, const dRectangle& rect, const dDirectImage* src,
                                 const dPoint& origin, float zoom_x, float zoom_y);

    /// Zoomed copy: bilinear when magnifying both ways, area averaging otherwise.
    static int zoom_copy_bilinear(dDirectImage* dst, const dRectangle& rect,
                                  const dDirectImage* src, const dPoint& origin, float zoom_x,
                                  float zoom_y);

    /// Zoomed copy: the Mitchell-Netravali cubic with parameters b and c when magnifying both
    /// ways (b = c = 1/3 Mitchell, b = 0, c = 0.5 Catmull-Rom), area averaging otherwise.
    static int zoom_copy_bicubic(dDirectImage* dst, const dRectangle& rect, const dDirectImage* src,
                                 const dPoint& origin, float zoom_x, float zoom_y, float b,
                                 float c);
};

QUOR_API_END
