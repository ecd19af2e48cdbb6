/*
 * Checks dOilPaintImage by recomputing each output pixel with a brute-force vote over its disc.
 * oil_luma picks the bin and oil_reference the winner; whole 32-bit values are compared, so the
 * winner's alpha has to match too. Smaller cases cover a hand-made plus, a flat image, thread
 * counts, and the codes for bad arguments and cancelling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/model/fixed_colormaps.h"
#include "effects/oil_paint.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

int oil_luma(uint32_t p) {
    return dLuminance((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The neighbourhood pixel whose luma count first passes every earlier count.
uint32_t oil_reference(const dDirectImage& src, int x, int y, int r) {
    int counts[256] = {}, best = 0;
    uint32_t chosen = src.pixels(y)[x];
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            // For r = 2 this keeps 13 of the 25 offsets: (1, 1) gives 2 and stays, (2, 1) gives 5
            // > 4 and goes.
            if (dx * dx + dy * dy > r * r) continue;
            // Offsets past the border are not skipped: the nearest edge pixel votes again for each
            // of them.
            const int sx = std::clamp(x + dx, 0, src.width() - 1);
            const int sy = std::clamp(y + dy, 0, src.height() - 1);
            const uint32_t p = src.pixels(sy)[sx];
            // Strictly greater, so a tie stays with the luma that got there first in row order:
            // for lumas A, B, B, A the second B raises best to 2 and the last A only equals it.
            if (++counts[oil_luma(p)] > best) best = counts[oil_luma(p)], chosen = p;
        }
    return chosen;
}

} // namespace

TEST(OilPaint, MatchesTheMostFrequentLumaOfTheDisc) {
    // Four colours of distinct luma with distinct alphas, scattered.
    const uint32_t palette[4] = {0xFF102030, 0x80F0E0D0, 0xC0808080, 0x40204060};
    uint32_t seed = 5;
    auto src = make_direct(13, 9, [&](int, int) {
        seed = seed * 214013u + 2531011u;
        return palette[(seed >> 16) & 3];
    });
    // Radius 12 exceeds the height of 9, so every disc is clamped at both top and bottom.
    for (int r : {1, 2, 3, 12}) {
        DirectPtr out(dOilPaintImage(src.get(), r));
        ASSERT_TRUE(out) << r;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(out->pixels(y)[x], oil_reference(*src, x, y, r))
                    << x << "," << y << " r " << r;
    }
}

TEST(OilPaint, NoiseWithManyTiedLumasMatchesTheReference) {
    // Nearly every luma of noise is counted once or twice: the tie rule decides.
    const auto src = noise_direct(31, 17, 9);
    for (int r : {1, 2, 4, 9}) {
        DirectPtr out(dOilPaintImage(src.get(), r));
        ASSERT_TRUE(out) << r;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 31; ++x)
                ASSERT_EQ(out->pixels(y)[x], oil_reference(*src, x, y, r))
                    << x << "," << y << " r " << r;
    }
}

TEST(OilPaint, ThreadCountsGiveTheSameBytes) {
    const auto src = noise_direct(41, 53, 4);
    expect_same_for_thread_counts([&] {
        DirectPtr out(dOilPaintImage(src.get(), 3));
        return pixels_of(*out);
    });
}

TEST(OilPaint, RadiusOneIsAPlusAndUniformImagesStay) {
    // The corners of the 3 x 3 block are dark; the plus holds three bright pixels.
    auto src = make_direct(3, 3, [](int x, int y) {
        return (x != 1 && y != 1) ? 0xFF000000u : (x == 1 && y == 1 ? 0xFF808080u : 0xFFFFFFFFu);
    });
    // Around the centre the disc holds four white arms and one grey pixel, so white wins 4 to 1.
    DirectPtr out(dOilPaintImage(src.get(), 1));
    EXPECT_EQ(out->pixels(1)[1], 0xFFFFFFFFu);
    auto flat = make_direct(5, 4, [](int, int) { return 0x7F336699; });
    DirectPtr same(dOilPaintImage(flat.get(), 2));
    EXPECT_EQ(pixels_of(*same), pixels_of(*flat));
}

TEST(OilPaint, ErrorsAndCancel) {
    auto src = make_direct(4, 3, [](int x, int) { return 0xFF000000u | uint32_t(x); });
    auto dst = make_direct(4, 3, [](int, int) { return 0; });
    // 3 x 4 has as many pixels as 4 x 3, so comparing pixel counts alone would not refuse it.
    auto other = make_direct(3, 4, [](int, int) { return 0; });
    EXPECT_EQ(dOilPaintImage(dst.get(), nullptr, 1), -1110);
    EXPECT_EQ(dOilPaintImage(nullptr, src.get(), 1), -1110);
    EXPECT_EQ(src->error(), -1110);
    EXPECT_EQ(dOilPaintImage(other.get(), src.get(), 1), -1110);
    EXPECT_EQ(dOilPaintImage(dst.get(), src.get(), 0), -1100);
    EXPECT_EQ(src->error(), -1100);
    EXPECT_EQ(dOilPaintImage(src.get(), 0), nullptr);
    DirectPtr empty(dCreateDirectImage());
    // This form reports failure as null, so the code is read from the source image.
    EXPECT_EQ(dOilPaintImage(empty.get(), 1), nullptr);
    EXPECT_EQ(empty->error(), -1110);

    ProgressRecorder rec;
    rec.cancel_at = 2;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    EXPECT_EQ(dOilPaintImage(dst.get(), src.get(), 1), -3000);
    EXPECT_EQ(src->error(), -3000);
    EXPECT_EQ(rec.calls[0].id, dOilPaintProgressId);
    EXPECT_EQ(rec.calls[0].total, 4);
}
