#pragma once
// Directional blurs: every pixel averaged with samples taken along a line through it, either
// in one direction for the whole image (motion) or towards a centre point (zoom), with an
// optional random shortening per pixel and an optional streak in which only bright samples
// count.

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress ids of the blurs.
constexpr int dMotionBlurProgressId = 13306;
constexpr int dZoomBlurProgressId = 13308;

/// Smears each pixel along the direction from `from` to `to`: the pixel and the length - 1
/// samples behind it are averaged. With jitter the length shrinks at random per pixel (the
/// shared generator is seeded from the clock). With streak nonzero the samples up to
/// length x streakFactor behind also count, but only those (and the pixel itself) whose luma
/// is at least threshold. Returns 0, -1110 (missing image, sizes differ), -1100 (length below
/// 1) or -3000 (cancelled), all but a missing source recorded in the source's status.
int dMotionBlurImage(dDirectImage* dst, const dDirectImage* src, const dPoint& from,
                     const dPoint& to, int length, int jitter, int streak, int streakFactor,
                     unsigned char threshold);
/// The creating form: null on failure (an empty source records -1120).
dDirectImage* dMotionBlurImage(const dDirectImage* src, const dPoint& from, const dPoint& to,
                               int length, int jitter, int streak, int streakFactor,
                               unsigned char threshold);

/// Smears each pixel along its line to centre, growing linearly from nothing at
/// innerRadius + 1 to maxLength + 4 samples at innerRadius + ramp (a ramp below 1 means a
/// quarter of width + height less innerRadius). A streak needs streakFactor above 1.
/// Returns 0, -1110, -1100 (innerRadius below 0, maxLength below 1) or -3000.
int dZoomBlurImage(dDirectImage* dst, const dDirectImage* src, const dPoint& centre,
                   int innerRadius, int ramp, int maxLength, int jitter, int streak,
                   int streakFactor, unsigned char threshold);
/// The creating form: null on failure (an empty source records -1120).
dDirectImage* dZoomBlurImage(const dDirectImage* src, const dPoint& centre, int innerRadius,
                             int ramp, int maxLength, int jitter, int streak, int streakFactor,
                             unsigned char threshold);

/// Smears each pixel along its line to centre by a length that grows with the squared
/// distance beyond innerRadius, up to 8 x strength + 1 at the farthest corner. Returns 0,
/// -1110, -1100 (innerRadius below 0, strength below 1) or -3000.
int dZoomBlurImage(dDirectImage* dst, const dDirectImage* src, const dPoint& centre,
                   int innerRadius, int strength, int jitter, int streak, int streakFactor,
                   unsigned char threshold);
/// The creating form: null on failure (an empty source records -1120).
dDirectImage* dZoomBlurImage(const dDirectImage* src, const dPoint& centre, int innerRadius,
                             int strength, int jitter, int streak, int streakFactor,
                             unsigned char threshold);

QUOR_API_END
