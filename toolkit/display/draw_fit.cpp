/*
 * Starts from separate axis scales and replaces them with one common scale for the aspect-keeping
 * fits; the smaller ratio keeps the whole image inside.
 */
#include "toolkit/display/draw_fit.h"

#include <algorithm>

void vFitScales(int fit, float ratio_x, float ratio_y, float& scale_x, float& scale_y) {
    const float whole = std::min(ratio_x, ratio_y);
    scale_x = ratio_x, scale_y = ratio_y;
    if (fit == vFitActualSize)
        scale_x = scale_y = 1.0f;
    else if (fit == vFitShrink)
        scale_x = scale_y = std::min(whole, 1.0f);
    else if (fit == vFitWhole)
        scale_x = scale_y = whole;
}
