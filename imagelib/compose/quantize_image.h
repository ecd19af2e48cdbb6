#pragma once
// Palette quantizing: the dithering engine restricted to nearest-colour mapping.

#include "compose/dither_arg.h"
#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Maps every pixel to the nearest colour of a given colormap, a colour cube, an 8-8-4
/// cube or an octree palette fitted to the image. Codes as dDitherImage.
int dQuantizeImage(dPseudoImage* dst, const dDirectImage* src, const dQuantizeArg* arg);
dPseudoImage* dQuantizeImage(const dDirectImage* src, const dQuantizeArg* arg);

QUOR_API_END
