#pragma once
// The preview images of the effect dialogs: an image scaled to fit a square.

#include <cstdint>

class dDirectImage;

/// A new image scaled (bilinear) so that its longer side is the smaller of `width` and
/// `height`, each side truncated; the scale is computed in single precision, so a 300 x 200
/// image asked for 100 x 100 becomes 100 x 66. Null on failure. The caller owns the result.
dDirectImage* ResizeImageToFit(const dDirectImage* image, int32_t width, int32_t height);
