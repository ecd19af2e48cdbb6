#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/pixels/color_space.h"
#include "toolkit/effects/button_effect.h"
#include "toolkit/effects/effect_test_images.h"

namespace {

/// A w x h grey image of one luma, half transparent, so that every step shows.
ImagePtr MakeGrey(int32_t w, int32_t h, uint8_t grey = 128) {
    ImagePtr image(dCreateDirectImage());
    image->set_dimension(w, h, nullptr);
    for (int32_t y = 0; y < h; ++y)
        std::fill_n(image->pixels(y), w, 0x80000000u | grey * 0x010101u);
    return image;
}

/// The luma change of pixel (x, y) from the source to the result.
int LumaStep(const dDirectImage& before, const dDirectImage& after, int32_t x, int32_t y) {
    auto luma = [](uint32_t p) {
        uint8_t l = 0, u = 0, v = 0;
        dTransformYUV(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), &l, &u, &v);
        return int(l);
    };
    return luma(after.pixels(y)[x]) - luma(before.pixels(y)[x]);
}

/// The steps of a raised button by edge: top, left, right, bottom; 0 inside.
std::vector<std::vector<int>> StepMap(int32_t w, int32_t h, int32_t level, int32_t intensity) {
    ImagePtr source = MakeGrey(w, h);
    kroEffectButton button(level, intensity);
    ImagePtr result(button.apply(source.get()));
    std::vector<std::vector<int>> map(h, std::vector<int>(w));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            map[y][x] = LumaStep(*source, *result, x, y);
    return map;
}

TEST(ButtonEffect, ClampsLevelAndIntensity) {
    kroEffectButton button(1, 1);
    EXPECT_EQ(button.set_level(-25), -10);
    EXPECT_EQ(button.set_level(11), 10);
    EXPECT_EQ(button.set_intensity(0), 1);
    EXPECT_EQ(button.set_intensity(9), 8);
    const kroEffectButton made(-30, 20);
    EXPECT_EQ(made.level(), -10);
    EXPECT_EQ(made.intensity(), 8);
    kroEffectButton copy(1, 1);
    copy = made;
    EXPECT_TRUE(copy == made);
}

TEST(ButtonEffect, RaisedBevelLightensTopAndLeftAndDarkensTheOthers) {
    // Level 10 on 12 x 40 is held to a bevel of 12 / 2 - 1 = 5 pixels.
    const auto map = StepMap(12, 40, 10, 1);
    EXPECT_EQ(map[0][6], 16);   // top band
    EXPECT_EQ(map[4][6], 16);   // its last row
    EXPECT_EQ(map[20][0], 8);   // left band
    EXPECT_EQ(map[20][4], 8);   // its last column
    EXPECT_EQ(map[20][5], 0);   // inside
    EXPECT_EQ(map[20][6], -8);  // right band: c + 1 = 6 columns from x = 6
    EXPECT_EQ(map[20][11], -8); // last column
    EXPECT_EQ(map[33][5], 0);   // inside, above the bottom band
    EXPECT_EQ(map[34][5], -16); // bottom band: c + 1 = 6 rows from y = H - 1 - c = 34
    EXPECT_EQ(map[3][3], 8);    // on the top-left diagonal: left
    EXPECT_EQ(map[2][3], 16);   // above it: top
    EXPECT_EQ(map[5][6], -8);   // on the top-right diagonal: right
    EXPECT_EQ(map[39][0], -16); // bottom-left corner: bottom
}

TEST(ButtonEffect, SunkenBevelMirrorsTheRaisedOne) {
    const auto raised = StepMap(20, 16, 3, 2);
    const auto sunken = StepMap(20, 16, -3, 2);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 20; ++x)
            EXPECT_EQ(sunken[y][x], -raised[y][x]) << x << "," << y;
    EXPECT_EQ(raised[0][10], 32);
}

TEST(ButtonEffect, LevelZeroStepsOnlyTheLastRowAndColumn) {
    const auto map = StepMap(10, 8, 0, 1);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            const int expected = y == 7 ? 16 : x == 9 ? 8 : 0;
            EXPECT_EQ(map[y][x], expected) << x << "," << y;
        }
}

TEST(ButtonEffect, ClampsLumaAndKeepsAlpha) {
    ImagePtr bright = MakeGrey(20, 20, 250);
    kroEffectButton button(4, 8);
    ImagePtr result(button.apply(bright.get()));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixels(0)[10], 0x80FFFFFFu);
    EXPECT_EQ(result->pixels(10)[10], bright->pixels(10)[10]);
    ImagePtr dark = MakeGrey(20, 20, 5);
    ImagePtr darker(button.apply(dark.get()));
    EXPECT_EQ(darker->pixels(19)[10], 0x80000000u);
}

TEST(ButtonEffect, AnImageOnePixelHighIsReturnedUnchanged) {
    ImagePtr line = MakePattern(30, 1);
    kroEffectButton button(5, 8);
    ImagePtr result(button.apply(line.get()));
    ASSERT_TRUE(result);
    EXPECT_NE(result.get(), line.get());
    EXPECT_EQ(Pixels(result.get()), Pixels(line.get()));
    EXPECT_EQ(button.apply(nullptr), nullptr);
}

} // namespace
