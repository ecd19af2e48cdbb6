#pragma once
// Colour, noise and neighbourhood commands of the effects library libzub. Each in-place
// form writes dst (of src's size; it may be src) and returns 0 or a code recorded in src:
// -1200 missing image, -1120 sizes differ or an image is empty, -1000 no memory, -3000
// cancelled by src's progress callback, -5000 libzub refused the command (a number out
// of its range) or failed. Each creating form returns a new image owned by the caller,
// or null with the code in src's status. Unless said otherwise alpha is kept.
//
// What happens to a source: its pixels are only read. libzub takes its pixels in another
// byte order, so each call turns them into a copy of its own, of the source's size, which
// it frees before it returns (while the call runs, that is one more picture's memory, the
// copy beside the source and dst). So several threads may run commands from one source at
// once, each with a dst of its own, and a source may lie in read-only memory. A status
// that already holds the call's code is not written: a success on a source whose status
// is clear writes nothing of it.

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Adds noise of 255 x (mean + amount x n), n uniform in [-1, 1], to the colour bytes;
/// noise smaller than threshold is dropped; colour 0 gives grey noise. The noise depends
/// on the position only, so a run repeats exactly.
int dZUBAddNoiseImage(dDirectImage* dst, const dDirectImage* src, float mean, float amount,
                      float threshold, int colour);
dDirectImage* dZUBAddNoiseImage(const dDirectImage* src, float mean, float amount, float threshold,
                                int colour);

/// Blurs every channel (colours premultiplied by alpha) with radii in image widths; kind 0
/// box, 1 triangle, 2 near-Gaussian; repeat 1 to 16 times.
int dZUBBlurFilterImage(dDirectImage* dst, const dDirectImage* src, float radius_x, float radius_y,
                        int kind, int repeat);
dDirectImage* dZUBBlurFilterImage(const dDirectImage* src, float radius_x, float radius_y, int kind,
                                  int repeat);

/// Blurs along a line of length (in image widths) at angle (degrees counter-clockwise from
/// the right); kind 0 centred on the pixel, 1 trailing; repeat 1 to 16 times.
int dZUBBlurMotionFilterImage(dDirectImage* dst, const dDirectImage* src, float length, float angle,
                              int kind, int repeat);
dDirectImage* dZUBBlurMotionFilterImage(const dDirectImage* src, float length, float angle,
                                        int kind, int repeat);

/// Makes pixels within tolerance (0 to 1) of the key colour fully transparent.
int dZUBChromaKeyImage(dDirectImage* dst, const dDirectImage* src, const ARGB& key,
                       float tolerance);
dDirectImage* dZUBChromaKeyImage(const dDirectImage* src, const ARGB& key, float tolerance);

/// Convolves the colour bytes with a kernel of columns x rows (1 to 4 each) of the first
/// weights, row by row, plus bias.
int dZUBConvolveImage(dDirectImage* dst, const dDirectImage* src, int columns, int rows, int bias,
                      float w1, float w2, float w3, float w4, float w5, float w6, float w7,
                      float w8, float w9, float w10, float w11, float w12, float w13, float w14,
                      float w15, float w16);
dDirectImage* dZUBConvolveImage(const dDirectImage* src, int columns, int rows, int bias, float w1,
                                float w2, float w3, float w4, float w5, float w6, float w7,
                                float w8, float w9, float w10, float w11, float w12, float w13,
                                float w14, float w15, float w16);

/// Bright edges on black. op 0 Sobel, 1 Prewitt, 2 Laplacian; direction 0 all, 1
/// horizontal edges, 2 vertical, 3 and 4 the diagonals. With colour 0 the edges are
/// grey, those of the source made monochrome (read as each pixel's luma, without a copy);
/// otherwise each channel has its own edges. With colour 0 a missing src gives -1 and
/// nothing is recorded.
int dZUBEdgeImage(dDirectImage* dst, const dDirectImage* src, int op, int direction, int colour);
dDirectImage* dZUBEdgeImage(const dDirectImage* src, int op, int direction, int colour);

/// Relief of strength from the luma step 1 + distance pixels across each pixel, lit
/// from direction (0 the left, each step 45 degrees clockwise); grey around 128 with
/// colour 0, added to the colours otherwise.
int dZUBEmbossImage(dDirectImage* dst, const dDirectImage* src, float strength, int distance,
                    int direction, int colour);
dDirectImage* dZUBEmbossImage(const dDirectImage* src, float strength, int distance, int direction,
                              int colour);

/// Makes pixels whose luma / 255 lies in [low, high] fully transparent.
int dZUBLumaKeyImage(dDirectImage* dst, const dDirectImage* src, float low, float high);
dDirectImage* dZUBLumaKeyImage(const dDirectImage* src, float low, float high);

/// Median of each colour channel over the 3 x 3 neighbourhood.
int dZUBMedian3x3Image(dDirectImage* dst, const dDirectImage* src);
dDirectImage* dZUBMedian3x3Image(const dDirectImage* src);

/// Median of each colour channel over the pixel and its four diagonal neighbours.
int dZUBMedianX5Image(dDirectImage* dst, const dDirectImage* src);
dDirectImage* dZUBMedianX5Image(const dDirectImage* src);

/// Grey from luma (weights 299, 587, 114 of 1000).
int dZUBMonochromeImage(dDirectImage* dst, const dDirectImage* src);
dDirectImage* dZUBMonochromeImage(const dDirectImage* src);

/// Scales the colour bytes by 1 + mean + amount x n, n grey noise in [-1, 1].
int dZUBMulNoiseImage(dDirectImage* dst, const dDirectImage* src, float mean, float amount);
dDirectImage* dZUBMulNoiseImage(const dDirectImage* src, float mean, float amount);

/// 255 minus each colour byte.
int dZUBNegateImage(dDirectImage* dst, const dDirectImage* src);
dDirectImage* dZUBNegateImage(const dDirectImage* src);

/// Replaces colour bytes further than threshold (0 to 1 of 255) from the median of the
/// 3 x 3 neighbourhood by that median; per_channel 0 replaces all three when one is far.
int dZUBOutlier3x3Image(dDirectImage* dst, const dDirectImage* src, float threshold,
                        int per_channel);
dDirectImage* dZUBOutlier3x3Image(const dDirectImage* src, float threshold, int per_channel);

/// As dZUBOutlier3x3Image over the pixel and its four diagonal neighbours.
int dZUBOutlierX5Image(dDirectImage* dst, const dDirectImage* src, float threshold,
                       int per_channel);
dDirectImage* dZUBOutlierX5Image(const dDirectImage* src, float threshold, int per_channel);

/// Unsharp mask: amount times the difference from a Gaussian blur of deviation radius
/// pixels, where it reaches threshold (0 to 1 of 255), mixed over the source by opacity.
int dZUBSharpenImage(dDirectImage* dst, const dDirectImage* src, float amount, float radius,
                     float threshold, float opacity);
dDirectImage* dZUBSharpenImage(const dDirectImage* src, float amount, float radius, float threshold,
                               float opacity);

QUOR_API_END
