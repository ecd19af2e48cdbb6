/*
 * Tests reducing direct images to indexed ones by luminance threshold, by grey level and by a
 * colour cube. Each result pixel holds the source alpha in its high byte and the colormap index in
 * its low byte, so both halves are compared together. The last test covers the error codes, where
 * they are stored, and what is left after a cancel.
 */
#include <gtest/gtest.h>

#include "compose/color_reduction.h"
#include "core/model/fixed_colormaps.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

// Channels aren't masked, so each must be within 0 to 255 or it spills into its neighbour.
uint32_t argb(int a, int r, int g, int b) {
    return uint32_t(a) << 24 | uint32_t(r << 16 | g << 8 | b);
}

} // namespace

TEST(ColorReduction, BilevelThresholdsTheLuminance) {
    // Row 0: greys 0, 100, 254, 255; row 1 the same with other alphas.
    const int greys[4] = {0, 100, 254, 255};
    // Row 1 gets alphas 0, 17, 34 and 51, which shows that alpha is carried over and has no effect
    // on the threshold.
    const auto src = make_direct(
        4, 2, [&](int x, int y) { return argb(y ? 17 * x : 255, greys[x], greys[x], greys[x]); });
    struct Case {
        int threshold, wsc;
        std::array<int, 4> index;
    };
    // A grey equal to the threshold counts as light: 100 gives index 1 at threshold 100 but 0 at
    // 101. With wsc set, the two indices move up by 10, to 10 and 11.
    for (const Case c : {Case{0, 0, {1, 1, 1, 1}}, Case{255, 0, {0, 0, 0, 1}},
                         Case{101, 0, {0, 0, 1, 1}}, Case{100, 1, {10, 11, 11, 11}}}) {
        PseudoPtr dst(dBilevelImage(src.get(), uint8_t(c.threshold), nullptr, nullptr, c.wsc));
        ASSERT_TRUE(dst);
        ASSERT_EQ(dst->colormap()->size(), c.wsc ? 256 : 2);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(dst->pixels(0)[x], 0xFF00 | c.index[x]) << c.threshold << " " << x;
            EXPECT_EQ(dst->pixels(1)[x], (17 * x) << 8 | c.index[x]);
        }
    }
    const ARGB red(255, 0, 0), blue(0, 0, 255);
    PseudoPtr coloured(dBilevelImage(src.get(), 128, &red, &blue, 0));
    EXPECT_EQ((*coloured->colormap())[0].r, 255);
    EXPECT_EQ((*coloured->colormap())[1].b, 255);
}

TEST(ColorReduction, MonochromeAndPosterize) {
    const auto src = noise_direct(9, 4);
    PseudoPtr mono(dMonochromeImage(src.get()));
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->colormap()->size(), 256);
    EXPECT_TRUE(mono->greyscale());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) {
            const uint32_t p = src->pixels(y)[x];
            // Shifting right by 16 and masking with 0xFF00 moves the alpha from bits 24-31 to bits
            // 8-15, where the 16-bit pixel keeps it.
            EXPECT_EQ(mono->pixels(y)[x],
                      (p >> 16 & 0xFF00) | dLuminance(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
        }

    for (int wsc : {0, 1}) {
        // Four levels per channel make 4 * 4 * 4 = 64 entries, while wsc always yields a full 256.
        const dRGBNNNColormap cube(4, wsc);
        PseudoPtr post(dPosterizeImage(src.get(), 4, wsc));
        ASSERT_TRUE(post);
        EXPECT_EQ(post->colormap()->size(), wsc ? 256 : 64);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x) {
                const uint32_t p = src->pixels(y)[x];
                const int i = cube.closest_color(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
                EXPECT_EQ(post->pixels(y)[x], (p >> 16 & 0xFF00) | i);
            }
    }
}

TEST(ColorReduction, FrameChecksAndCancel) {
    const auto src = noise_direct(5, 3);
    // With a null destination the error is still recorded on the source.
    EXPECT_EQ(dMonochromeImage(nullptr, src.get()), -1200);
    EXPECT_EQ(src->error(), -1200);
    EXPECT_EQ(dMonochromeImage(nullptr, nullptr), -1200);
    EXPECT_EQ(dMonochromeImage(static_cast<const dDirectImage*>(nullptr)), nullptr);
    // The destination is one column narrower than the 5 by 3 source, so it is refused.
    PseudoPtr small(dCreatePseudoImage());
    small->set_dimension(4, 3, nullptr);
    EXPECT_EQ(dPosterizeImage(small.get(), src.get(), 6, 0), -1120);
    const DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dBilevelImage(empty.get(), 9, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(empty->error(), -1120);

    ProgressRecorder rec;
    rec.cancel_at = 2;
    const dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    PseudoPtr dst(dCreatePseudoImage());
    dst->set_dimension(5, 3, nullptr);
    EXPECT_EQ(dPosterizeImage(dst.get(), src.get(), 6, 0), -3000);
    EXPECT_EQ(src->error(), -3000);
    EXPECT_EQ(rec.calls.back().id, 12003);
    // Three rows plus one make the total of 4.
    EXPECT_EQ(rec.calls.back().total, 4);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2}));
    // Six levels per channel give 216 entries.
    EXPECT_EQ(dst->colormap()->size(), 216); // the colormap stays on cancel
}
