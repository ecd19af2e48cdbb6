#pragma once
// Cutting alpha out of an image with a mask.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/image.h"
#include "core/pixels/paste_image.h"

QUOR_API_BEGIN

/// Clips (x, y, w, h) of dst and (mx, my) of the mask together and lowers each pixel's
/// alpha a by the mask's alpha m. Where m exceeds a, the pixel without a fill (null fill)
/// gets alpha 0 and keeps its colour; with a fill it becomes the fill colour, alpha
/// included. Returns 0, dErrNoSource (missing image; in the mask's status when the mask is given),
/// dErrBadSize (empty clip) or dErrCancelled (cancelled), recorded in the mask's status.
int dCutoffImage(dDirectImage* dst, int x, int y, int32_t w, int32_t h, const dImage* mask, int mx,
                 int my, const ARGB* fill);

/// The same for a palette image; where m exceeds a, a negative fill_index gives alpha 0 with
/// the index kept, any other makes the pixel fill_index with alpha 0.
int dCutoffImage(dPseudoImage* dst, int x, int y, int32_t w, int32_t h, const dImage* mask, int mx,
                 int my, int fill_index);

QUOR_API_END
