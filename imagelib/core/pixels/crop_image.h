#pragma once
// Cropping a rectangle of a direct image.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Copies the rectangle r of src (all channels) to dst at (0, 0) with dCopyImage, whose
/// clipping, codes and progress apply. src null: dErrNoImage; dst null: dErrNoImage in src's
/// status.
int dCropImage(dDirectImage* dst, const dDirectImage* src, const dRectangle& r);
int dCropImage(dDirectImage* dst, const dDirectImage* src, int x, int y, int32_t w, int32_t h);

/// A new w x h image holding the rectangle of src; the part of the rectangle outside src is
/// transparent black. Null on failure with the code in src's status: dErrBadSize for an empty
/// size, dErrNoMemory without memory, or the copy's code. The caller owns the result.
dDirectImage* dCropImage(const dDirectImage* src, const dRectangle& r);
dDirectImage* dCropImage(const dDirectImage* src, int x, int y, int32_t w, int32_t h);

QUOR_API_END
