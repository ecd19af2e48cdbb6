#pragma once
// Pasting the colour indices of one palette image into another through a mask.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of pasting and cutting off.
constexpr int dPasteProgressId = 11000;

/// Clips (x, y, w, h) of dst and (sx, sy) of src together. For every pixel where the mask's
/// alpha m is not 0 (and, with only_where_alpha set, where the alpha image's alpha is
/// already not 0), the alpha image's alpha becomes m and dst's index becomes src's index.
/// alpha_dst (null: dst itself) is read at (ax, ay) and the mask (null: src's own alpha) at
/// (mx, my), both moved by what the clip moved; a direct or pseudo mask gives its alpha
/// byte. Returns 0, dErrNoSource (missing image; in src's and the mask's status when src is given),
/// dErrBadSize (empty clip, or an alpha image or mask that does not cover the clipped block) or
/// dErrCancelled (cancelled).
int dPasteImage(dPseudoImage* dst, int x, int y, int32_t w, int32_t h, dPseudoImage* alpha_dst,
                int ax, int ay, const dPseudoImage* src, int sx, int sy, const dImage* mask, int mx,
                int my, int only_where_alpha);

QUOR_API_END
