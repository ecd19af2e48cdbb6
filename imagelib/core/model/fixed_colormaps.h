#pragma once
// Colormaps of fixed content whose nearest-colour search is a table lookup. Their size and
// system-colour flag cannot be changed after construction.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/colormap.h"

QUOR_API_BEGIN

/// A colour cube of N levels per channel (N from 2 to 6).
class dRGBNNNColormap : public dColormap {
  public:
    explicit dRGBNNNColormap(int levels = 6, int wsc = 0);
    dRGBNNNColormap(const dRGBNNNColormap&) = default;
    dRGBNNNColormap& operator=(const dRGBNNNColormap&) = default;

    int set_size(int) override { return size(); }
    int set_wsc(int) override { return 0; }
    int closest_color(int r, int g, int b) const override;
    int type() const override { return dColorCubeColormapType; }

    int levels() const { return levels_; }
    int levelsq() const { return levelsq_; }
    double step() const { return step_; }
    int offset() const { return offset_; }

  private:
    int levels_;
    int levelsq_;
    int offset_;
    double step_;
    uint8_t red_[256];
    uint8_t green_[256];
    uint8_t blue_[256];
};

/// 8 levels of red and green, 4 of blue: index (r << 5) | (g << 2) | b.
class dRGB884Colormap : public dColormap {
  public:
    dRGB884Colormap();
    dRGB884Colormap(const dRGB884Colormap&) = default;
    dRGB884Colormap& operator=(const dRGB884Colormap&) = default;

    int set_size(int) override { return 256; }
    int set_wsc(int) override { return 0; }
    int closest_color(int r, int g, int b) const override;
    int type() const override { return dRGB884ColormapType; }

  private:
    uint8_t red_[256];
    uint8_t green_[256];
    uint8_t blue_[256];
};

/// Two colours; a null first colour is black, a null second white.
class dBilevelColormap : public dColormap {
  public:
    dBilevelColormap(const ARGB* first = nullptr, const ARGB* second = nullptr, int wsc = 0);
    dBilevelColormap(const dBilevelColormap&) = default;
    dBilevelColormap& operator=(const dBilevelColormap&) = default;

    int set_size(int) override { return size(); }
    int set_wsc(int) override { return 0; }
    int closest_color(int r, int g, int b) const override;
    int type() const override { return dBilevelColormapType; }

    int color1() const { return color1_; }
    int color2() const { return color2_; }

  private:
    int color1_;
    int color2_;
};

/// 256 grey levels; the nearest entry of a colour is its luminance.
class dGreyscaleColormap : public dColormap {
  public:
    dGreyscaleColormap();
    dGreyscaleColormap(const dGreyscaleColormap&) = default;
    dGreyscaleColormap& operator=(const dGreyscaleColormap&) = default;

    int set_size(int) override { return size(); }
    int set_wsc(int) override { return 0; }
    int closest_color(int r, int g, int b) const override;
    int type() const override { return dGreyscaleColormapType; }
};

/// Luminance of a colour, Y = (4899 R + 9617 G + 1868 B + 8192) >> 14.
inline int dLuminance(int r, int g, int b) {
    return (4899 * r + 9617 * g + 1868 * b + 8192) >> 14;
}

QUOR_API_END
