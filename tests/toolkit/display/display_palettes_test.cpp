/*
 * Pins down the reduced colour sets used for dithering: palettes built from a level count or from
 * the screen depth, and cubes that turn a matrix cell and a colour into an index. Colours are
 * numbered with blue fastest and red slowest in both, so an index from a six-level cube names the
 * same colour in the 216-entry palette. Building again replaces the earlier contents, and
 * release() takes the web-safe dither back to its unready state.
 */
#include <gtest/gtest.h>

#include "platform/drawing/screen_depth.h"
#include "toolkit/display/display_palettes.h"
#include "toolkit/display/dither_cube.h"

TEST(DitherPalette, CubesOfTwoToSixtyThreeLevels) {
    vDitherPalette palette;
    ASSERT_TRUE(palette.build(6));
    ASSERT_NE(palette.palette(), nullptr);
    EXPECT_EQ(palette.palette()->GetEntryCount(), 216);
    PALETTEENTRY entries[216];
    palette.palette()->GetPaletteEntries(0, 216, entries);
    const int levels[6] = {0, 51, 102, 153, 204, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(entries[i].peBlue, levels[i]);
    // With six levels the entry number is 36 r + 6 g + b, so entry 36 is one step of red alone.
    EXPECT_EQ(entries[36].peRed, 51); // red slowest
    EXPECT_EQ(entries[36].peBlue, 0);

    ASSERT_TRUE(palette.build(2));
    EXPECT_EQ(palette.colour_count(), 8);
    palette.palette()->GetPaletteEntries(0, 8, entries);
    EXPECT_EQ(entries[7].peRed, 255);
    EXPECT_FALSE(palette.build(1));
    EXPECT_FALSE(palette.build(64));
    ASSERT_TRUE(palette.build(7)); // 343 colours: counted, but no palette
    EXPECT_EQ(palette.colour_count(), 343);
    EXPECT_EQ(palette.palette(), nullptr);
}

TEST(DitherPalette, FollowsTheDisplayDepth) {
    platform::DeviceContext dc;
    vDitherPalette palette;
    struct Case {
        // A count of 0 stands for no palette at all, which is expected at 9 bits and above.
        int bits, colours;
    } cases[] = {{32, 0}, {16, 0}, {9, 0}, {8, 216}, {4, 8}};
    for (const Case& c : cases) {
        platform::ScopedScreenDepth depth(c.bits);
        palette.init_for_display(&dc);
        EXPECT_EQ(palette.palette() ? palette.palette()->GetEntryCount() : 0, c.colours) << c.bits;
    }
}

TEST(DitherCube, OrderedDitherBetweenNeighbourLevels) {
    const vDitherCube& cube = DitherCube();
    EXPECT_EQ(cube.colour_count(), 216);
    // 128 lies between levels 2 (102) and 3 (153). The three channels step alike, so the index is
    // 3 * 43 = 129 or 2 * 43 = 86, where 43 = 36 + 6 + 1.
    EXPECT_EQ(cube.index(0, 128, 128, 128), 129); // level 153 where the matrix is 0
    EXPECT_EQ(cube.index(12, 128, 128, 128), 86); // level 102 where it is 15
    // Channels already on a level must not move in any cell, or flat black, white and red would
    // show a pattern.
    for (int cell = 0; cell < 16; ++cell) {
        EXPECT_EQ(cube.index(cell, 255, 255, 255), 215);
        EXPECT_EQ(cube.index(cell, 0, 0, 0), 0);
        EXPECT_EQ(cube.index(cell, 255, 0, 0), 180);
    }
    EXPECT_EQ(cube.colour_table()[129].rgbGreen, 153);
    EXPECT_EQ(cube.colour_table()[129].rgbReserved, 255);
    ASSERT_NE(DisplayDitherPalette(), nullptr);
    EXPECT_EQ(DisplayDitherPalette()->GetEntryCount(), 216);

    vDitherCube odd;
    // 7 * 7 * 7 = 343 colours exceed what a byte can index, while 8 * 8 * 4 = 256 just fit.
    EXPECT_FALSE(odd.build(7, 7, 7));
    ASSERT_TRUE(odd.build(8, 8, 4)); // 256 colours, blue fastest
    EXPECT_EQ(odd.index(0, 255, 255, 255), 255);
    EXPECT_EQ(odd.colour_table()[3].rgbBlue, 255);
}

TEST(WebSafeDither, BuildsTablesAndPaletteOnDemand) {
    vWebSafeDither dither;
    EXPECT_FALSE(dither.ready());
    ASSERT_TRUE(dither.build());
    EXPECT_TRUE(dither.ready());
    EXPECT_EQ(dither.palette()->GetEntryCount(), 216);
    EXPECT_EQ(dither.index(5, 255, 255, 255), 215);
    EXPECT_EQ(dither.index(0, 128, 128, 128), DitherCube().index(0, 128, 128, 128));
    dither.release();
    EXPECT_FALSE(dither.ready());
    EXPECT_EQ(dither.palette(), nullptr);

    ASSERT_NE(CapturePalette(), nullptr);
    PALETTEENTRY entry;
    CapturePalette()->GetPaletteEntries(1 * 36 + 2 * 6 + 3, 1, &entry);
    EXPECT_EQ(entry.peRed, 51);
    EXPECT_EQ(entry.peGreen, 102);
    EXPECT_EQ(entry.peBlue, 153);
}
