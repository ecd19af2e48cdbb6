/*
 * Checks a line through two points that is held as fixed-point coefficients, with 16384 standing
 * for 1: a and b give y from x, c and d give x from y.
 */
#include <gtest/gtest.h>

#include "core/model/linear_eqi.h"

TEST(LinearEqi, SlopesAndInterceptsOfOrdinaryLines) {
    const dLinearEqi line(dPoint(2, 1), dPoint(6, 3)); // y = x / 2
    // a is 16384 * 2 / 4 and c is 16384 * 4 / 2.
    EXPECT_EQ(line.raw_a(), 8192);
    EXPECT_EQ(line.raw_c(), 32768);
    EXPECT_EQ(line.raw_b(), 1 * 16384 - 2 * 8192);
    EXPECT_EQ(line.raw_d(), 2 * 16384 - 1 * 32768);
    EXPECT_EQ(line.y(10), 5);
    EXPECT_EQ(line.x(4), 8);

    // Divisions truncate toward zero: slope -1/3.
    const dLinearEqi steep(dPoint(0, 0), dPoint(3, -1));
    EXPECT_EQ(steep.raw_a(), -5461);
    EXPECT_EQ(steep.raw_c(), -49152);

    dLinearEqi moved = line;
    // The slope stays and the line now passes through (0, 10), so x = 4 gives 10 + 2.
    moved.modify(dPoint(0, 10));
    EXPECT_EQ(moved.raw_a(), line.raw_a());
    EXPECT_EQ(moved.y(4), 12);
}

TEST(LinearEqi, AxisParallelLinesUseStandInSlopes) {
    const dLinearEqi flat(dPoint(0, 5), dPoint(10, 5));
    EXPECT_EQ(flat.raw_a(), 1);
    EXPECT_EQ(flat.raw_c(), 0x40000000);
    // A raw slope of 1 moves y by at most 8192 / 16384 = 0.5 here: x = -8192 gives 4.5, which
    // still rounds to 5.
    for (int x : {-8192, -1, 0, 500, 8191})
        EXPECT_EQ(flat.y(x), 5) << x;

    const dLinearEqi upright(dPoint(7, 0), dPoint(7, 9));
    EXPECT_EQ(upright.raw_a(), 0x40000000);
    EXPECT_EQ(upright.raw_c(), 1);
    for (int y : {-8192, 3, 8191})
        EXPECT_EQ(upright.x(y), 7) << y;

    // Equal points count as vertical.
    const dLinearEqi point(dPoint(4, 4), dPoint(4, 4));
    EXPECT_EQ(point.raw_a(), 0x40000000);
}

TEST(LinearEqi, RoundedAccessorsRoundHalfUp) {
    // raw_a = -8192, -8193 and 8192: slopes -0.5, just below -0.5 and 0.5.
    EXPECT_EQ(dLinearEqi(dPoint(0, 0), dPoint(2, -1)).a(), 0);
    EXPECT_EQ(dLinearEqi(dPoint(0, 0), dPoint(2, 1)).a(), 1);
    dLinearEqi below(dPoint(0, 0), dPoint(16384, -8193));
    EXPECT_EQ(below.raw_a(), -8193);
    EXPECT_EQ(below.a(), -1);
}
