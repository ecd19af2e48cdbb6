#pragma once
// Mesotint: the image drawn with only the eight corner colours of the RGB cube, each pixel
// chosen partly by threshold and partly at random after its hue, saturation and brightness,
// with a tendency to repeat the previous pixel's colour so that grainy streaks appear.

#include "core/api/quor_api.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the mesotint.
constexpr int dMesotintProgressId = 13205;

/// randomness (0..100) is the share of pixels chosen at random rather than by threshold,
/// continuity (0..100) the chance of repeating the previous colour where it suits the
/// pixel. Rows run alternately left to right and right to left. The shared generator is
/// seeded from the clock on every call. Alpha is kept. Returns 0, -1110 (missing image,
/// sizes differ), -1100 (a percentage out of range) or -3000 (cancelled), all but a missing
/// source recorded in the source's status.
int dMesotintImage(dDirectImage* dst, const dDirectImage* src, int randomness, int continuity);
/// The creating form: null on failure (an empty source records -1110).
dDirectImage* dMesotintImage(const dDirectImage* src, int randomness, int continuity);

/// What the mesotint reads from a colour when it picks one at random. Every field is -1
/// when not known (the hue fields stay so for a grey).
struct dMesotintAnalysis {
    int chance = -1;     ///< percent of picks that take a hue colour: 7/8 of the saturation
    int brightness = -1; ///< percent of the other picks that are white, 5..95
    int split = -1;      ///< percent of the hue picks that take the nearest colour
    int nearest = -1;    ///< corner index of the nearest primary or secondary hue
    int second = -1;     ///< corner index of the second nearest, -1 when the nearest is within 5°
};

/// The analysis of one colour.
dMesotintAnalysis dAnalyseMesotint(int r, int g, int b);

QUOR_API_END
