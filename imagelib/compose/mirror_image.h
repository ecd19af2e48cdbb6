#pragma once
// Lossless mirrors of whole images, left-right and top-bottom.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress ids of the mirrors.
constexpr int dMirrorHProgressId = 14001;
constexpr int dMirrorVProgressId = 14002;

/// Writes src mirrored left-right into dst, which must have src's size (else dErrNoImage).
int dMirrorHImage(dDirectImage* dst, const dDirectImage* src);
int dMirrorHImage(dPseudoImage* dst, const dPseudoImage* src);
/// A new image holding src mirrored left-right (palette images keep src's colormap); null on
/// failure with the code in src's status.
dDirectImage* dMirrorHImage(const dDirectImage* src);
dPseudoImage* dMirrorHImage(const dPseudoImage* src);

/// Writes src mirrored top-bottom into dst, which must have src's size (else dErrNoImage).
int dMirrorVImage(dDirectImage* dst, const dDirectImage* src);
int dMirrorVImage(dPseudoImage* dst, const dPseudoImage* src);
/// A new image holding src mirrored top-bottom; null on failure.
dDirectImage* dMirrorVImage(const dDirectImage* src);
dPseudoImage* dMirrorVImage(const dPseudoImage* src);

QUOR_API_END
