/*
 * Checks how colours are stored in colormaps and how a requested colour is turned into an index.
 * Plain maps are filled entry by entry and searched for the nearest usable colour, while the fixed
 * maps (cube, 8-8-4, bilevel, greyscale) and the ordered-dither maps build their own entries and
 * are checked against known indices. With system colours switched on, a map has 256 entries and
 * the computed ones start at index 10. The last tests go through the create, destroy and palette
 * array functions, which report failures as negative codes.
 */
#include <gtest/gtest.h>

#include "core/model/colormap_exports.h"
#include "core/model/ordered_colormaps.h"

TEST(Colormap, NewEntriesAndSetColor) {
    dColormap a(3), b(3);
    EXPECT_EQ(a[0].flag, 255);
    EXPECT_EQ(a[0].id, -1);
    EXPECT_TRUE(a == b);
    // A successful set_color returns the index and also stamps it into the entry's id, which is
    // enough to make the two maps unequal.
    EXPECT_EQ(a.set_color(1, 5, 5, 5, 255), 1);
    EXPECT_EQ(a[1].id, 1);
    EXPECT_TRUE(a != b);
    // Index 3 is one past the end of a three-entry map, so it is refused with -1 and does not grow
    // the map.
    EXPECT_EQ(a.set_color(3, 5, 5, 5, 255), -1);
    EXPECT_EQ(dColormap(-4).size(), -4);
}

TEST(Colormap, ClosestColorSkipsUnusableAndPrefersLowerIndex) {
    dColormap map(4);
    EXPECT_EQ(map.closest_color(1, 2, 3), -1); // no entry assigned yet
    map.set_color(0, 10, 10, 10, 255);
    map.set_color(1, 12, 10, 10, 255);
    map.set_color(2, 11, 10, 10, 0); // unusable flag
    map.set_color(3, 11, 11, 10, 255);
    // Entry 2 matches exactly but its flag of 0 rules it out. Entry 3 is also at distance 1, so
    // the lowest index decides.
    EXPECT_EQ(map.closest_color(11, 10, 10), 0); // 0 and 1 tie at distance 1
    EXPECT_EQ(map.closest_color(11, 11, 10), 3);
    // A plain map has no dither pattern: the position (5, 5) plays no part and the exact match,
    // entry 1, is returned.
    EXPECT_EQ(map.dither(5, 5, 12, 10, 10), 1);
    EXPECT_EQ(dColormap().closest_color(0, 0, 0), -1);
}

TEST(Colormap, SetSizeKeepsEntries) {
    dColormap map(2);
    map.set_color(1, 9, 9, 9, 255);
    EXPECT_EQ(map.set_size(5), 5);
    EXPECT_EQ(map[1].r, 9);
    // Entries added by growing start out unassigned, with id -1, just as in a new map.
    EXPECT_EQ(map[4].id, -1);
    EXPECT_EQ(map.set_size(0), 0);
    EXPECT_EQ(map.size(), 0);
}

TEST(Colormap, SystemColours) {
    dColormap map;
    // Switching system colours on grows even an empty map to 256 entries, with the system colours
    // at both ends and unassigned black entries between them.
    EXPECT_EQ(map.set_wsc(1), 1);
    ASSERT_EQ(map.size(), 256);
    EXPECT_EQ(map[9].b, 240);
    EXPECT_EQ(map[9].id, 9);
    EXPECT_EQ(map[246].g, 251);
    EXPECT_EQ(map[255].r, 255);
    EXPECT_EQ(map[100].id, -1);
    EXPECT_EQ(map[100].r, 0);
    // The system entries are locked: 5 and 246 are refused, while 245, the last entry before the
    // upper block, can be set.
    EXPECT_EQ(map.set_color(5, 1, 1, 1, 255), -1);
    EXPECT_EQ(map.set_color(245, 1, 1, 1, 255), 245);
    EXPECT_EQ(map.set_color(246, 1, 1, 1, 255), -1);
    EXPECT_EQ(dFindWSColorID(255, 251, 240), 246);
    EXPECT_EQ(dFindWSColorID(1, 0, 0), -1);
}

