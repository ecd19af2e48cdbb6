#pragma once
// Filling a whole image with one colour.

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Every pixel of every row (not the row padding) becomes colour. Returns 0, or dErrNoImage for a
/// null image (returned only) or an empty one (in its status).
int dCreateColor1Image(dDirectImage* image, const ARGB& colour);

/// The whole pixel buffer, row padding included, becomes (alpha << 8) | index. Same codes.
int dCreateColor1Image(dPseudoImage* image, unsigned char index, unsigned char alpha);

QUOR_API_END
