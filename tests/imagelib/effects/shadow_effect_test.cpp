/*
 * Checks the shadow made from an image's alpha, and the picture that lays such a shadow and its
 * object over a background. Blurred shadows are compared with a plain box mean computed pixel by
 * pixel, and the finished picture with the same layers composited by hand. The rectangle filled in
 * by the shadow call links the two parts: it says where the source lies inside the grown shadow
 * image, and the placement has to subtract it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "compose/composite_image.h"
#include "effects/shadow_effect.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

// The alpha of 9 must not show up in any result: the expected pixels take their alpha from the
// source and just the colour 0x123456 from here.
const ARGB kColour(9, 0x12, 0x34, 0x56);

// The shadow by its definition: the mean alpha of the blur x blur box, places outside the
// source counting 0.
std::vector<uint32_t> reference_shadow(const dDirectImage& src, int blur, int W, int H) {
    // The box reaches m places back and e forward, m + e + 1 = blur in all. An odd blur is
    // symmetric (3 gives 1 and 1), while an even one reaches one further forward (4 gives 1 and
    // 2), which moves the shadow half a pixel up and left.
    const int m = (blur - 1) >> 1, e = blur - m - 1;
    // Centres the source in the output. With W = width + 2 * blur this offset is exactly blur.
    const int dx = (W - src.width()) >> 1, dy = (H - src.height()) >> 1;
    std::vector<uint32_t> out;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            long long s = 0;
            for (int i = -m; i <= e; ++i)
                for (int j = -m; j <= e; ++j) {
                    int sx = x + j - dx, sy = y + i - dy;
                    if (sx >= 0 && sy >= 0 && sx < src.width() && sy < src.height())
                        s += src.pixels(sy)[sx] >> 24;
                }
            // The division drops the fraction, and it is by the full box even at the borders, so
            // the shadow fades out there.
            out.push_back(uint32_t(s / (blur * blur)) << 24 | 0x123456u);
        }
    return out;
}

} // namespace

TEST(CreateShadowImage, BlurZeroTakesTheSourceAlphaInTheColour) {
    auto src = noise_direct(5, 3);
    // Starting from -1 makes a field that the call leaves unwritten fail the checks below.
    dRectangle rect(-1, -1, -1, -1);
    DirectPtr out(dCreateShadowImage(src.get(), kColour, 0, rect));
    ASSERT_TRUE(out);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.w, 5);
    EXPECT_EQ(rect.h, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(out->pixels(y)[x], (src->pixels(y)[x] & 0xFF000000u) | 0x123456u);
}

TEST(CreateShadowImage, BlurredShadowsMatchTheBoxMeanForOddAndEvenSizes) {
    for (auto [w, h] : {std::pair{1, 1}, {6, 1}, {1, 5}, {7, 4}})
        for (int blur : {1, 2, 3, 4, 7}) {
            auto src = noise_direct(w, h, 17);
            dRectangle rect;
            DirectPtr out(dCreateShadowImage(src.get(), kColour, blur, rect));
            ASSERT_TRUE(out);
            ASSERT_EQ(out->width(), w + 2 * blur);
            ASSERT_EQ(out->height(), h + 2 * blur);
            EXPECT_EQ(rect.x, blur);
            EXPECT_EQ(rect.y, blur);
            EXPECT_EQ(pixels_of(*out), reference_shadow(*src, blur, w + 2 * blur, h + 2 * blur))
                << w << "x" << h << " blur " << blur;
        }
    // One opaque pixel under blur 3: the centre 3 x 3 of a 7 x 7 image get 255 / 9.
    auto dot = make_direct(1, 1, [](int, int) { return 0xFF000000u; });
    // The image is 1 + 2 * 3 = 7 wide with the dot at (3, 3), so boxes centred on 2 to 4 include
    // it. 255 / 9 is 28.33, cut to 28.
    dRectangle rect;
    DirectPtr out(dCreateShadowImage(dot.get(), kColour, 3, rect));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(out->pixels(y)[x] >> 24, (x >= 2 && x <= 4 && y >= 2 && y <= 4) ? 28u : 0u);
}

TEST(CreateShadowImage, CodesOfBadDestinationsAndSizes) {
    auto src = noise_direct(4, 3);
    auto same = noise_direct(4, 3);
    auto larger = noise_direct(6, 5);
    dRectangle rect;
    EXPECT_EQ(dCreateShadowImage(same.get(), nullptr, kColour, 1, rect), -1110);
    EXPECT_EQ(dCreateShadowImage(nullptr, src.get(), kColour, 1, rect), -1110);
    EXPECT_EQ(src->error(), -1110);
    // Without blur the destination must have exactly the source's size, and a larger one is
    // refused too.
    EXPECT_EQ(dCreateShadowImage(larger.get(), src.get(), kColour, 0, rect), -1110);
    EXPECT_EQ(dCreateShadowImage(same.get(), src.get(), kColour, 0, rect), 0);
    // With blur the destination need not have the full grown size: 6 x 5 is accepted here although
    // 4 x 3 under blur 5 grows to 14 x 13. One smaller than the source is refused, as the next
    // call shows.
    EXPECT_EQ(dCreateShadowImage(larger.get(), src.get(), kColour, 5, rect), 0);
    EXPECT_EQ(dCreateShadowImage(src.get(), larger.get(), kColour, 1, rect), -1110);
    // A grown size beyond any image is refused before anything is allocated.
    EXPECT_EQ(dCreateShadowImage(src.get(), kColour, 0x7FFFFFF0, rect), nullptr);
    // The grown width would be 4 + 2 * 0x7FFFFFF0, which a 32-bit int cannot hold.
    EXPECT_EQ(src->error(), -1000);
}

TEST(ShadowImage, LaysTheShadowThenTheObjectOverTheBackground) {
    auto background = noise_direct(12, 9, 3);
    // The alpha rises by 0x40 per diagonal and wraps in the shift: x + y = 4 gives 0x100, which
    // leaves 0, and 5 gives 0x40 again. The object thus has clear and partly clear pixels through
    // which the shadow must show.
    auto object =
        make_direct(4, 3, [](int x, int y) { return uint32_t(0x40 * (x + y)) << 24 | 0xABCDEFu; });
    const dPoint position(3, 2), offset(2, -1);
    DirectPtr out(dShadowImage(background.get(), object.get(), position, kColour, 200, offset, 3));
    ASSERT_TRUE(out);

    DirectPtr want(dCreateDirectImage(background.get()));
    dRectangle rect;
    DirectPtr shadow(dCreateShadowImage(object.get(), kColour, 3, rect));
    // The object's corner in the shadow belongs at position plus offset, (5, 1). The blur of 3
    // puts it at (3, 3) inside the shadow image, so that image goes to (2, -2) and is clipped at
    // the top.
    ASSERT_EQ(dCompositeImage(want.get(), 5 - rect.x, 1 - rect.y, 12, 9, shadow.get(), shadow.get(),
                              0, 0, 200, dCompositeNormal),
              0);
    ASSERT_EQ(dCompositeImage(want.get(), 3, 2, 12, 9, object.get(), object.get(), 0, 0, 255,
                              dCompositeNormal),
              0);
    EXPECT_EQ(pixels_of(*out), pixels_of(*want));
}

TEST(ShadowImage, CodesAreRecordedInBothImages) {
    auto background = noise_direct(6, 5);
    auto object = noise_direct(2, 2);
    auto dst = noise_direct(6, 5);
    auto small = noise_direct(5, 5);
    const dPoint at(1, 1), off(1, 1);
    EXPECT_EQ(dShadowImage(dst.get(), nullptr, object.get(), at, kColour, 255, off, 2), -1110);
    EXPECT_EQ(object->error(), -1110);
    EXPECT_EQ(dShadowImage(dst.get(), background.get(), nullptr, at, kColour, 255, off, 2), -1110);
    EXPECT_EQ(background->error(), -1110);
    // The object still holds -1110 from the first call. Without the reset, the check below would
    // pass even if the next call recorded nothing in it.
    object->reset_error();
    EXPECT_EQ(dShadowImage(small.get(), background.get(), object.get(), at, kColour, 255, off, 2),
              -1110);
    EXPECT_EQ(background->error(), -1110);
    EXPECT_EQ(object->error(), -1110);
    // An object without pixels makes no shadow.
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dShadowImage(dst.get(), background.get(), empty.get(), at, kColour, 255, off, 2), -1);
    EXPECT_EQ(background->error(), -1);
    EXPECT_EQ(empty->error(), -1);
    EXPECT_EQ(dShadowImage(empty.get(), object.get(), at, kColour, 255, off, 2), nullptr);
    // This image held -1 from the call before, so reading -1110 shows that the newer code replaces
    // the older.
    EXPECT_EQ(empty->error(), -1110);
    EXPECT_EQ(object->error(), -1110);
}
