#pragma once
// Colour measurements around one pixel for the edge map, on alpha-premultiplied R, G and B
// values, with neighbours outside the image replaced by the nearest edge pixel.

#include "core/model/geometry.h"
#include "core/model/image.h"

/// The mean of the 3 x 3 block centred on p, per channel (rounded down).
void dRGBMean3x3(int& red, int& green, int& blue, const dDirectImage* image, const dPoint& p);
/// A smoothed 7 x 5 gradient pair (x to the right, y downwards) per channel, each component
/// in -255..255.
void dRGBGradient7x7(dPoint& red, dPoint& green, dPoint& blue, const dDirectImage* image,
                     const dPoint& p);
