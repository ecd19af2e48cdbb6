#pragma once
// Tone and colour adjustments of true-colour images, in place. Each returns 0 or a negative
// code and leaves the code in the image's status; alpha is never changed.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress ids of the adjustments.
constexpr int dContrastProgressId = 10000;
constexpr int dModifyContrastProgressId = 10001;
constexpr int dChromIntensityProgressId = 10003;

/// Passes red, green and blue of every pixel through the three tone maps.
int dContrastImage(dDirectImage* image, const unsigned char* red_map,
                   const unsigned char* green_map, const unsigned char* blue_map);

/// dContrastImage into a new image of src's size, the rows mapped from src on the
/// library's threads (no copy first on the calling thread); the progress goes to src's
/// monitor. Null on failure with the code in src's status. The caller owns the result.
dDirectImage* dCreateContrastImage(const dDirectImage* src, const unsigned char* red_map,
                                   const unsigned char* green_map, const unsigned char* blue_map);

/// Gamma correction per channel (every gamma above 0).
int dGammaImage(dDirectImage* image, double red_gamma, double green_gamma, double blue_gamma);

/// Maps the input range onto the output range, straight or along a Bezier curve.
int dStretchImage(dDirectImage* image, int in_low, int in_high, int out_low, int out_high,
                  int nonlinear);

/// Stretches the luminance levels that hold percent of the pixels onto 0..255.
int dNormalizeImage(dDirectImage* image, double percent, int nonlinear);

/// Raises (sharpen != 0) or lowers the contrast along an S curve by amount percent.
int dModifyContrastImage(dDirectImage* image, int sharpen, int amount);

/// Brightness and a colour shift toward hue (0..359 degrees) that keeps the luminance.
int dAdjustBrightChrom(dDirectImage* image, int hue, int chroma, int brightness);

/// Changes the saturation by amount / 1000; -1000 makes every pixel grey.
int dAdjustChromIntensity(dDirectImage* image, int amount);

/// The luminance levels low and high between which all but (100 - percent) % of the pixels
/// lie, half of that cut off at each end.
int dFindHistogramRange(int* low, int* high, const dDirectImage* image, int percent);

QUOR_API_END
