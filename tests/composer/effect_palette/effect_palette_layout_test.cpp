/*
 * Checks the arithmetic behind the palette without creating a widget: how stored numbers become a
 * size index and a page, how large a button is, and where the buttons of a page lie. The button
 * size feeds the grid, which yields the cells and the total extent.
 */
#include "composer/effect_palette/effect_palette_layout.h"

#include <gtest/gtest.h>

#include <cstdint>

// One stored number is tried as both settings, whose ranges differ: 4 and 5 are sizes but not
// pages. A refused size becomes index 1, a refused page 0.
TEST(EffectPaletteLayout, StoredSettingsOutsideTheirRangeTakeTheDefaults) {
    struct Case {
        uint32_t stored;
        int size_index;
        int page;
    } cases[] = {{0, 0, 0}, {3, 3, 3}, {5, 5, 0}, {4, 4, 0},
                 {6, 1, 0}, {9, 1, 0}, {7, 1, 0}, {uint32_t(-1), 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ThumbnailSizeIndex(c.stored), c.size_index) << c.stored;
        EXPECT_EQ(StoredEffectPage(c.stored), c.page) << c.stored;
    }
    EXPECT_STREQ(ThumbnailSizeTable()[1].text, "48 x 48");
    EXPECT_EQ(ThumbnailSizeTable()[5].size, 128);
}

TEST(EffectPaletteLayout, ButtonsSizeToTheWiderOfNameAndThumbnail) {
    // Width is the wider part plus 10, 70 + 10 = 80; height is 48 + 13 + 15 = 76. At 96 pixels the
    // thumbnail is wider: 96 + 10 = 106.
    EXPECT_EQ(EffectButtonSize(70, 13, 48), QSize(80, 76));
    EXPECT_EQ(EffectButtonSize(70, 13, 96), QSize(106, 124));
}

TEST(EffectPaletteLayout, PageGridFillsRowsLeftToRightWithOnePixelGaps) {
    const QSize button(80, 76);
    // 250 pixels hold three 81-pixel cells; 20 buttons take seven rows.
    const EffectGrid grid = EffectGridFor(250, button, 20);
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.rows, 7);
    EXPECT_EQ(grid.Cell(0), QRect(1, 1, 80, 76));
    // Index 4 is row 1, column 1: x = 1 + 81 and y = 1 + 77.
    EXPECT_EQ(grid.Cell(4), QRect(82, 78, 80, 76));
    EXPECT_EQ(grid.Extent(), QSize(3 * 81 + 1, 7 * 77 + 1));
    // A view narrower than a button still has one column.
    const EffectGrid narrow = EffectGridFor(30, button, 5);
    EXPECT_EQ(narrow.columns, 1);
    EXPECT_EQ(narrow.Cell(2).topLeft(), QPoint(1, 155));
    // An empty page has no rows, which leaves only the one-pixel margin.
    EXPECT_EQ(EffectGridFor(250, button, 0).Extent().height(), 1);
}
