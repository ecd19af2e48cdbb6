#pragma once
// Sparkles: star-shaped glints painted onto a copy of an image, one at a given point or
// scattered at random over the pixels of a luma band. A star is a set of rays from its
// centre along which the star colour is blended in with a strength that falls off linearly
// to the tip; where the blend would darken a pixel, the pixel is lifted by the difference
// in luma instead.

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the sparkles.
constexpr int dSparkleProgressId = 13307;

/// How a star is coloured; brightness is the caller's offset, -255..255.
enum dSparkleColorType : int {
    dSparkleSourceColor = 0, ///< the source pixel under the star's centre plus brightness + 25
    dSparkleGivenColor = 1,  ///< the given colour plus brightness; white without one
    dSparkleRandomColor = 2, ///< channels drawn at random in 129..255, plus brightness
    dSparkleRampColor = 3,   ///< a 256-entry colour ramp from white to red along each ray
};

/// One star of radius rays centred on (x, y) (radius 0 or 1: the centre pixel alone); ray
/// j points at angle + 360 / rays x j degrees clockwise from straight up. A point outside
/// the image colours a type 0 star white; any type beyond 3 is white. A random colour
/// seeds the shared generator from the clock. The reserved argument is not used. Returns 0,
/// -1110 (missing image, sizes differ), -1100 (rays below 2, |brightness| above 255) or
/// -1000, all but a missing source recorded in the source's status.
int dSpotSparkleImage(dDirectImage* dst, const dDirectImage* src, int x, int y, int rays, int angle,
                      int radius, int reserved, dSparkleColorType type, int brightness,
                      const ARGB* colour);
/// The creating form: null on failure (an empty source records -1110).
dDirectImage* dSpotSparkleImage(const dDirectImage* src, int x, int y, int rays, int angle,
                                int radius, int reserved, dSparkleColorType type, int brightness,
                                const ARGB* colour);

/// Stars at random over the pixels whose luma lies in low .. high: a pixel gets one when a
/// draw of 0..999 falls below its luma less the mean of its upper-left, left and upper
/// neighbours plus bias, and the star's size grows with the luma (halved and randomised
/// from size 3 up). Placement depends only on the source. The shared generator is seeded
/// from the clock. Types beyond 3 behave as type 1. Returns 0, -1110, -1100 (also for high
/// below low), -1000 or -3000 (cancelled), as dSpotSparkleImage.
int dSparkleImage(dDirectImage* dst, const dDirectImage* src, unsigned char high, unsigned char low,
                  int bias, int rays, int angle, int radius, int reserved, dSparkleColorType type,
                  int brightness, const ARGB* colour);
/// The creating form: null on failure (an empty source records -1110).
dDirectImage* dSparkleImage(const dDirectImage* src, unsigned char high, unsigned char low,
                            int bias, int rays, int angle, int radius, int reserved,
                            dSparkleColorType type, int brightness, const ARGB* colour);

/// The colour ramp of type 3 stars: white, violet, blue, cyan, green and yellow, then red,
/// 21 steps apart, with every base colour darker than lightness 0.55 + 0.0045 x brightness
/// (at most 1) lifted to it; entries from 126 on are red. count is at most 256.
void dSparkleColourRamp(ARGB* entries, int count, int brightness);

QUOR_API_END
