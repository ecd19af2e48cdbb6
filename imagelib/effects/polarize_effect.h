#pragma once
// Polar mapping of an image around its centre: the rows wrapped into rings (rectangular to
// polar) or the rings unwrapped into rows (polar to rectangular).

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the polar mapping.
constexpr int dPolarizeProgressId = 14003;

/// The direction of the mapping.
enum dPolarizeMode : int {
    dPolarizeToPolar = 0,       ///< columns become angles, rows the elliptical radius
    dPolarizeToRectangular = 1, ///< the inverse (any value other than 0)
};

/// Writes into dst (src's size) src mapped by mode, each pixel sampled at the nearest source
/// pixel. Returns 0, dErrNoSource (missing image), dErrBadSize (sizes differ, or an image narrower
/// or lower than 3 pixels) or dErrCancelled (cancelled); the code is also left in src's status.
int dPolarizeImage(dDirectImage* dst, const dDirectImage* src, int mode);
/// A new image holding src mapped; null on failure with the code in src's status.
dDirectImage* dPolarizeImage(const dDirectImage* src, int mode);

QUOR_API_END
