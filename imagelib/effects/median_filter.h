#pragma once
// Rank filters of true-colour images: the median of a window around every pixel, and the
// defreckle filters, which take that median only where it lies close to a given colour
// (with a skin colour they remove small dark spots from skin and leave the rest sharp).

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/image.h"

QUOR_API_BEGIN

/// Progress ids of the rank filters.
constexpr int dMedianProgressId = 13002;
constexpr int dMedian3x3ProgressId = 13003;
constexpr int dDefreckleProgressId = 13004;
constexpr int dDefreckle3x3ProgressId = 13005;

/// How a median is taken. By luminance the window's pixels are ranked by their luminance
/// and the whole colour of the median pixel is taken; any other value ranks red, green and
/// blue separately. The result always keeps the alpha of the pixel at its own position.
enum dMedianType : int {
    dMedianByLuminance = 0,
    dMedianPerChannel = 1,
};

/// Writes into dst (src's size, another image) the median of the w x h window around every
/// pixel of src; an even side reaches one pixel further right or down. Window places outside
/// the image are left out. Returns 0, dErrNoImage (missing image or sizes differ), dErrInvalidArg
/// (a window side below 1), dErrNoMemory (no work memory) or dErrCancelled (cancelled); the code is
/// also left in src's status.
int dMedianImage(dDirectImage* dst, const dDirectImage* src, int w, int h, dMedianType type);
/// A new image holding the median of src; null on failure with the code in src's status.
dDirectImage* dMedianImage(const dDirectImage* src, int w, int h, dMedianType type);

/// The median of the 3 x 3 window, whose places outside the image repeat the edge pixels.
/// Returns 0, dErrNoImage or dErrCancelled as dMedianImage.
int dMedian3x3Image(dDirectImage* dst, const dDirectImage* src, dMedianType type);
dDirectImage* dMedian3x3Image(const dDirectImage* src, dMedianType type);

/// As dMedianImage, but a pixel takes its median only where each of the median's red, green
/// and blue lies within tolerance of the colour's (its alpha is ignored); elsewhere the
/// source pixel is copied. A missing colour gives dErrInvalidArg.
int dDefreckleImage(dDirectImage* dst, const dDirectImage* src, int w, int h, const ARGB* color,
                    int tolerance, dMedianType type);
dDirectImage* dDefreckleImage(const dDirectImage* src, int w, int h, const ARGB* color,
                              int tolerance, dMedianType type);

/// As dMedian3x3Image with the defreckle decision of dDefreckleImage.
int dDefreckle3x3Image(dDirectImage* dst, const dDirectImage* src, const ARGB* color, int tolerance,
                       dMedianType type);
dDirectImage* dDefreckle3x3Image(const dDirectImage* src, const ARGB* color, int tolerance,
                                 dMedianType type);

QUOR_API_END
