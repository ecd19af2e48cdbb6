/*
 * Tests the arithmetic that scales a size into a box and places an item within an area. Both
 * functions work on plain integers, so the tables give the exact rounded results.
 */
#include <gtest/gtest.h>

#include "animator/utils/size_fitting.h"

TEST(SizeFitting, FitsASizeIntoABox) {
    struct Case {
        int w, h, max_w, max_h;
        bool always;
        int rw, rh;
    };
    // Without the always flag a size that fits is left alone; with it, 100 x 50 grows to 200 x
    // 100. The tighter side sets the scale: 300 x 100 in 100 x 100 shrinks to a third, so the
    // height becomes 33.
    for (const Case& c : {
             Case{100, 50, 200, 200, false, 100, 50}, Case{100, 50, 200, 200, true, 200, 100},
             Case{300, 300, 100, 50, false, 50, 50}, Case{300, 100, 100, 100, false, 100, 33},
             Case{100, 300, 100, 100, false, 33, 100},
             Case{0, 10, 100, 100, true, 0, 10}, // nothing to scale
         }) {
        const dSize s = FitSize(c.w, c.h, c.max_w, c.max_h, c.always);
        EXPECT_EQ(s.w, c.rw) << c.w << "x" << c.h << " in " << c.max_w << "x" << c.max_h;
        EXPECT_EQ(s.h, c.rh) << c.w << "x" << c.h << " in " << c.max_w << "x" << c.max_h;
    }
}

TEST(SizeFitting, PlacesAnItemByTheGrid) {
    struct Case {
        int placement, x, y;
    };
    // The placement is row * 3 + column. The free space is 90 by 40, so placement 4 takes half of
    // each, and 9, past the last cell, gives the corner.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 45, 0}, Case{2, 90, 0}, Case{3, 0, 20},
                          Case{4, 45, 20}, Case{8, 90, 40}, Case{9, 0, 0}}) {
        const dPoint p = PlacementOffset(10, 10, 100, 50, c.placement);
        EXPECT_EQ(p.x, c.x) << c.placement;
        EXPECT_EQ(p.y, c.y) << c.placement;
    }
    const dPoint larger = PlacementOffset(15, 20, 10, 10, 4);
    EXPECT_EQ(larger.x, -2); // (10 - 15) / 2 truncated toward zero
    EXPECT_EQ(larger.y, -5);
}
