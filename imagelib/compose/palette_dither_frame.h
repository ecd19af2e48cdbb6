#pragma once
// The in-place frame of the operations that dither a true-colour image into a palette
// image: the checks, then the engine with the palette image as destination.

#include "compose/dither_engine.h"
#include "core/model/operation_frame.h"

inline int dDitherIntoPseudo(dPseudoImage* dst, const dDirectImage* src, const dDitherArg& arg,
                             dDitherFlavour flavour) {
    if (int rc = dBeginInPlace(dst, src, dErrNoSource)) return rc;
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrBadSize);
    return dRunDitherEngine(
        src, arg, flavour, [&] { return dPseudoPixelCursor(*dst); },
        [&](const dColormap& map) { return dst->set_colormap(map); });
}
