/*
 * Checks the cells that WipeCells returns for a wipe kind, a screen width and height, and a cell
 * count. Cells compare by value and vectors by position, so an equality here fixes the drawing
 * order as well as the shapes. Kinds whose exact cells matter are compared with literal lists,
 * while larger grids go through coverage(), which counts how many cells touch each pixel. The
 * random kind draws on a generator that dSrand seeds, so that test must seed it before each call
 * it wants to repeat.
 */
#include <gtest/gtest.h>

#include <vector>

#include "animator/transitions/wipe_cells.h"
#include "core/model/crt_random.h"

namespace {

using Cells = std::vector<WipeCell>;

// How many cells cover each pixel of the screen (cells clipped to it).
std::vector<int> coverage(const Cells& cells, int w, int h) {
    // The counts are stored row by row, so pixel (x, y) is at y * w + x.
    std::vector<int> count(size_t(w * h), 0);
    // Right and bottom are exclusive. Clipping is needed because a cell may reach past the screen,
    // and its outside part would otherwise index beyond the vector.
    for (const WipeCell& p : cells)
        for (int y = std::max(p.top, 0); y < std::min(p.bottom, h); ++y)
            for (int x = std::max(p.left, 0); x < std::min(p.right, w); ++x)
                ++count[size_t(y * w + x)];
    return count;
}

} // namespace

TEST(WipeCells, StripsSplitTheSideLongerPartsFirst) {
    // 10 rows in 3 strips give 3 each with 1 left over, which goes to the first strip: heights 4,
    // 3, 3.
    const Cells down = WipeCells(17, 8, 10, 3);
    EXPECT_EQ(down, (Cells{{0, 0, 8, 4}, {0, 4, 8, 7}, {0, 7, 8, 10}}));
    // Kind 18 has the same strips as 17 in reverse order, so the longer strip stays at the top and
    // comes last.
    EXPECT_EQ(WipeCells(18, 8, 10, 3), (Cells{{0, 7, 8, 10}, {0, 4, 8, 7}, {0, 0, 8, 4}}));
    // The same split across the width: 5 columns in 2 strips give 3 and 2, and kind 19 reverses
    // them.
    EXPECT_EQ(WipeCells(20, 5, 2, 2), (Cells{{0, 0, 3, 2}, {3, 0, 5, 2}}));
    EXPECT_EQ(WipeCells(19, 5, 2, 2), (Cells{{3, 0, 5, 2}, {0, 0, 3, 2}}));
}

