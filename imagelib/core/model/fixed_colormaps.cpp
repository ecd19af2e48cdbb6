/*
 * Fills palettes whose colours follow a fixed scheme, so that a lookup needs no search through the
 * entries. The constructors write the colours at the same indices that closest_color later
 * computes, so the two must change together. The two-colour map compares distances to its pair
 * instead.
 */
#include "core/model/fixed_colormaps.h"

#include <cstdlib>

namespace {

// Keeps the table index within 0 to 255 when a caller passes a channel outside that range.
int channel(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// v * num / 255 rounded to nearest; no value of these tables falls on a half.
int scaled(int v, int num) {
    // Adding half the divisor rounds in integers: v = 128 with num = 7 gives (1792 + 255) / 510 =
    // 4.
    return (2 * v * num + 255) / (2 * 255);
}

} // namespace

dRGBNNNColormap::dRGBNNNColormap(int levels, int wsc) {
    levels_ = levels < 2 ? 2 : (levels > 6 ? 6 : levels);
    levelsq_ = levels_ * levels_;
    step_ = 255.0 / (levels_ - 1);
    const int cube = levelsq_ * levels_;
    offset_ = wsc ? 10 : 0;
    if (!allocate(wsc ? dSystemColormapSize : cube)) return;
    if (wsc) {
        set_wsc_flag(1);
        write_system_colors();
    }
    // Red varies fastest. With 6 levels the step is 51, so i = 23 has red level 5, green 3 and
    // blue 0: (255, 153, 0). The 216 colours from offset 10 end at 225, inside the free slots.
    for (int i = 0; i < cube; ++i) {
        int r = int(step_ * (i % levels_) + 0.5);
        int g = int(step_ * ((i / levels_) % levels_) + 0.5);
        int b = int(step_ * ((i / levelsq_) % levels_) + 0.5);
        set_color(offset_ + i, r, g, b, 255);
    }
    for (int v = 0; v < 256; ++v) {
        int level = int(v / step_ + 0.5);
        red_[v] = uint8_t(level);
        green_[v] = uint8_t(level * levels_);
        blue_[v] = uint8_t(level * levelsq_);
    }
}

int dRGBNNNColormap::closest_color(int r, int g, int b) const {
    return red_[channel(r)] + green_[channel(g)] + blue_[channel(b)] + offset_;
}

dRGB884Colormap::dRGB884Colormap() {
    if (!allocate(256)) return;
    for (int j = 0; j < 256; ++j) {
        int r = (((j >> 5) & 7) * 255 * 2 + 7) / 14;
        int g = (((j >> 2) & 7) * 255 * 2 + 7) / 14;
        set_color(j, r, g, (j & 3) * 85, 255);
    }
    for (int v = 0; v < 256; ++v) {
        // The levels occupy separate bits, so their sum cannot carry: at most 224 + 28 + 3 = 255.
        red_[v] = uint8_t(scaled(v, 7) << 5);
        green_[v] = uint8_t(scaled(v, 7) << 2);
        blue_[v] = uint8_t(scaled(v, 3));
    }
}

int dRGB884Colormap::closest_color(int r, int g, int b) const {
    return red_[channel(r)] + green_[channel(g)] + blue_[channel(b)];
}

dBilevelColormap::dBilevelColormap(const ARGB* first, const ARGB* second, int wsc) {
    color1_ = wsc ? 10 : 0;
    color2_ = color1_ + 1;
    if (!allocate(wsc ? dSystemColormapSize : 2)) return;
    if (wsc) {
        set_wsc_flag(1);
        write_system_colors();
    }
    const ARGB black(0, 0, 0), white(255, 255, 255);
    const ARGB& c1 = first ? *first : black;
    const ARGB& c2 = second ? *second : white;
    set_color(color1_, c1.r, c1.g, c1.b, 255);
    set_color(color2_, c2.r, c2.g, c2.b, 255);
}

int dBilevelColormap::closest_color(int r, int g, int b) const {
    if (size() <= color2_) return -1;
    const auto& a = (*this)[color1_];
    const auto& c = (*this)[color2_];
    int d1 = std::abs(r - a.r) + std::abs(g - a.g) + std::abs(b - a.b);
    int d2 = std::abs(r - c.r) + std::abs(g - c.g) + std::abs(b - c.b);
    // A tie goes to the second colour. With black and white, grey 127 gives 381 against 384 and
    // picks black.
    return d1 < d2 ? color1_ : color2_;
}

dGreyscaleColormap::dGreyscaleColormap() {
    if (!allocate(256)) return;
    for (int i = 0; i < 256; ++i)
        set_color(i, i, i, i, 255);
}

int dGreyscaleColormap::closest_color(int r, int g, int b) const {
    // Entry i is grey i, so the luminance is itself the index.
    return dLuminance(r, g, b) & 0xFF;
}
