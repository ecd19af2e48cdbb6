#pragma once
// The 3 x 3 median by luminance of the rank filters, with the defreckle filter's colour band:
// the fixed selection of nine records run on 32 windows at once, and the windows that
// hold no pixel of the band left out (their pixels stay as they are).

#include <cstdint>

#include "core/model/image.h"

/// The colours whose median a defreckle filter takes: red, green and blue each within
/// tolerance of the stain colour's. {0, 0, 0, 256} holds every colour.
struct dStainBand {
    int r, g, b, tolerance;
};

/// Whether colour's red, green and blue lie in band (its alpha is not looked at).
inline bool dInStainBand(uint32_t colour, const dStainBand& band) {
    auto near = [&](int v, int c) {
        return int64_t(c) - band.tolerance <= v && v <= int64_t(c) + band.tolerance;
    };
    return near(int(colour >> 16) & 0xFF, band.r) && near(int(colour >> 8) & 0xFF, band.g) &&
           near(int(colour) & 0xFF, band.b);
}

/// Rows [y0, y1) of dst (src's size): where the luminance median of the 3 x 3 window (edges
/// repeated) lies in band, its colour with the alpha of src's pixel at its own position;
/// elsewhere src's pixel. Each source row is read from memory once, into its band bits and,
/// where windows reach the band, its luminance keys.
void dLuminanceMedian3x3Rows(const dDirectImage* src, int y0, int y1, dDirectImage* dst,
                             const dStainBand& band);