TEST(WipeCells, RectanglesGoFromTheOuterRingInward) {
    const Cells five = WipeCells(34, 10, 10, 5);
    ASSERT_EQ(five.size(), 5u);
    // Ring 1 of 10 x 10 with two rings: step 2 and remainder 2 (one pixel from each side).
    EXPECT_EQ(five[0], (WipeCell{0, 0, 10, 3}));
    // After the top side come the right, bottom and left ones, each 3 pixels thick. That leaves
    // the 4 x 4 centre from 3 to 7 as the fifth cell.
    EXPECT_EQ(five[1], (WipeCell{7, 3, 10, 10}));
    EXPECT_EQ(five[2], (WipeCell{0, 7, 7, 10}));
    EXPECT_EQ(five[3], (WipeCell{0, 3, 3, 10}));
    EXPECT_EQ(five[4], (WipeCell{3, 3, 7, 7}));
    const Cells inward = WipeCells(33, 10, 10, 5);
    EXPECT_EQ(inward.front(), five.back());
    EXPECT_EQ(inward.back(), five.front());

    // With seven cells the first four still form the ring, and the last three share the 4 x 4
    // centre.
    const Cells seven = WipeCells(34, 10, 10, 7);
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_EQ(seven[4], (WipeCell{3, 3, 7, 4}));
    EXPECT_EQ(seven[5], (WipeCell{5, 4, 7, 7}));
    EXPECT_EQ(seven[6], (WipeCell{3, 4, 5, 7}));
    // Each centre pixel must be covered exactly once and nothing outside it, so the three inner
    // cells neither overlap nor leave a gap.
    const std::vector<int> inner = coverage(Cells(seven.begin() + 4, seven.end()), 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(inner[size_t(y * 10 + x)], x >= 3 && x < 7 && y >= 3 && y < 7 ? 1 : 0);
}

TEST(WipeCells, SpiralRunsClockwiseFromTheTopLeft) {
    const Cells spiral = WipeCells(22, 4, 4, 16);
    // Each pair is {band, cell}, that is row then column, while WipeCell starts with left and then
    // top.
    const int order[][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2},
                            {3, 1}, {3, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};
    ASSERT_EQ(spiral.size(), 16u);
    for (size_t i = 0; i < spiral.size(); ++i) {
        // Cells are one pixel wide and two high. Step 4 is {1, 3}, which gives {3, 1, 4, 3}; cells
        // of band 3 end at row 5, below the 4-row screen.
        const int band = order[i][0], cell = order[i][1];
        EXPECT_EQ(spiral[i], (WipeCell{cell, band, cell + 1, band + 2})) << i;
    }
    const Cells outward = WipeCells(21, 4, 4, 16);
    EXPECT_EQ(outward.front(), spiral.back());
}

TEST(WipeCells, OnePixelScreensOpenFromTheMiddle) {
    // The second list is the first one read backwards, since kind 21 runs the spiral of kind 22 in
    // reverse.
    const int kind22[] = {4, 3, 5, 2, 1, 0};
    const int kind21[] = {0, 1, 2, 5, 3, 4};
    const Cells out = WipeCells(22, 6, 1, 6), in = WipeCells(21, 6, 1, 6);
    const Cells mosaic = WipeCells(65, 1, 6, 6);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(out[i].left, kind22[i]);
        EXPECT_EQ(in[i].left, kind21[i]);
        EXPECT_EQ(mosaic[i].top, kind22[i]);
    }
}

TEST(WipeCells, GridWipesCoverTheScreen) {
    struct Case {
        int kind, w, h, n;
    };
    // Each count is below the number of pixels, as with 99 cells for 1 x 100, so some cells must
    // cover more than one pixel.
    for (const Case& c :
         {Case{21, 7, 5, 12}, Case{22, 16, 9, 30}, Case{65, 16, 9, 30}, Case{66, 5, 5, 24},
          Case{65, 1, 100, 99}, Case{22, 2, 50, 99}, Case{34, 11, 7, 13}, Case{33, 3, 3, 5}}) {
        const Cells cells = WipeCells(c.kind, c.w, c.h, c.n);
        EXPECT_EQ(int(cells.size()), c.n) << c.kind;
        // More than one cell on a pixel is allowed here; only a pixel left bare is an error.
        for (int covered : coverage(cells, c.w, c.h))
            EXPECT_GE(covered, 1) << c.kind << " " << c.w << "x" << c.h;
    }
}

TEST(WipeCells, MosaicStaggersItsGroups) {
    // Four bands of four cells in two groups; group 1's sequence starts at its third cell.
    const Cells regular = WipeCells(65, 4, 4, 16);
    ASSERT_EQ(regular.size(), 16u);
    // The first cell of group 0, then the last group's first (rotated by 2) cell.
    EXPECT_EQ(regular[0], (WipeCell{0, 0, 1, 2}));
    // Band 2 opens the second group and starts at cell 2, hence left 2 and top 2. The next cell is
    // back in band 0 at cell 1, so the groups take turns.
    EXPECT_EQ(regular[1], (WipeCell{2, 2, 3, 4}));
    EXPECT_EQ(regular[2], (WipeCell{1, 0, 2, 2}));
}

TEST(WipeCells, RandomMosaicReplaysWithTheSameSeed) {
    dSrand(7);
    const Cells a = WipeCells(66, 8, 8, 40);
    // The first call has used up random numbers, so the seed must be set again to get the same
    // order.
    dSrand(7);
    const Cells b = WipeCells(66, 8, 8, 40);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, WipeCells(65, 8, 8, 40));
}
