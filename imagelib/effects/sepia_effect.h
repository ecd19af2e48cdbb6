#pragma once
// Sepia toning: the image is made grey and then tinted brown.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the sepia toning, reported over both of its stages as one range of 512.
constexpr int dSepiaProgressId = 10004;

/// Writes src into dst (which must have src's size) toned brown: every pixel's colour becomes
/// its luma, which is then shifted toward hue 40 with chroma 140; alpha is kept. dst's monitor
/// is used for the stages and is left cleared. Returns 0, dErrNoImage (missing image), dErrBadSize
/// (sizes differ), or the code of a stage (dErrCancelled when cancelled); the code is also left in
/// src's status.
int dSepiaImage(dDirectImage* dst, const dDirectImage* src);
/// A new image holding src toned brown; null on failure with the code in src's status.
dDirectImage* dSepiaImage(const dDirectImage* src);

QUOR_API_END
