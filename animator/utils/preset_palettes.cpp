/*
 * Builds the preset palettes by number: a fixed table of sixteen colours, colour cubes and grey
 * ramps. Each builder first sets the colormap's size and then writes the entries in index order,
 * stopping at the first one refused. A failure at that stage leaves the colormap resized and
 * perhaps partly written.
 */
#include "animator/utils/preset_palettes.h"

#include <cmath>

#include "animator/res/anm_strings.h"
#include "core/model/colormap.h"

namespace {

// The type numbers must agree with the cases of MakePresetPalette, and the closing pair of zeros
// is what ends a walk through the table.
constexpr PresetPaletteEntry kPresets[] = {
    {1, IDS_ANM_PRESET_16_COLORS},  {2, IDS_ANM_PRESET_27_COLORS},
    {3, IDS_ANM_PRESET_64_COLORS},  {4, IDS_ANM_PRESET_125_COLORS},
    {5, IDS_ANM_PRESET_216_COLORS}, {6, IDS_ANM_PRESET_252_COLORS},
    {7, IDS_ANM_PRESET_256_COLORS}, {8, IDS_ANM_PRESET_128_GRAYS},
    {9, IDS_ANM_PRESET_256_GRAYS},  {0, 0},
};

constexpr unsigned char kSixteen[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

/// Level i of a channel with n levels, spread evenly over 0..255 and rounded.
int level_value(int i, int n) {
    // Needs n of at least 2, or the division is by zero; the builders check this first. Four
    // levels give 0, 85, 170, 255, and level 1 of 7 is 42.5, rounded up to 43.
    return int(std::floor(double(i) * 255.0 / double(n - 1) + 0.5));
}

bool resize(dColormap& colormap, int count) {
    return colormap.set_size(count) == count && colormap.size() == count;
}

bool set_entry(dColormap& colormap, int i, int r, int g, int b) {
    return colormap.set_color(i, r, g, b, 255) == i;
}

bool make_sixteen(dColormap& colormap) {
    if (!resize(colormap, 16)) return false;
    for (int i = 0; i < 16; ++i)
        if (!set_entry(colormap, i, kSixteen[i][0], kSixteen[i][1], kSixteen[i][2])) return false;
    return true;
}

} // namespace

const PresetPaletteEntry* GetPresetPaletteTable() {
    return kPresets;
}

bool MakeColorCubePalette(dColormap& colormap, int red_levels, int green_levels, int blue_levels) {
    if (red_levels < 2 || green_levels < 2 || blue_levels < 2 ||
        red_levels * green_levels * blue_levels > 256)
        return false;
    if (!resize(colormap, red_levels * green_levels * blue_levels)) return false;
    // The index runs along with the innermost loop: in the 6 × 7 × 6 cube, levels 1, 2, 3 land at
    // (1 × 7 + 2) × 6 + 3 = 57.
    int i = 0;
    for (int r = 0; r < red_levels; ++r)
        for (int g = 0; g < green_levels; ++g)
            for (int b = 0; b < blue_levels; ++b, ++i)
                if (!set_entry(colormap, i, level_value(r, red_levels),
                               level_value(g, green_levels), level_value(b, blue_levels)))
                    return false;
    return true;
}

bool MakeGrayPalette(dColormap& colormap, int count) {
    // The range is tested before the resize, so a bad count leaves the colormap as it was.
    if (count < 2 || count > 256 || !resize(colormap, count)) return false;
    for (int i = 0; i < count; ++i) {
        // With 256 entries the value equals the index. With 128 the steps are uneven from
        // rounding: entry 63 is 126 and entry 64 is 129.
        const int v = level_value(i, count);
        if (!set_entry(colormap, i, v, v, v)) return false;
    }
    return true;
}

bool MakePresetPalette(dColormap& colormap, int type) {
    switch (type) {
    case 1:
        return make_sixteen(colormap);
    case 2:
        return MakeColorCubePalette(colormap, 3, 3, 3);
    case 3:
        return MakeColorCubePalette(colormap, 4, 4, 4);
    case 4:
        return MakeColorCubePalette(colormap, 5, 5, 5);
    case 5:
        return MakeColorCubePalette(colormap, 6, 6, 6);
    case 6:
        return MakeColorCubePalette(colormap, 6, 7, 6);
    case 7:
        // 8 × 8 × 4 is exactly 256, the largest product the cube builder accepts.
        return MakeColorCubePalette(colormap, 8, 8, 4);
    case 8:
        return MakeGrayPalette(colormap, 128);
    case 9:
        return MakeGrayPalette(colormap, 256);
    default:
        return false;
    }
}
