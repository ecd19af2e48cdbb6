#pragma once
// Effects of the Effect Palette at its defaults on the 4000 x 3000 photo-like picture, as
// the benchmarks beside OpenCV run them: each writes into a destination of the picture's
// size and returns the library's result code.

#include "effects/median_filter.h"
#include "effects_2_cases.h"
#include "quor105.h"

namespace palette_runs {

// The palette's defaults: Motion Blur strength 0.1 at scale 1 is 0.1 / W x 500 image widths
// (50 pixels), direction 0 as 360 - 0; Blur strength 10 is 10 / W widths, type 2; Remove
// Stain's colour (220, 185, 195) and range 32.
constexpr int kMotionLength = 50;
constexpr int kBlurRadius = 10;
const ARGB kStain(255, 220, 185, 195);
constexpr int kStainRange = 32;

/// Motion Blur at a direction of the palette's dial (the command's angle is 360 - direction).
template <int Direction> int motion_blur(dDirectImage* d) {
    return dZUBBlurMotionFilterImage(d, &effects_2_bench::source(),
                                     float(kMotionLength) / effects_2_bench::kWidth,
                                     360.0f - Direction, 0, 1);
}
inline int remove_stain(dDirectImage* d) {
    return dDefreckle3x3Image(d, &effects_2_bench::source(), &kStain, kStainRange,
                              dMedianByLuminance);
}
inline int blur(dDirectImage* d) {
    const float r = float(kBlurRadius) / effects_2_bench::kWidth;
    return dZUBBlurFilterImage(d, &effects_2_bench::source(), r, r, 2, 1);
}

} // namespace palette_runs
