#pragma once
// Mirage: faint displaced copies (ghosts) of an image laid over itself, the displacements
// stepping outwards along the line through two points or around a circle.

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress id of the mirage.
constexpr int dMirageProgressId = 13305;

/// Where the displacements lie.
enum dMirageType : int {
    dMirageLine = 0, ///< p1 + m (p2 - p1) for m = 1, -1, 2, -2, ...
    dMirageCircle =
        1, ///< around p1 through p2, turned by 360 / count degrees each (any value but 0)
};

/// Writes into dst (src's size) src mixed with count ghosts, the ghost at displacement D
/// showing the source pixel at (x - D.x, y - D.y). Ghosts outside the image or transparent do
/// not count; level (0 or more) sets the ghosts' weight 25500 / (level + 100) out of 255.
/// Returns 0, dErrNoImage (missing image or sizes differ), dErrInvalidArg (count below 1, negative
/// level or p1 equal to p2), dErrNoMemory (no memory for the tables) or dErrCancelled (cancelled);
/// the code is also left in src's status.
int dMirageImage(dDirectImage* dst, const dDirectImage* src, const dPoint& p1, const dPoint& p2,
                 dMirageType type, int count, int level);
/// A new image holding the mirage of src; null on failure with the code in src's status.
dDirectImage* dMirageImage(const dDirectImage* src, const dPoint& p1, const dPoint& p2,
                           dMirageType type, int count, int level);

QUOR_API_END
