#pragma once
// A two-colour colormap whose dither compares a pixel's luminance with a tiled threshold
// pattern: the halftone screens of the halftone effect, the dithering engine and the 8-bit
// bitmap conversion.

#include "core/api/quor_api.h"
#include "core/model/fixed_colormaps.h"

QUOR_API_BEGIN

/// Black at the first index (0, or 10 with the system colours) and white at the next; the
/// dither answers white where the luminance is above the pattern's threshold for the pixel.
class dHalftoneColormap : public dBilevelColormap {
  public:
    /// One of six patterns: numbers below 0 mean 0 and above 5 mean 5.
    dHalftoneColormap(int pattern, int wsc);
    dHalftoneColormap(const dHalftoneColormap&) = default;
    dHalftoneColormap& operator=(const dHalftoneColormap&) = default;

    /// x and y must not be negative.
    int dither(int x, int y, int r, int g, int b) const override;

    int pattern_width() const { return width_; }
    int pattern_height() const { return height_; }
    /// Threshold of the cell at column x, row y of the pattern.
    int threshold(int x, int y) const { return thresholds_[width_ * y + x]; }

    static constexpr int kMaxCells = 36;

  private:
    int width_ = 0;
    int height_ = 0;
    int thresholds_[kMaxCells] = {};
};

QUOR_API_END