TEST(FixedColormaps, ColourCube) {
    dRGBNNNColormap nine(9, 0);
    // Nine levels would need 9 x 9 x 9 = 729 entries, so the count falls back to 6, whose cube of
    // 216 fits into 256.
    EXPECT_EQ(nine.levels(), 6);
    EXPECT_EQ(nine.size(), 216);
    EXPECT_EQ(nine.closest_color(255, 255, 255), 215);
    EXPECT_EQ(nine.closest_color(0, 0, 0), 0);
    // The cube's size follows from its levels, so a resize request changes nothing and returns the
    // size it already has.
    EXPECT_EQ(nine.set_size(3), 216);
    EXPECT_EQ(nine.set_wsc(1), 0);

    dRGBNNNColormap sys(6, 1);
    ASSERT_EQ(sys.size(), 256);
    EXPECT_EQ(sys.wsc(), 1);
    EXPECT_EQ(sys[10].id, 10);
    // The cube is shifted up by 10, so its white moves from 215 to 10 + 215 = 225.
    EXPECT_EQ(sys[225].r, 255);
    EXPECT_EQ(sys[225].b, 255);
    EXPECT_EQ(sys[7].r, 192);
    EXPECT_EQ(sys.closest_color(255, 255, 255), 225);

    dRGBNNNColormap three(3, 0);
    EXPECT_EQ(three[1].r, 128); // 127.5 rounds to nearest
    // 200 is 55 away from 255 but 72 away from 128, so red takes level 2. Red varies fastest and
    // green counts in steps of 3, hence index 3 for green level 1 on the next line.
    EXPECT_EQ(three.closest_color(200, 0, 0), 2);
    EXPECT_EQ(three.closest_color(0, 100, 0), 3);
}

TEST(FixedColormaps, RGB884BilevelGreyscale) {
    dRGB884Colormap c884;
    EXPECT_EQ(c884.closest_color(255, 255, 255), 255);
    EXPECT_EQ(c884.closest_color(0, 0, 0), 0);
    EXPECT_EQ(c884[255].r, 255);
    // Red sits in the top three bits, so 0x20 is red level 1 of 7: 255 / 7 = 36.4, stored as 36.
    // Blue has the low two bits, where 3 is full blue.
    EXPECT_EQ(c884[0x20].r, 36);
    EXPECT_EQ(c884[3].b, 255);
    EXPECT_EQ(c884.set_size(4), 256);

    dBilevelColormap plain;
    EXPECT_EQ(plain.size(), 2);
    EXPECT_EQ(plain[0].r, 0);
    EXPECT_EQ(plain[1].r, 255);
    ARGB c1(0, 0, 0), c2(0, 0, 2);
    dBilevelColormap near(&c1, &c2, 0);
    // (0, 0, 1) is equally far from both colours; here the tie goes to the second colour, unlike
    // the lowest-index rule of a plain map.
    EXPECT_EQ(near.closest_color(0, 0, 1), near.color2());
    dBilevelColormap sys(nullptr, nullptr, 1);
    // Null colours select the defaults, and the pair moves up to start at 10, clear of the lower
    // system entries.
    EXPECT_EQ(sys.color1(), 10);
    EXPECT_EQ(sys.size(), 256);

    dGreyscaleColormap grey;
    // The grey index is the luminance of the colour: 0.299 x 255 = 76.2, giving 76.
    EXPECT_EQ(grey.closest_color(255, 0, 0), 76);
    EXPECT_EQ(grey[200].g, 200);
}

