#pragma once
// Scaling whole images to a new width and height.

#include "compose/interpolation.h"
#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of every form of dResizeImage.
constexpr int dResizeProgressId = 14005;

/// A new w x h true-colour image resampled from src (a size below 1 counts as 1). Types 1 to
/// 3 average areas along every axis that shrinks; otherwise 1 is bilinear, 2 Keys cubic, 3
/// Mitchell cubic and any other value nearest neighbour. Null on failure, with the code in
/// src's status; a success leaves src's status as it was.
dDirectImage* dResizeImage(const dDirectImage* src, long w, long h, dInterType type);

/// Resamples src into dst, which must be w x h (else dErrInvalidArg): type 1 bilinear, 2 Keys
/// cubic, any other value nearest neighbour; no area averaging.
int dResizeImage(dDirectImage* dst, const dDirectImage* src, long w, long h, dInterType type);

/// Resamples a palette image by nearest neighbour into dst, which must be w x h (else
/// dErrInvalidArg), and gives dst src's colormap.
int dResizeImage(dPseudoImage* dst, const dPseudoImage* src, long w, long h);

/// A new w x h palette image resampled by nearest neighbour, with src's colormap.
dPseudoImage* dResizeImage(const dPseudoImage* src, long w, long h);

QUOR_API_END
