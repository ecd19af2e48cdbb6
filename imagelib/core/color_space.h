#pragma once
// Colour-space arithmetic and histograms of images.

#include "core/fixed_colormaps.h"
#include "core/image.h"

/// Counts the luminance of every pixel whose alpha is not 0 into 256 bins. Returns 0, or
/// -1200 for a missing image or histogram; clears the image's status.
int dCreateHistogram(int* const hist, const dDirectImage* image);
