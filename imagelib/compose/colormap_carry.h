#pragma once
// Palette results of the geometry operations carry the source's colormap.

#include "core/model/image.h"

/// Copies the source's colormap, when it has one, into a new palette image. A failure is
/// recorded in the source's status and returned.
inline int dCarryColormap(dPseudoImage* dst, const dPseudoImage* src) {
    if (!src->colormap()) return dOk;
    if (int rc = dst->set_colormap(*src->colormap())) return src->set_error(rc);
    return dOk;
}
