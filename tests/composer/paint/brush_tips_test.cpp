/*
 * Paints small brush tips and compares their pixels, alpha values and cover with worked-out
 * numbers. The BrushTips tests call the tip makers directly, while the PaintBrushes tests fill a
 * CComPaintSettings, pass it to CreatePaintBrush and inspect the brush or the tip from its
 * MakeTip. Settings have to be complete before the brush is created, since the tests read the
 * result straight afterwards. Expected pixels are mostly built with TipPixel, so its own byte
 * order is pinned first with literal values.
 */
#include <gtest/gtest.h>

#include <memory>

#include "composer/paint/brush_tips.h"
#include "composer/paint/com_paint_brush.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"

namespace {

constexpr uint32_t kRed = 0x0000FF;    // 0x00BBGGRR
constexpr uint32_t kColour = 0x30201F; // red 0x1F, green 0x20, blue 0x30

// Alpha is the top byte of a pixel. Neither coordinate is checked here, so x and y must lie inside
// the image.
uint32_t alpha_at(const dDirectImage& image, int x, int y) {
    return image.pixels(y)[x] >> 24;
}

struct TipPixelCase {
    const char* what;
    int x, y;
    uint32_t expected; // whole pixel, 0xAARRGGBB
};

// Takes the tip by reference, so the pointer must be non-null before it is dereferenced for the
// call. EXPECT lets the remaining pixels be compared after one differs.
void expect_pixels(const dDirectImage& tip, std::initializer_list<TipPixelCase> cases) {
    for (const TipPixelCase& c : cases)
        EXPECT_EQ(tip.pixels(c.y)[c.x], c.expected) << c.what << " at " << c.x << "," << c.y;
}

} // namespace

TEST(BrushTips, ColourBecomesRedGreenBlueWithTheAlpha) {
    // Red and blue change places: 0x1F goes from the low byte up to bits 16 to 23, 0x30 comes down
    // to the low byte, green stays, and 0x80 fills the top byte.
    EXPECT_EQ(TipPixel(kColour, 0x80), 0x801F2030u);
    EXPECT_EQ(TipPixel(kRed, 255), 0xFFFF0000u);
}

TEST(BrushTips, HardRoundTipsHalveTheRim) {
    dDirectImagePtr three(MakeHardRoundTip(kRed, 200, 3, 3));
    ASSERT_TRUE(three);
    // r squared 2.25, whole part 2: the four corners lie on the rim.
    expect_pixels(*three, {{"centre", 1, 1, TipPixel(kRed, 200)},
                           {"side", 0, 1, TipPixel(kRed, 200)},
                           {"side", 1, 2, TipPixel(kRed, 200)},
                           {"corner", 0, 0, TipPixel(kRed, 100)},
                           {"corner", 2, 2, TipPixel(kRed, 100)}});

    // A disc of 1 in an image of 3: the centre, at distance zero, keeps the full 201 and is not
    // halved like a rim pixel.
    dDirectImagePtr one(MakeHardRoundTip(kRed, 201, 3, 1));
    expect_pixels(
        *one, {{"centre only", 1, 1, TipPixel(kRed, 201)}, {"clear", 0, 1, 0}, {"clear", 2, 1, 0}});

    // An even size puts the centre at (2, 2): the disc reaches row 0 but not row 4.
    dDirectImagePtr four(MakeHardRoundTip(kRed, 255, 4, 4));
    // Here r squared is 4. (2, 0) and (0, 2) are exactly 4 away, so they get 255 / 2 = 127. (3, 3)
    // is 2 away and full, (0, 1) is 5 away and clear.
    expect_pixels(*four, {{"rim above the centre", 2, 0, TipPixel(kRed, 127)},
                          {"left of the rim", 0, 2, TipPixel(kRed, 127)},
                          {"inside", 3, 2, TipPixel(kRed, 255)},
                          {"inside", 3, 3, TipPixel(kRed, 255)},
                          {"outside", 0, 0, 0},
                          {"outside", 0, 1, 0}});
}

TEST(BrushTips, SoftRoundTipFallsToZeroAtTheRim) {
    dDirectImagePtr tip(MakeSoftRoundTip(kColour, 255, 8));
    ASSERT_TRUE(tip);
    EXPECT_EQ(alpha_at(*tip, 4, 4), 255u);
    // 0.5625 is 0.75 squared, which fits a fall-off of (1 - (d / r)^2)^2: 1 in the centre, 0 at
    // the rim.
    EXPECT_EQ(alpha_at(*tip, 6, 4), 143u);              // d = r / 2: 255 x 0.5625
    // The whole pixel is compared because alpha alone, 0 in both places, could not tell the rim
    // from the outside.
    EXPECT_EQ(tip->pixels(4)[0], TipPixel(kColour, 0)); // on the rim: colour, no alpha
    EXPECT_EQ(tip->pixels(0)[0], 0u);                   // outside

    // A disc larger than its image is cut at the edges.
    dDirectImagePtr cut(MakeSoftRoundTipIn(kColour, 255, 45, 63));
    ASSERT_TRUE(cut);
    // The centre is (22, 22) and r is 31.5, so the left edge, 22 away, is still inside the disc.
    EXPECT_GT(alpha_at(*cut, 0, 22), 0u);
    EXPECT_EQ(alpha_at(*cut, 22, 22), 255u);
}

