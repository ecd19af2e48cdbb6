#pragma once
// Colormaps whose dither applies a 16 x 16 ordered-dither threshold per pixel.

#include "core/api/quor_api.h"
#include "core/model/colormap.h"
#include "core/model/fixed_colormaps.h"

QUOR_API_BEGIN

/// Thresholds, remainders and quotients of an ordered dither with a given level step.
struct dOrderedDitherTables {
    int threshold[256];
    int remainder[256];
    int quotient[256];

    void build(double step);
    int level(int x, int y, int v) const {
        return quotient[v] + (threshold[16 * (x & 15) + (y & 15)] < remainder[v] ? 1 : 0);
    }
};

/// A colour cube whose dither picks between neighbouring levels by an ordered pattern.
class dOrderedDitherColormap : public dRGBNNNColormap {
  public:
    explicit dOrderedDitherColormap(int levels = 6, int wsc = 0);

    int dither(int x, int y, int r, int g, int b) const override;

  private:
    dOrderedDitherTables tables_;
};

/// count grey levels (2 to 256) whose dither thresholds the luminance by an ordered pattern.
class dOrderedGreyColormap : public dColormap {
  public:
    explicit dOrderedGreyColormap(int count, int wsc = 0);

    int dither(int x, int y, int r, int g, int b) const override;

  private:
    dOrderedDitherTables tables_;
    int offset_;
};

QUOR_API_END
