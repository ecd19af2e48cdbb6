/*
 * Checks dWindImage against a slow rewrite of the effect that draws the same random numbers. The
 * comparison pins the seed, runs the effect on a noise picture, then rebuilds the streak layer
 * pixel by pixel and composites it over the source, so the two agree only if both draw in the same
 * order. Another test looks at the layer alone for very short streaks, and the last covers error
 * codes, progress and cancelling.
 */
#include <gtest/gtest.h>

#include <vector>

#include "compose/composite_image.h"
#include "core/model/crt_random.h"
#include "effects/wind_effect.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

constexpr long long kWindSeed = 777;

// Pins the seed while a test runs; the destructor resets it so that 777 does not carry over into
// later tests.
struct WindSeedGuard {
    WindSeedGuard() { dFixTimeSeed(kWindSeed); }
    ~WindSeedGuard() { dFixTimeSeed(-1); }
};

// The weights add up to 16384, so the shift by 14 divides by their sum and 8192 rounds to nearest:
// white gives 255.
unsigned wind_luma(uint32_t p) {
    return ((4899 * ((p >> 16) & 0xFF) + 9617 * ((p >> 8) & 0xFF) + 1868 * (p & 0xFF) + 8192) >>
            14) &
           0xFF;
}

unsigned weighted(uint32_t p) {
    // Multiplying by 257, adding 32896 and shifting by 16 is a rounded division by 255.
    return (((p >> 24) * wind_luma(p) * 257 + 32896) >> 16) & 0xFF;
}

// The streak layer by its definition, replaying the generator.
DirectPtr reference_layer(const dDirectImage& src, int direction, int frequency, int length) {
    const int W = src.width(), H = src.height();
    auto layer = make_direct(W, H, [](int, int) { return 0u; });
    dSrand(uint32_t(kWindSeed));
    const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The order of draws matters: one number for each pixel, a second only for a chosen
            // one. At frequency 1 the remainder is 0, so no pixel is passed over.
            if (dRand() % frequency) continue;
            const uint32_t seed = src.pixels(y)[x];
            const unsigned e = wind_luma(seed);
            if (weighted(layer->pixels(y)[x]) < e) layer->pixels(y)[x] = seed | 0xFF000000u;
            // Drawn before the direction check, so direction 7 uses up as many numbers as a real
            // one.
            const int f = dRand() % length;
            if (direction < 0 || direction > 3) continue;
            for (int k = 1; k < f; ++k) {
                const int px = x + k * steps[direction][0], py = y + k * steps[direction][1];
                if (px < 0 || py < 0 || px >= W || py >= H) break;
                // Alpha falls off along the streak: f = 4 gives 191, 127, 63. With f of 0 or 1 the
                // loop does not run, so nothing divides by zero.
                const unsigned j = unsigned((f - k) * 255 / f);
                const unsigned h = ((j * e * 257 + 32896) >> 16) & 0xFF;
                uint32_t& place = layer->pixels(py)[px];
                // A streak shows only where it outshines both the source pixel and what the layer
                // already holds.
                if (wind_luma(src.pixels(py)[px]) < h && weighted(place) < h)
                    place = (seed & 0xFFFFFF) | j << 24;
            }
        }
    return layer;
}

std::vector<uint32_t> reference_wind(const dDirectImage& src, int direction, int frequency,
                                     int length) {
    auto layer = reference_layer(src, direction, frequency, length);
    DirectPtr out(dCreateDirectImage(&src));
    dCompositeImage(out.get(), 0, 0, src.width(), src.height(), layer.get(), layer.get(), 0, 0, 255,
                    dCompositeNormal);
    return pixels_of(*out);
}

} // namespace

TEST(WindImage, MatchesTheStreakLayerLaidOverTheSource) {
    WindSeedGuard seed;
    // The tall pictures hold more rows than the layer keeps at a time.
    for (auto [w, h] : {std::pair{1, 1}, {12, 1}, {1, 10}, {16, 9}, {7, 600}, {3, 2000}})
        for (int direction : {0, 1, 2, 3, 7})
            for (auto [frequency, length] : {std::pair{1, 1}, {1, 3}, {3, 8}, {2, 40}, {1, 90}}) {
                auto src = noise_direct(w, h, 9);
                DirectPtr out(dWindImage(src.get(), dWindDirection(direction), frequency, length));
                ASSERT_TRUE(out);
                EXPECT_EQ(pixels_of(*out), reference_wind(*src, direction, frequency, length))
                    << w << "x" << h << " direction " << direction << " frequency " << frequency
                    << " length " << length;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(out->pixels(y)[x] >> 24, src->pixels(y)[x] >> 24);
            }
}

TEST(WindImage, ShortStreaksLeaveOnlySeedsAndLengthThreeAddsAlpha127) {
    WindSeedGuard seed;
    auto src = noise_direct(10, 6, 4);
    // f stays below length, so lengths 1 and 2 leave no tail. Length 3 allows f = 2, whose single
    // step has alpha 255 / 2 = 127.
    for (int length : {1, 2}) {
        auto layer = reference_layer(*src, 0, 1, length);
        for (uint32_t p : pixels_of(*layer))
            EXPECT_TRUE((p >> 24) == 0 || (p >> 24) == 255);
    }
    auto layer = reference_layer(*src, 0, 1, 3);
    for (uint32_t p : pixels_of(*layer))
        EXPECT_TRUE((p >> 24) == 0 || (p >> 24) == 127 || (p >> 24) == 255);
}

TEST(WindImage, CodesProgressAndCancel) {
    auto src = noise_direct(5, 4);
    auto dst = make_direct(5, 4, [](int, int) { return 0u; });
    auto other = noise_direct(4, 5);
    EXPECT_EQ(dWindImage(dst.get(), nullptr, dWindRight, 1, 1), -1110);
    EXPECT_EQ(dWindImage(nullptr, src.get(), dWindRight, 1, 1), -1110);
    EXPECT_EQ(src->error(), -1110);
    EXPECT_EQ(dWindImage(other.get(), src.get(), dWindRight, 1, 1), -1110);
    EXPECT_EQ(dWindImage(dst.get(), src.get(), dWindRight, 0, 1), -1100);
    EXPECT_EQ(dWindImage(dst.get(), src.get(), dWindRight, 1, 0), -1100);
    EXPECT_EQ(src->error(), -1100);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dWindImage(empty.get(), dWindRight, 1, 1), nullptr);
    EXPECT_EQ(empty->error(), -1110);

    ProgressRecorder progress;
    auto arg = progress.arg();
    src->set_monitor_arg(&arg);
    DirectPtr out(dWindImage(src.get(), dWindDown, 2, 5));
    ASSERT_TRUE(out);
    EXPECT_EQ(progress.calls[0].id, dWindProgressId);
    EXPECT_EQ(progress.calls[0].total, 9);
    EXPECT_EQ(progress.calls.back().current, 9);

    // Assigned in place, because the monitor argument was taken from this object.
    progress = ProgressRecorder();
    progress.cancel_at = 2;
    EXPECT_EQ(dWindImage(dst.get(), src.get(), dWindDown, 1, 5), -3000);
    EXPECT_EQ(src->error(), -3000);
    // Cancelling must leave the destination as it was, which is all zeros.
    for (uint32_t p : pixels_of(*dst))
        EXPECT_EQ(p, 0u);
}
