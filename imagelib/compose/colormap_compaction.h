#pragma once
// Operations on the indices of a palette image: which colormap entries no pixel uses,
// which indices transparent pixels use, and dropping the unused entries.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Writes into indices (256 slots, zero-filled first), in ascending order, every index
/// below the colormap's size (256 without a colormap) that no pixel uses: their number,
/// or dErrNoSource for a missing image.
int dGetUnusedColorIndices(int indices[256], const dPseudoImage* image);

/// Writes, in ascending order, every index used by a pixel of alpha 0; with only_transparent
/// those that an opaque or translucent pixel also uses are left out. Their number, dErrNoSource
/// for a missing image or dErrInvalidArg for a missing array.
int dGetTransparentColorIndices(int indices[256], const dPseudoImage* image, int only_transparent);

/// Drops the colormap entries that no pixel uses and renumbers the pixels, keeping the
/// order of the entries. Pixels whose index lies past the old colormap get one black entry
/// after the kept ones. 0, dErrNoSource for a missing image or a colormap that keeps the system
/// colours, or the code of copying the new colormap.
int dCompactColormapImage(dPseudoImage* image);

QUOR_API_END
