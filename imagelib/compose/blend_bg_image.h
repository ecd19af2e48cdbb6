#pragma once
// dBlendBGImage: flattens a block of an image onto a background, in place.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Lays every pixel of the block (x, y, w, h) over the background colour with the pixel's
/// alpha times opacity, by the arithmetic of the layering composite's normal mode with the
/// background as destination: weight 0 gives the background, 255 keeps the pixel. The block
/// is clipped to the image. Returns 0, dErrNoSource (null image), dErrBadSize (empty block) or
/// dErrCancelled (cancelled; rows done stay changed), recorded in the image's status.
int dBlendBGImage(dDirectImage* image, int x, int y, int32_t w, int32_t h, const ARGB& background,
                  unsigned char opacity);

/// Makes every pixel of the block opaque; fully transparent pixels take the background
/// colormap index. Same codes as the direct form.
int dBlendBGImage(dPseudoImage* image, int x, int y, int32_t w, int32_t h,
                  unsigned char background_index);

QUOR_API_END
