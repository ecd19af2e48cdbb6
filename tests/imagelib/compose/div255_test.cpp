/*
 * Checks the division by 255 over every product of two bytes, and the division by alpha at chosen
 * edges.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "compose/div255.h"

TEST(Div255, RoundingsOverEveryProductOfTwoBytes) {
    int rounded_down = 0, differ = 0;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const int p = a * b;
            const int nearest = int(std::floor(p / 255.0 + 0.5));
            if (div255(p) != nearest) {
                // A result that misses the nearest integer must be exactly one below it.
                EXPECT_EQ(div255(p), nearest - 1) << p;
                ++rounded_down;
            }
            if (div255(p) != div255_mmx(p)) ++differ;
        }
    EXPECT_EQ(rounded_down, 128);
    EXPECT_EQ(differ, 234);
    for (int x = 0; x < 256; ++x) {
        EXPECT_EQ(div255(255 * x), x);
        EXPECT_EQ(div255_mmx(255 * x), x);
    }
}

TEST(Div255, DivideByAlphaTruncatesTowardZero) {
    // Starts at 1 because n / d is undefined for 0. The negatives tell truncation from flooring:
    // -3 / 2 must give -1.
    for (int d = 1; d < 256; ++d)
        for (int n : {0, 1, d - 1, d, d + 1, 65025, -65025, -d, -d - 1, 255 * 255 * 255,
                      255 * 255 * 255 - 1, -255 * 255 * 255})
            ASSERT_EQ(dDivideByAlpha(n, d), n / d) << n << " / " << d;
}
