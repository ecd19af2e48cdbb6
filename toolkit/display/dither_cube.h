#pragma once
// The colour cubes of palette displays and their 4 × 4 ordered dither. A channel value
// picks between its two nearest cube levels by comparing the Bayer matrix cell with how
// far the value lies between them; the tables turn the three choices into one palette
// index by two additions.

#include <cstdint>
#include <memory>

#include "core/model/dib_types.h"
#include "platform/drawing/palette.h"

/// The 4 × 4 Bayer matrix, indexed by (row mod 4) × 4 + (column mod 4).
extern const uint8_t kBayerMatrix[16];

/// Level i of a channel with n levels: round(i × 255 / (n − 1)).
int DitherLevel(int i, int n);
/// The level index chosen for value v (0..255) of a channel with n levels in dither cell
/// `cell`; 255 always takes the top level.
int DitherChoice(int v, int n, int cell);

/// A colour cube with its dither tables: for each cell, 256 red, 256 green and 256 blue
/// contributions whose sum is the palette index.
class vDitherCube {
  public:
    /// Builds the cube with nr × ng × nb levels (each 2..63, at most 256 colours in all);
    /// false when refused.
    bool build(int nr, int ng, int nb);

    int colour_count() const { return colour_count_; }
    const RGBQUAD* colour_table() const { return table_; }
    /// The palette index of a colour in a dither cell.
    int index(int cell, int r, int g, int b) const {
        const uint8_t* t = tables_[cell];
        return t[r] + t[256 + g] + t[512 + b];
    }
    /// The cube as a logical palette, made on first request; null when that fails.
    platform::Palette* palette();

  private:
    uint8_t tables_[16][768] = {};
    int colour_count_ = 0;
    RGBQUAD table_[256] = {};
    std::unique_ptr<platform::Palette> palette_;
};

/// The cube of toolkit drawing: 6 levels per channel, 216 colours.
vDitherCube& DitherCube();
/// The palette selected by toolkit drawing when the caller gives none (the cube's).
platform::Palette* DisplayDitherPalette();
