#pragma once
// Dithering of true-colour images into palette images of the same size. The alpha byte of
// every source pixel becomes the high byte of its destination pixel.

#include "compose/dither_arg.h"
#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// The whole engine: a given colormap, a colour cube, an 8-8-4 cube or an octree palette,
/// mapped by nearest colour, Floyd-Steinberg or error carry; or a pattern's colormap with
/// its own dither. A null record means the defaults. 0, or dErrNoSource (missing image),
/// dErrBadSize (sizes differ), dErrInvalidArg (a pattern that names none), dErrNoMemory,
/// dErrCancelled (cancelled) or the code of a colormap, all but a missing source also in the
/// source's status.
int dDitherImage(dPseudoImage* dst, const dDirectImage* src, const dDitherArg* arg);
dPseudoImage* dDitherImage(const dDirectImage* src, const dDitherArg* arg);

/// The ordered colour cube of levels per channel. Note the order: wsc first.
int dOrderedDitherImage(dPseudoImage* dst, const dDirectImage* src, int wsc, int levels);
dPseudoImage* dOrderedDitherImage(const dDirectImage* src, int wsc, int levels);

/// The ordered black-and-white pattern.
int dOrderedBWDitherImage(dPseudoImage* dst, const dDirectImage* src, int wsc);
dPseudoImage* dOrderedBWDitherImage(const dDirectImage* src, int wsc);

/// Floyd-Steinberg onto a colormap; null means the source's own (dErrInvalidArg when it has none).
int dFSDitherImage(dPseudoImage* dst, const dDirectImage* src, dColormap* colormap);
dPseudoImage* dFSDitherImage(const dDirectImage* src, dColormap* colormap);

/// Floyd-Steinberg onto a palette made for the call.
int dFSDitherImage(dPseudoImage* dst, const dDirectImage* src, int palette_kind, int wsc,
                   int levels, int max_colors, int octree_depth);
dPseudoImage* dFSDitherImage(const dDirectImage* src, int palette_kind, int wsc, int levels,
                             int max_colors, int octree_depth);

QUOR_API_END
