#pragma once
// Colour reduction of true-colour images: an octree palette fitted to an image, and the
// reductions onto fixed colormaps (colour cube, 256 greys, two colours by a threshold).

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/colormap.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress ids of these operations.
constexpr int dOctreeColormapProgressId = 12001;
constexpr int dBilevelProgressId = 12002;
constexpr int dPosterizeProgressId = 12003;
constexpr int dMonochromeProgressId = 12004;

/// A plain colormap of at most colors entries (236 with wsc, whose own colours start at
/// index 10) fitted to src by an octree of the given depth (clamped to 2..8). The caller
/// owns the result; null for a missing or empty source (dErrBadSize) or a failure (its code in
/// the source's status).
dColormap* dCreateOctreeColormap(const dDirectImage* src, int colors, int depth, int wsc);

/// Maps every pixel onto a colour cube of levels per channel (2..6).
int dPosterizeImage(dPseudoImage* dst, const dDirectImage* src, int levels, int wsc);
dPseudoImage* dPosterizeImage(const dDirectImage* src, int levels, int wsc);

/// Maps every pixel onto 256 greys by its luminance.
int dMonochromeImage(dPseudoImage* dst, const dDirectImage* src);
dPseudoImage* dMonochromeImage(const dDirectImage* src);

/// Pixels whose luminance is below threshold get color1 (black when null), the others
/// color2 (white when null); with wsc they stand at indices 10 and 11 of a 256-entry
/// colormap holding the system colours, else at 0 and 1.
int dBilevelImage(dPseudoImage* dst, const dDirectImage* src, unsigned char threshold,
                  const ARGB* color1, const ARGB* color2, int wsc);
dPseudoImage* dBilevelImage(const dDirectImage* src, unsigned char threshold, const ARGB* color1,
                            const ARGB* color2, int wsc);

QUOR_API_END
