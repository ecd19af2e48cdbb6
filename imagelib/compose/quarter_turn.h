#pragma once
// Lossless quarter, half and three-quarter turns of whole images.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the turns.
constexpr int dRotate90ProgressId = 14004;

/// How far to turn, as the image is shown with its top row first.
enum dRotate90Type : int {
    dRotate90Clockwise = 1,        ///< a quarter turn clockwise; swaps width and height
    dRotate180 = 2,                ///< a half turn
    dRotate90CounterClockwise = 3, ///< a quarter turn counter-clockwise; swaps width and height
    // Any other value copies the image unchanged.
};

/// The size of an image of width x height after the turn.
void dGetRotate90ImageSize(long* width_out, long* height_out, long width, long height,
                           dRotate90Type type);

/// Writes src turned into dst, which must already have the turned size (else dErrBadSize); a
/// missing image is dErrNoSource. The palette form leaves dst's colormap alone.
int dRotate90Image(dDirectImage* dst, const dDirectImage* src, dRotate90Type type);
int dRotate90Image(dPseudoImage* dst, const dPseudoImage* src, dRotate90Type type);
/// A new turned image (palette images keep src's colormap); null on failure with the code in
/// src's status.
dDirectImage* dRotate90Image(const dDirectImage* src, dRotate90Type type);
dPseudoImage* dRotate90Image(const dPseudoImage* src, dRotate90Type type);

QUOR_API_END