TEST(BrushTips, SquareTipIsCentred) {
    dDirectImagePtr tip(MakeSquareTip(kColour, 90, 5, 3));
    ASSERT_TRUE(tip);
    // The margin is (5 - 3) / 2 = 1, so the square covers 1 to 3 on both axes.
    expect_pixels(*tip, {{"first", 1, 1, TipPixel(kColour, 90)},
                         {"last", 3, 3, TipPixel(kColour, 90)},
                         {"outside", 0, 0, 0},
                         {"outside", 4, 2, 0}});
}

// A zero or negative size gives a null pointer, not an empty image, so a caller has to test the
// result before it reads pixels.
TEST(BrushTips, NoImageWithoutASize) {
    EXPECT_EQ(MakeHardRoundTip(kRed, 255, 0, 0), nullptr);
    EXPECT_EQ(MakeSoftRoundTip(kRed, 255, -3), nullptr);
    EXPECT_EQ(MakeSquareTip(kRed, 255, 0, 0), nullptr);
}

TEST(PaintBrushes, OpacityFollowsTheTransparency) {
    struct Case {
        int transparency, alpha, air;
    };
    // Alpha is 255 x (100 - transparency) / 100 rounded down: 50 gives 127, 99 gives 2. The second
    // alpha is three quarters of it, again rounded down: 127 gives 95, 2 gives 1.
    for (Case c : {Case{0, 255, 191}, Case{50, 127, 95}, Case{99, 2, 1}, Case{100, 0, 0}}) {
        CComPaintSettings settings;
        settings.type = kPaintAirBrush;
        settings.size = 3;
        settings.transparency = c.transparency;
        auto brush = CreatePaintBrush(settings);
        auto* air = dynamic_cast<CComAirBrush*>(brush.get());
        ASSERT_TRUE(air);
        EXPECT_EQ(air->alpha, c.alpha) << c.transparency;
        EXPECT_EQ(air->second_alpha, c.air) << c.transparency;
    }
}

TEST(PaintBrushes, EraserInvertsItsTipAndIgnoresColourAndTransparency) {
    CComPaintSettings settings;
    settings.type = kPaintEraser;
    settings.size = 4;
    settings.primary = kColour;
    settings.transparency = 60;
    auto eraser = CreatePaintBrush(settings);
    ASSERT_TRUE(eraser);
    EXPECT_EQ(eraser->alpha, 255);
    dDirectImagePtr tip(eraser->MakeTip());
    ASSERT_TRUE(tip);
    // TipPixel(0, 255) is 0xFF000000, inverted 0x00FFFFFF. Had the primary colour been used, its
    // bits would show in the lower three bytes. A clear pixel, 0, inverts to 0xFFFFFFFF.
    EXPECT_EQ(tip->pixels(2)[2], ~TipPixel(0, 255)); // inside: alpha 0 after inverting
    EXPECT_EQ(tip->pixels(0)[0], 0xFFFFFFFFu);       // outside the disc: full alpha
}

TEST(PaintBrushes, PenTipIsSquareUnlessRound) {
    CComPaintSettings settings;
    settings.type = kPaintPen;
    settings.size = 3;
    settings.primary = kRed;
    auto square = CreatePaintBrush(settings);
    dDirectImagePtr square_tip(square->MakeTip());
    EXPECT_EQ(alpha_at(*square_tip, 0, 0), 255u);
    settings.round = 1;
    // The unnamed brush is destroyed at the end of this statement, so the tip has to stand on its
    // own. Its corner lies on the rim of a disc of 3 and is halved to 127.
    dDirectImagePtr round_tip(CreatePaintBrush(settings)->MakeTip());
    EXPECT_EQ(alpha_at(*round_tip, 0, 0), 127u);
    settings.type = kPaintLine;
    EXPECT_EQ(CreatePaintBrush(settings), nullptr);
}

TEST(PaintBrushes, TipMeetsTheClipOnlyWithItsPixels) {
    CComPaintSettings settings;
    settings.type = kPaintBrush;
    settings.size = 5;
    auto brush = CreatePaintBrush(settings);
    // A size of 5 reaches 2 pixels to either side of the point. The clip's right edge is
    // exclusive: at x = 22 the tip covers 20 to 24 and misses it, at x = 7 it stops one pixel
    // short of 10.
    const RECT clip = {10, 10, 20, 20};
    EXPECT_TRUE(brush->IntersectsClip(clip, 8, 8));   // covers 6..10, reaching 10
    EXPECT_FALSE(brush->IntersectsClip(clip, 7, 15)); // covers 5..9
    EXPECT_TRUE(brush->IntersectsClip(clip, 21, 15)); // covers 19..23
    EXPECT_FALSE(brush->IntersectsClip(clip, 22, 15));
}
