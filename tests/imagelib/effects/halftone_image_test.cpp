/*
 * Checks the conversion of a direct-colour picture into two palette indices by a threshold
 * pattern. Each result pixel has 16 bits, the source's alpha in the high byte and the index in the
 * low one, so the tests compare or mask the two parts. Pattern limits, error codes, cancelling and
 * thread counts follow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effects/halftone_image.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

TEST(HalftoneImage, TwoByTwoPatternOnGreyKeepsAlpha) {
    // Grey of luma 100: light at the cells of threshold 31 and 94, dark at 158 and 221.
    auto src = make_direct(6, 4, [](int x, int) { return uint32_t(0x10 * x) << 24 | 0x646464; });
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    PseudoPtr out(dHalftoneImage(src.get(), 0, 0));
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->colormap());
    EXPECT_EQ(out->colormap()->size(), 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // Luma 100 exceeds 31 and 94, which lie on one diagonal of the 2 x 2 cell, so light
            // falls where x + y is even.
            const int index = (x + y) % 2 == 0 ? 1 : 0;
            // At (3, 1) the alpha 0x30 and index 1 give 0x3001.
            EXPECT_EQ(out->pixels(y)[x], (0x10 * x) << 8 | index) << x << "," << y;
        }
    EXPECT_EQ(rec.calls[0].id, 12103);
    // Four rows give six calls: 0 to 4, then a closing 5.
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(HalftoneImage, SystemColoursAndPatternClamps) {
    const auto src = noise_direct(13, 7);
    PseudoPtr wsc(dHalftoneImage(src.get(), 2, 1));
    ASSERT_TRUE(wsc);
    EXPECT_EQ(wsc->colormap()->size(), 256);
    for (uint16_t p : pixels_of(*wsc))
        EXPECT_TRUE((p & 0xFF) == 10 || (p & 0xFF) == 11);
    // Pattern numbers past the ends act as the nearest valid one: 9 as 5, and -3 as 0.
    PseudoPtr nine(dHalftoneImage(src.get(), 9, 0));
    PseudoPtr five(dHalftoneImage(src.get(), 5, 0));
    EXPECT_EQ(pixels_of(*nine), pixels_of(*five));
    PseudoPtr low(dHalftoneImage(src.get(), -3, 0));
    PseudoPtr zero(dHalftoneImage(src.get(), 0, 0));
    EXPECT_EQ(pixels_of(*low), pixels_of(*zero));
}

TEST(HalftoneImage, Errors) {
    auto src = noise_direct(3, 3);
    auto dst = make_pseudo(3, 3, [](int, int) { return 0; });
    // One row shorter than src, enough to be refused.
    auto other = make_pseudo(3, 2, [](int, int) { return 0; });
    EXPECT_EQ(dHalftoneImage(dst.get(), nullptr, 0, 0), -1110);
    EXPECT_EQ(dHalftoneImage(nullptr, src.get(), 0, 0), -1110);
    EXPECT_EQ(src->error(), -1110);
    EXPECT_EQ(dHalftoneImage(other.get(), src.get(), 0, 0), -1110);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dHalftoneImage(empty.get(), 0, 0), nullptr);
    EXPECT_EQ(empty->error(), -1110);
    ProgressRecorder rec;
    rec.cancel_at = 1;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    EXPECT_EQ(dHalftoneImage(dst.get(), src.get(), 0, 0), -3000);
    EXPECT_EQ(src->error(), -3000);
}

TEST(HalftoneImage, ThreadCountsGiveTheSameBytes) {
    const auto src = noise_direct(39, 27, 3);
    expect_same_for_thread_counts([&] {
        PseudoPtr out(dHalftoneImage(src.get(), 3, 0));
        std::vector<uint16_t> indices;
        // The 27 and 39 repeat the size of src and must change with it.
        for (int y = 0; y < 27; ++y)
            indices.insert(indices.end(), out->pixels(y), out->pixels(y) + 39);
        return indices;
    });
}
