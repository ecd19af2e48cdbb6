#pragma once
// What a device-independent bitmap is drawn onto. The programs' display surfaces implement
// this interface; the library brings one over its own direct images.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/image.h"
#include "formats/bmp/bmp_base.h"

QUOR_API_BEGIN

class dDrawSurface {
  public:
    virtual ~dDrawSurface() = default;

    /// Draws the source rectangle (sx, sy, sw, sh) of a bitmap, scaled, onto the
    /// destination rectangle (x, y, w, h). Source rows count from the picture's top for a
    /// top-down bitmap and from its bottom row for a bottom-up one. bits holds the stored
    /// rows of info. Answers the number of rows drawn, 0 on failure.
    virtual int stretch_dib_bits(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                                 int32_t sw, int32_t sh, const uint8_t* bits, const BMP_Info& info,
                                 uint32_t rop) = 0;
};

/// Draws into a direct image, nearest pixel, with the copying raster operation only.
/// Pixels outside the image or outside the bitmap are left as they are.
class dImageSurface : public dDrawSurface {
  public:
    explicit dImageSurface(dDirectImage* target) : target_(target) {}

    int stretch_dib_bits(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                         int32_t sw, int32_t sh, const uint8_t* bits, const BMP_Info& info,
                         uint32_t rop) override;

  private:
    dDirectImage* target_;
};

QUOR_API_END
