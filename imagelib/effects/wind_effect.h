#pragma once
// Wind: fading streaks drawn from randomly chosen pixels in one direction, covering only
// places darker than the faded seed.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the wind.
constexpr int dWindProgressId = 13102;

/// The direction in which streaks run from their seed pixel; any other value draws no
/// streaks, only the seed pixels.
enum dWindDirection : int {
    dWindRight = 0,
    dWindDown = 1,
    dWindLeft = 2,
    dWindUp = 3,
};

/// Writes into dst (src's size) src with wind streaks laid over it: about one pixel in
/// frequency seeds a streak that fades over at most length - 1 further pixels. The result
/// keeps src's alpha. Returns 0, dErrNoImage (missing image or sizes differ), dErrInvalidArg
/// (frequency or length below 1), dErrNoMemory or dErrBadSize (no streak layer), the compositor's
/// code, or dErrCancelled (cancelled while drawing; dst untouched); the code is also left in src's
/// status.
int dWindImage(dDirectImage* dst, const dDirectImage* src, dWindDirection direction, int frequency,
               int length);
/// A new image holding src with wind; null on failure with the code in src's status.
dDirectImage* dWindImage(const dDirectImage* src, dWindDirection direction, int frequency,
                         int length);

QUOR_API_END
