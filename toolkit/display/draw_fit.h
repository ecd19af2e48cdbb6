#pragma once
// How the toolkit's drawing fits an image into a rectangle.

/// The fit argument of the toolkit's draw calls; any other value scales each axis apart
/// to fill the rectangle.
enum vDrawFit : int {
    vFitActualSize = 0, ///< no scaling
    vFitShrink = 1,     ///< shrink, keeping the aspect, when the image is larger
    vFitWhole = 2,      ///< shrink or grow, keeping the aspect, to fit the rectangle
    vFitStretch = 3,    ///< scale each axis apart
};

/// The scales of `fit` for a rectangle `ratio_x` and `ratio_y` times the image's size.
void vFitScales(int fit, float ratio_x, float ratio_y, float& scale_x, float& scale_y);
