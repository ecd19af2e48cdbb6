/*
 * Checks the preset palettes from two sides: the table that names them and the functions that fill
 * a dColormap. Entries are compared as "r,g,b" text, so a failure prints the colour itself.
 * Refused requests must return false and leave the colormap as it was.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "animator/res/anm_strings.h"
#include "animator/utils/preset_palettes.h"
#include "core/model/colormap.h"

namespace {

std::string rgb(const dColormap& map, int i) {
    return std::to_string(map[i].r) + "," + std::to_string(map[i].g) + "," +
           std::to_string(map[i].b);
}

} // namespace

TEST(PresetPalettes, TheTableListsNineTypesWithTheirNames) {
    // The table has no separate length; an entry of type 0 ends it. Types count up from 1, so type
    // t stands at index t - 1.
    const PresetPaletteEntry* table = GetPresetPaletteTable();
    int n = 0;
    for (; table[n].type != 0; ++n)
        EXPECT_EQ(table[n].type, n + 1);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(table[9].string_id, 0);
    EXPECT_EQ(LoadAnmString(uint32_t(table[0].string_id)), "16-colors");
    EXPECT_EQ(LoadAnmString(uint32_t(table[4].string_id)), "216-colors - web safe");
    EXPECT_EQ(LoadAnmString(uint32_t(table[8].string_id)), "256-colors - gray scale");
}

TEST(PresetPalettes, EachTypeBuildsItsEntries) {
    struct Case {
        int type, count;
        int index;
        const char* colour;
    };
    // Blue changes fastest in the cubes. Type 7 has four blue levels, so entry 1 is blue 85 and
    // entry 4 is the first green step, 255 / 7 = 36. Type 2 has three levels, and its middle one,
    // 127.5, is rounded up to 128.
    const Case cases[] = {
        {1, 16, 8, "192,192,192"},    {1, 16, 13, "255,0,255"}, {2, 27, 1, "0,0,128"},
        {3, 64, 2, "0,0,170"},        {4, 125, 3, "0,0,191"},   {5, 216, 1, "0,0,51"},
        {6, 252, 1, "0,0,51"},        {7, 256, 1, "0,0,85"},    {7, 256, 4, "0,36,0"},
        {7, 256, 255, "255,255,255"}, {8, 128, 1, "2,2,2"},     {9, 256, 128, "128,128,128"},
    };
    for (const Case& c : cases) {
        dColormap map;
        ASSERT_TRUE(MakePresetPalette(map, c.type)) << c.type;
        ASSERT_EQ(map.size(), c.count) << c.type;
        EXPECT_EQ(rgb(map, c.index), c.colour) << c.type << " entry " << c.index;
        EXPECT_EQ(map[c.index].flag, 255);
        EXPECT_EQ(map[c.index].id, c.index);
    }

    // The 6 × 7 × 6 cube's green channel takes seven levels.
    dColormap map;
    ASSERT_TRUE(MakePresetPalette(map, 6));
    std::set<int> greens;
    for (int i = 0; i < map.size(); ++i)
        greens.insert(map[i].g);
    // Level k is 255 * k / 6 rounded to the nearest, with halves going up: 42.5 becomes 43 and
    // 212.5 becomes 213.
    EXPECT_EQ(greens, (std::set<int>{0, 43, 85, 128, 170, 213, 255}));
}

TEST(PresetPalettes, RefusesWhatItCannotBuild) {
    dColormap map;
    // Two is the smallest gray palette, just black and white. Its size also serves below to show
    // that the refusals changed nothing.
    ASSERT_TRUE(MakeGrayPalette(map, 2));
    EXPECT_EQ(rgb(map, 0), "0,0,0");
    EXPECT_EQ(rgb(map, 1), "255,255,255");
    for (int count : {1, 257})
        EXPECT_FALSE(MakeGrayPalette(map, count)) << count;
    // One level on an axis is refused even though 1 * 4 * 4 = 16 entries would fit.
    EXPECT_FALSE(MakeColorCubePalette(map, 1, 4, 4));
    EXPECT_FALSE(MakeColorCubePalette(map, 7, 7, 6)); // 294 entries
    for (int type : {0, 10, -1})
        EXPECT_FALSE(MakePresetPalette(map, type)) << type;
    EXPECT_EQ(map.size(), 2); // untouched by the refusals

    // A colormap that keeps the system colours refuses entry 0.
    dColormap system;
    system.set_wsc(1);
    EXPECT_FALSE(MakeGrayPalette(system, 16));
}
