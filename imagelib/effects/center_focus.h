#pragma once
// Centre focus: the image stays sharp within a radius of a centre point and is blurred
// more and more towards the outside with a box average whose size grows with the distance.

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the centre focus.
constexpr int dCenterFocusProgressId = 13301;

/// Boxes grow linearly from nothing at innerRadius + 1 to maxBlur + 4 pixels a side at
/// innerRadius + ramp (a ramp below 1 means a quarter of width + height less innerRadius).
/// An even box leans towards the centre. Box positions beyond the image repeat its edge
/// pixels. With jitter each box shrinks at random (the shared generator is seeded from the
/// clock). Returns 0, -1110 (missing image, sizes differ), -1100 (innerRadius below 0), -1000
/// (out of memory) or -3000 (cancelled), all but a missing source recorded in the source's
/// status.
int dCenterFocusImage(dDirectImage* dst, const dDirectImage* src, const dPoint& centre,
                      int innerRadius, int ramp, int maxBlur, int jitter);
/// The creating form: null on failure (an empty source records -1110).
dDirectImage* dCenterFocusImage(const dDirectImage* src, const dPoint& centre, int innerRadius,
                                int ramp, int maxBlur, int jitter);

/// Boxes grow with the squared distance beyond innerRadius, up to 8 x strength + 1 pixels a
/// side at the farthest corner; an even box extends right and down. Jitter continues the
/// shared generator's sequence without seeding it. Codes as above.
int dCenterFocusImage(dDirectImage* dst, const dDirectImage* src, const dPoint& centre,
                      int innerRadius, int strength, int jitter);
/// The creating form: null on failure (an empty source records -1110).
dDirectImage* dCenterFocusImage(const dDirectImage* src, const dPoint& centre, int innerRadius,
                                int strength, int jitter);

QUOR_API_END
