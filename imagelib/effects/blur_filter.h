#pragma once
// Separable box and Gaussian blurs of true-colour images (all four channels, or alpha only),
// and the general integer convolution of the colour channels with a caller's kernel.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress ids of the blurs and the convolution.
constexpr int dBlurProgressId = 13001;
constexpr int dFilterProgressId = 13000;

/// The blur's kernel: every weight 1, or 256 times the normal density with sigma = radius / 2
/// rounded half up (a radius of 0 is the identity).
enum dBlurType : int {
    dBlurBox = 1,
    dBlurGaussian = 2,
};

/// Blurs image in place with a kernel of radius rx along the rows and ry along the columns;
/// pixels beyond the edges repeat the edge. A negative radius writes 0 into every channel.
/// Returns 0, dErrNoImage (no image), dErrInvalidArg (a type not listed), dErrBadSize (an image
/// without pixels), dErrNoMemory (no memory) or dErrCancelled (cancelled; rows of the second pass
/// done so far stay blurred); the code is also left in the image's status.
int dBlurImage(dDirectImage* image, int rx, int ry, dBlurType type);

/// As dBlurImage, but only the alpha byte of every pixel changes.
int dBlurAlphaImage(dDirectImage* image, int rx, int ry, dBlurType type);

/// Writes into dst the convolution of src's red, green and blue with the kw x kh kernel
/// (row-major; an even side reaches one pixel further right or down), divided by the sum of
/// the kernel's entries (a sum of 0 divides by 1) and stored as the low eight bits; alpha is
/// src's. Neighbours beyond the edges repeat the edge. Returns 0, -1 for a missing argument
/// or a kernel side below 1, or dErrBadSize for a dst smaller than src; no status is touched and
/// the progress callback cannot cancel.
int dFilterImage(dDirectImage* dst, const dDirectImage* src, int* kernel, int kw, int kh);
/// A copy of src (pixels, colormap and monitor) filtered as above; null on failure.
dDirectImage* dFilterImage(const dDirectImage* src, int* kernel, int kw, int kh);

QUOR_API_END