TEST(OrderedColormaps, TwoGreyLevels) {
    dOrderedGreyColormap grey(2, 0);
    ASSERT_EQ(grey.size(), 2);
    int white_cells = 0;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) {
            EXPECT_EQ(grey.dither(x, y, 255, 255, 255), 1);
            white_cells += grey.dither(x, y, 128, 128, 128);
        }
    // Thresholds run 0..253 over the 256 cells; those below 128 turn a luminance of 128 white.
    EXPECT_GT(white_cells, 120);
    EXPECT_LT(white_cells, 136);
    EXPECT_EQ(grey.dither(0, 0, 128, 128, 128), 1); // threshold 0
    // Even at the cell with threshold 0 black stays dark, because the luminance must exceed the
    // threshold.
    EXPECT_EQ(grey.dither(0, 0, 0, 0, 0), 0);

    dOrderedGreyColormap sys(16, 1);
    // White is the last of 16 grey levels, index 15, moved up by 10 for the system colours.
    EXPECT_EQ(sys.dither(3, 3, 255, 255, 255), 25);
}

TEST(OrderedColormaps, ColourCubeDither) {
    dOrderedDitherColormap cube(2, 0);
    // With two levels per channel the channels weigh 1, 2 and 4, so full red and full blue without
    // green give 1 + 4 = 5 at whatever cell.
    EXPECT_EQ(cube.dither(7, 9, 255, 0, 255), 5);
    EXPECT_EQ(cube.dither(7, 9, 0, 0, 0), 0);
    // Pure red at its upper level has index 1, so adding up the indices counts the lit cells: 256
    // x 64 / 255 is about 64.
    int red = 0;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            red += cube.dither(x, y, 64, 0, 0);
    EXPECT_GT(red, 50); // about a quarter of the cells
    EXPECT_LT(red, 80);
}

TEST(ColormapExports, CreateAndDestroy) {
    dColormap* plain = dCreateColormap(4);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->size(), 4);
    // The cast picks the copying overload; a null source gives a default cube of 6 levels instead
    // of failing.
    dRGBNNNColormap* cube = dCreateRGBNNNColormap(static_cast<const dRGBNNNColormap*>(nullptr));
    EXPECT_EQ(cube->levels(), 6);
    // Copying a cube through the plain function keeps its 216 entries but gives a plain map, which
    // is why the two are destroyed by different functions.
    dColormap* copy = dCreateColormap(cube);
    EXPECT_EQ(copy->type(), dPlainColormapType);
    EXPECT_EQ(copy->size(), 216);
    dDestroyColormap(plain);
    dDestroyColormap(copy);
    dDestroyRGBNNNColormap(cube);
    dDestroyColormap(nullptr);
}

TEST(ColormapExports, PaletteArrays) {
    dGreyscaleColormap grey;
    PALETTEENTRY four[4];
    ASSERT_EQ(dGetColormapEntries(four, 4, &grey), 0);
    EXPECT_EQ(four[3].peRed, 3);
    EXPECT_EQ(four[3].peFlags, PC_NOCOLLAPSE);
    EXPECT_EQ(dGetColormapEntries(four, 0, &grey), -1100);
    // The failure code is also left on the colormap that was passed in.
    EXPECT_EQ(grey.error(), -1100);

    RGBQUAD quads[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    // A greyscale map has fixed entries and refuses new ones, whereas the plain map below is
    // resized from 1 to 3 to fit the array.
    EXPECT_EQ(dSetColormapEntries(&grey, quads, 3), -1100);
    dColormap map(1);
    ASSERT_EQ(dSetColormapEntries(&map, quads, 3), 0);
    ASSERT_EQ(map.size(), 3);
    // RGBQUAD lists blue first, so {7, 8, 9, 0} means blue 7, green 8, red 9.
    EXPECT_EQ(map[2].r, 9);
    EXPECT_EQ(map[2].b, 7);
    EXPECT_EQ(map[2].id, 2);

    RGBQUAD out[5];
    // Filling with 9 first makes the zeros written past the map's three entries visible.
    std::fill(std::begin(out), std::end(out), RGBQUAD{9, 9, 9, 9});
    ASSERT_EQ(dGetColormapEntries(out, 5, &map), 0);
    EXPECT_EQ(out[0].rgbRed, 3);
    EXPECT_EQ(out[4].rgbRed, 0); // zero-filled beyond the colormap
}
