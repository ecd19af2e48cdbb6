#include <gtest/gtest.h>

#include <cstdint>

#include "core/model/crt_random.h"
#include "effects/mesotint.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

struct SeedGuard {
    explicit SeedGuard(long long seed) { dFixTimeSeed(seed); }
    ~SeedGuard() { dFixTimeSeed(-1); }
};

} // namespace

TEST(Mesotint, NoRandomnessIsTheThresholdColour) {
    const auto src = noise_direct(9, 6, 3);
    for (int continuity : {0, 50, 100}) {
        DirectPtr out(dMesotintImage(src.get(), 0, continuity));
        ASSERT_TRUE(out);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) {
                const uint32_t p = src->pixels(y)[x];
                uint32_t expected = p & 0xFF000000u;
                for (int shift : {16, 8, 0})
                    if (((p >> shift) & 0xFF) >= 128) expected |= 0xFFu << shift;
                EXPECT_EQ(out->pixels(y)[x], expected) << x << "," << y;
            }
    }
}

TEST(Mesotint, AnalysisOfHues) {
    const dMesotintAnalysis red = dAnalyseMesotint(255, 0, 0);
    EXPECT_EQ(red.chance, 87);
    EXPECT_EQ(red.nearest, 1);
    EXPECT_EQ(red.split, 100);
    EXPECT_EQ(red.second, -1);
    EXPECT_EQ(red.brightness, 29); // luma 76

    // Hue 150, halfway between green and cyan: the compare order picks cyan first.
    const dMesotintAnalysis teal = dAnalyseMesotint(0, 255, 128);
    EXPECT_EQ(teal.nearest, 6);
    EXPECT_EQ(teal.second, 2);
    EXPECT_EQ(teal.split, 50);

    const dMesotintAnalysis grey = dAnalyseMesotint(128, 128, 128);
    EXPECT_EQ(grey.chance, 0);
    EXPECT_EQ(grey.nearest, -1);
    EXPECT_EQ(grey.brightness, 50);
    EXPECT_EQ(dAnalyseMesotint(0, 0, 0).brightness, 5);
    EXPECT_EQ(dAnalyseMesotint(255, 255, 255).brightness, 95);
}

TEST(Mesotint, FullRandomnessOnGreyReplaysTheGenerator) {
    // Grey has no hue: each pixel is white when (t >> 8) % 100 < 50. Without continuity a
    // pixel after a random pick still draws the continuation number, and every pixel draws
    // the threshold test before its t. Odd rows run right to left.
    const auto src = make_direct(5, 3, [](int, int) { return 0x80808080; });
    const SeedGuard guard(1234);
    DirectPtr out(dMesotintImage(src.get(), 100, 0));
    ASSERT_TRUE(out);
    dSrand(1234);
    for (int y = 0; y < 3; ++y) {
        bool first = true;
        for (int i = 0; i < 5; ++i) {
            const int x = y % 2 == 0 ? i : 4 - i;
            if (!first) dRand();
            first = false;
            dRand();
            const int t = dRand();
            const uint32_t colour = (t >> 8) % 100 < 50 ? 0xFFFFFF : 0;
            EXPECT_EQ(out->pixels(y)[x], 0x80000000u | colour) << x << "," << y;
        }
    }
}

TEST(Mesotint, FullContinuityKeepsSuitableColours) {
    // Pure red analyses to red only: once a random pick lands on red, every later pixel of
    // the row keeps it; black and white are always kept.
    const auto src = make_direct(40, 4, [](int, int) { return 0xFFFF0000; });
    const SeedGuard guard(77);
    DirectPtr out(dMesotintImage(src.get(), 100, 100));
    for (int y = 0; y < 4; ++y) {
        const int step = y % 2 == 0 ? 1 : -1;
        int x = y % 2 == 0 ? 0 : 39;
        const uint32_t first = out->pixels(y)[x];
        for (int i = 0; i < 40; ++i, x += step)
            EXPECT_EQ(out->pixels(y)[x], first) << x << "," << y;
    }
}

TEST(Mesotint, ErrorsAndProgress) {
    auto src = noise_direct(3, 2);
    auto dst = noise_direct(3, 2);
    EXPECT_EQ(dMesotintImage(dst.get(), nullptr, 0, 0), -1110);
    EXPECT_EQ(dMesotintImage(nullptr, src.get(), 0, 0), -1110);
    for (auto [a, c] : {std::pair{-1, 0}, {101, 0}, {0, -1}, {0, 101}}) {
        EXPECT_EQ(dMesotintImage(dst.get(), src.get(), a, c), -1100);
        EXPECT_EQ(src->error(), -1100);
    }
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dMesotintImage(empty.get(), 0, 0), nullptr);
    EXPECT_EQ(empty->error(), -1110);
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    ASSERT_EQ(dMesotintImage(dst.get(), src.get(), 10, 10), 0);
    EXPECT_EQ(rec.calls[0].id, dMesotintProgressId);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3}));
    rec.cancel_at = rec.calls.size() + 1;
    EXPECT_EQ(dMesotintImage(dst.get(), src.get(), 10, 10), -3000);
}
