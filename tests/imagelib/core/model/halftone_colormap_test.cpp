#include <gtest/gtest.h>

#include <algorithm>

#include "core/model/halftone_colormap.h"

TEST(HalftoneColormap, TwoByTwoPatternOnMidGrey) {
    const dHalftoneColormap map(0, 0);
    ASSERT_EQ(map.error(), 0);
    ASSERT_EQ(map.size(), 2);
    EXPECT_EQ(map.type(), dBilevelColormapType);
    EXPECT_EQ(map.threshold(0, 0), 31);
    EXPECT_EQ(map.threshold(1, 0), 158);
    EXPECT_EQ(map.threshold(0, 1), 221);
    EXPECT_EQ(map.threshold(1, 1), 94);

    // A grey of luminance 100 is light where the threshold is 31 or 94, tiled every 2 x 2.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(map.dither(x, y, 100, 100, 100), (x + y) % 2 == 0 ? 1 : 0) << x << "," << y;
    // The comparison is strict: a luminance equal to the threshold stays dark.
    EXPECT_EQ(map.dither(0, 0, 31, 31, 31), 0);
    EXPECT_EQ(map.dither(0, 0, 32, 32, 32), 1);
}

TEST(HalftoneColormap, PatternNumbersClampAndExtremesNeverDither) {
    struct Case {
        int pattern, width, first_threshold, last_threshold;
    };
    // Thresholds of the cells of order 1 and n for each pattern size.
    for (const Case c : {Case{-3, 2, 31, 221}, Case{1, 4, 7, 245}, Case{3, 4, 7, 245},
                         Case{4, 6, 3, 249}, Case{9, 6, 3, 249}}) {
        const dHalftoneColormap map(c.pattern, 0);
        ASSERT_EQ(map.pattern_width(), c.width) << c.pattern;
        ASSERT_EQ(map.pattern_height(), c.width) << c.pattern;
        int lowest = 255, highest = 0;
        for (int y = 0; y < c.width; ++y)
            for (int x = 0; x < c.width; ++x) {
                lowest = std::min(lowest, map.threshold(x, y));
                highest = std::max(highest, map.threshold(x, y));
                EXPECT_EQ(map.dither(x, y, 0, 0, 0), 0);
                EXPECT_EQ(map.dither(x, y, 255, 255, 255), 1);
            }
        EXPECT_EQ(lowest, c.first_threshold) << c.pattern;
        EXPECT_EQ(highest, c.last_threshold) << c.pattern;
    }
    // Pattern 5 starts its order at the second cell of its second row.
    const dHalftoneColormap five(5, 0);
    EXPECT_EQ(five.threshold(1, 1), 3);
    EXPECT_EQ(five.threshold(1, 4), 249);
}

TEST(HalftoneColormap, SystemColoursMoveBlackAndWhiteToTenAndEleven) {
    const dHalftoneColormap map(2, 1);
    ASSERT_EQ(map.size(), 256);
    EXPECT_EQ(map.wsc(), 1);
    EXPECT_EQ(map[10].r, 0);
    EXPECT_EQ(map[11].r, 255);
    EXPECT_EQ(map[249].r, 255); // a system colour in place
    EXPECT_EQ(map.dither(5, 7, 0, 0, 0), 10);
    EXPECT_EQ(map.dither(5, 7, 255, 255, 255), 11);
}
