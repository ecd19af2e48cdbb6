/*
 * Picks colormap indexes by ordered dithering. Each constructor builds the tables for its level
 * step; dither then clamps the channels to the tables' range, looks up levels by pixel position
 * and turns them into an index.
 */
#include "core/model/ordered_colormaps.h"

namespace {

constexpr int kBase[4][4] = {{0, 14, 3, 13}, {11, 5, 8, 6}, {12, 2, 15, 1}, {7, 9, 4, 10}};

int channel(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

void dOrderedDitherTables::build(double step) {
    for (int v = 0; v < 256; ++v) {
        quotient[v] = int(v / step);
        remainder[v] = v - int(quotient[v] * step);
    }
    // No threshold lies below a remainder of 0, so 255 stays at its quotient and is not raised a
    // level.
    remainder[255] = 0;
    // The place within a 4 x 4 cell weighs 1 and the cell's own place 1/16; for step 51 the
    // thresholds run from 0 to 50.
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col)
            threshold[16 * row + col] =
                int((kBase[row / 4][col / 4] * 0.0625 + kBase[row % 4][col % 4]) *
                        ((step - 1) * 0.0625) +
                    0.5);
}

dOrderedDitherColormap::dOrderedDitherColormap(int levels, int wsc) : dRGBNNNColormap(levels, wsc) {
    tables_.build(step());
}

int dOrderedDitherColormap::dither(int x, int y, int r, int g, int b) const {
    const int n = levels();
    return offset() + tables_.level(x, y, channel(r)) + n * tables_.level(x, y, channel(g)) +
           levelsq() * tables_.level(x, y, channel(b));
}

dOrderedGreyColormap::dOrderedGreyColormap(int count, int wsc)
    : dColormap(count < 2 ? 2 : (count > 256 ? 256 : count)) {
    // Taken from the clamped size, not count, so the divisor below is at least 1.
    const int levels = size();
    set_wsc(wsc);
    offset_ = wsc ? 10 : 0;
    const double step = 255.0 / (levels - 1);
    for (int j = 0; j < levels; ++j)
        set_color(offset_ + j, int(j * step + 0.5), int(j * step + 0.5), int(j * step + 0.5), 255);
    tables_.build(step);
}

int dOrderedGreyColormap::dither(int x, int y, int r, int g, int b) const {
    const int luminance = dLuminance(channel(r), channel(g), channel(b)) & 0xFF;
    return tables_.level(x, y, luminance) + offset_;
}
