#pragma once
// Sharpening of true-colour images: a fixed 3 x 3 kernel that adds a multiple of the
// Laplacian, and unsharp masking over a square window with a threshold below which pixels
// stay as they were.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress ids of the sharpening filters.
constexpr int dSharpenProgressId = 13006;
constexpr int dUnsharpMaskProgressId = 13007;

/// Writes into dst (src's size) src sharpened by amount (above 0): the kernel's centre is
/// 1 + 7.2 amount and its eight other entries -0.9 amount, neighbours beyond the edges repeat
/// the edge, red, green and blue are rounded and clamped, alpha is src's. Returns 0, dErrNoImage
/// (missing image or sizes differ), dErrInvalidArg (amount not above 0) or dErrCancelled
/// (cancelled); the code is also left in src's status.
int dSharpenImage(dDirectImage* dst, const dDirectImage* src, float amount);
/// A new image holding src sharpened; null on failure with the code in src's status.
dDirectImage* dSharpenImage(const dDirectImage* src, float amount);

/// Writes into dst (src's size) src sharpened by unsharp masking over the (2 radius + 1)
/// square window: centre amount / (amount - 1), every other entry the same negative share,
/// the entries summing to 1. A pixel whose new red, green and blue all differ from src's by
/// less than threshold keeps src's pixel. Returns 0, dErrNoImage, dErrInvalidArg (amount not above
/// 1 or radius below 1), dErrNoMemory (no memory for the kernel) or dErrCancelled.
int dUnsharpMaskImage(dDirectImage* dst, const dDirectImage* src, float amount, int radius,
                      int threshold);
dDirectImage* dUnsharpMaskImage(const dDirectImage* src, float amount, int radius, int threshold);

QUOR_API_END
