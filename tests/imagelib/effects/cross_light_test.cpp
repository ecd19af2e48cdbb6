#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "effects/cross_light.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

constexpr uint32_t kGrey = 0xFF404040;

DirectPtr grey_with(int w, int h, std::vector<std::pair<dPoint, uint32_t>> points = {}) {
    return make_direct(w, h, [&](int x, int y) {
        for (auto& [p, v] : points)
            if (p.x == x && p.y == y) return v;
        return kGrey;
    });
}

// A ray pixel at distance k of a ray of length l over grey, towards tint t.
uint32_t ray_pixel(int k, int l, ARGB t) {
    const auto mix = [&](int c) { return uint32_t((k * 0x40 + (l - k) * c) / l); };
    return 0xFF000000u | mix(t.r) << 16 | mix(t.g) << 8 | mix(t.b);
}

} // namespace

TEST(SingleCross, EngineADrawsFullUprightRays) {
    auto src = grey_with(21, 21);
    ARGB colour(200, 40, 0);
    // whiten 50: tint = c + (255 - c) / 2 per channel.
    const ARGB tint(227, 147, 127);
    DirectPtr out(dSingleCrossImage(src.get(), {10, 10}, 6, colour, 0, 100, 50, 0.0f, 4, 0, 0, 0));
    ASSERT_TRUE(out);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            const int dx = std::abs(x - 10), dy = std::abs(y - 10);
            const int k = dx + dy;
            const bool on = (dx == 0 || dy == 0) && k < 6;
            EXPECT_EQ(out->pixels(y)[x], on ? ray_pixel(k, 6, tint) : kGrey) << x << "," << y;
        }
    EXPECT_EQ(colour.r, 200); // the given colour is left as it was
}

TEST(SingleCross, WhitenExtremesAndOwnColour) {
    auto src = grey_with(15, 15, {{{7, 7}, 0xFF10C020}});
    ARGB colour(200, 40, 0);
    DirectPtr white(dSingleCrossImage(src.get(), {7, 7}, 4, colour, 0, 100, 100, 0.0f, 4, 0, 0, 0));
    EXPECT_EQ(white->pixels(7)[9], ray_pixel(2, 4, ARGB(255, 255, 255)));
    DirectPtr plain(dSingleCrossImage(src.get(), {7, 7}, 4, colour, 0, 100, 0, 0.0f, 4, 0, 0, 0));
    EXPECT_EQ(plain->pixels(5)[7], ray_pixel(2, 4, ARGB(200, 40, 0)));
    // Colour mode 1 takes the point's colour and leaves it in the caller's colour.
    DirectPtr own(dSingleCrossImage(src.get(), {7, 7}, 4, colour, 0, 100, 0, 0.0f, 4, 1, 0, 0));
    EXPECT_EQ(own->pixels(7)[6], ray_pixel(1, 4, ARGB(0x10, 0xC0, 0x20)));
    EXPECT_EQ(colour.get_xxxx(), 0xFF10C020u);
}

TEST(SingleCross, ColourCycleStepsAlongTheRays) {
    // Two steps per stage: the first distance uses the given colour, then white, halfway
    // to violet, violet, halfway to blue; blue is the last colour.
    auto src = grey_with(15, 15);
    ARGB colour(0, 0, 0);
    DirectPtr out(dSingleCrossImage(src.get(), {7, 7}, 5, colour, 0, 100, 0, 0.0f, 4, 3, 0, 2));
    ASSERT_TRUE(out);
    const ARGB expected[5] = {
        {0, 0, 0}, {255, 255, 255}, {246, 192, 246}, {238, 130, 238}, {119, 65, 246}};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(out->pixels(7)[7 + k], ray_pixel(k, 5, expected[k])) << k;
    EXPECT_EQ(colour.get_xxxx() & 0xFFFFFF, 0x0000FFu);

    // More steps per stage than any table would hold still cycle.
    ARGB long_cycle(0, 0, 0);
    DirectPtr wide(
        dSingleCrossImage(src.get(), {7, 7}, 5, long_cycle, 0, 100, 0, 0.0f, 4, 3, 0, 1000));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->pixels(7)[9], ray_pixel(2, 5, ARGB(255, 255, 255)));
}

TEST(SingleCross, EngineBDrawsBandRaysAndAStreak) {
    // Luma 64 falls in the second band of 0..100 percent (bounds 53, 104): 5 x 1 pixels,
    // and a streak of rayLength 9 along the first (vertical) direction.
    auto src = grey_with(25, 25);
    ARGB colour(255, 0, 0);
    DirectPtr out(dSingleCrossImage(src.get(), {12, 12}, 9, colour, 0, 100, 0, 90.0f, 4, 0, 1, 0));
    ASSERT_TRUE(out);
    // startAngle 90: the first pair is horizontal and carries the streak.
    EXPECT_NE(out->pixels(12)[12 + 8], kGrey);
    EXPECT_NE(out->pixels(12)[12 - 8], kGrey);
    EXPECT_EQ(out->pixels(12)[12 + 9], kGrey);
    EXPECT_NE(out->pixels(12 + 4)[12], kGrey);
    EXPECT_EQ(out->pixels(12 + 5)[12], kGrey);
}

TEST(CrossImage, DarkImagesComeBackUnchangedAndBadCountsAreRefused) {
    auto src = grey_with(9, 9);
    ARGB colour(255, 255, 255);
    DirectPtr same(dCrossImage(src.get(), 4, colour, 50, 100, 0, 1, 1000, 0, 0, 0.0f, 4, 0, 0, 0));
    ASSERT_TRUE(same);
    EXPECT_EQ(pixels_of(*same), pixels_of(*src));

    for (int count : {1, 3, 5, 7, 9, -4}) {
        EXPECT_EQ(dCrossImage(src.get(), 4, colour, 0, 100, 0, 1, 1000, 0, 0, 0.0f, count, 0, 0, 0),
                  nullptr)
            << count;
        EXPECT_EQ(src->error(), -1100);
    }
    EXPECT_EQ(dSingleCrossImage(src.get(), {9, 0}, 4, colour, 0, 100, 0, 0.0f, 4, 0, 0, 0),
              nullptr);
    EXPECT_EQ(src->error(), -1100);
    EXPECT_EQ(dCrossImage(nullptr, 4, colour, 0, 100, 0, 1, 1000, 0, 0, 0.0f, 4, 0, 0, 0), nullptr);
}

TEST(CrossImage, RepeatableAcrossCallsAndThreads) {
    // Random ray counts, palette colours and cases: the same picture every time.
    auto src = noise_direct(40, 30, 9);
    const auto run = [&] {
        ARGB colour(255, 255, 255);
        DirectPtr out(
            dCrossImage(src.get(), 7, colour, 60, 100, 20, 2, 300, 400, 200, 15.0f, 0, 2, 0, 0));
        return pixels_of(*out);
    };
    const auto first = run();
    EXPECT_EQ(run(), first);
    EXPECT_NE(first, pixels_of(*src));
    std::vector<uint32_t> a, b;
    std::thread t1([&] { a = run(); });
    std::thread t2([&] { b = run(); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, first);

    const auto sliding = [&] {
        ARGB colour(255, 255, 255);
        DirectPtr out(dSlidingCrossImage(src.get(), 7, colour, 60, 100, 20, 2, 300, 400, 200, 15.0f,
                                         6, 3, 4));
        return pixels_of(*out);
    };
    EXPECT_EQ(sliding(), sliding());
}

TEST(CrossImage, ProgressAndCancel) {
    auto src = grey_with(6, 4, {{{1, 1}, 0xFFFFFFFF}, {{4, 2}, 0xFFF0F0F0}});
    ARGB colour(255, 0, 0);
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    DirectPtr out(dCrossImage(src.get(), 3, colour, 80, 100, 0, 1, 1000, 0, 0, 0.0f, 4, 1, 0, 0));
    ASSERT_TRUE(out);
    EXPECT_EQ(rec.calls[0].id, dCrossLightProgressId);
    EXPECT_EQ(rec.calls[0].total, 1004);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3, 4, 504, 1004, 1004}));
    // Colour mode 1 leaves the last point's colour.
    EXPECT_EQ(colour.get_xxxx(), 0xFFF0F0F0u);

    for (int at : {2, 5}) {
        ProgressRecorder cancel;
        cancel.cancel_at = at;
        arg = cancel.arg();
        src->set_monitor_arg(&arg);
        EXPECT_EQ(dCrossImage(src.get(), 3, colour, 80, 100, 0, 1, 1000, 0, 0, 0.0f, 4, 1, 0, 0),
                  nullptr);
    }
}

TEST(CrossImage, PointsInsideBrightAreasDrawNoRays) {
    // A point whose every ray leaves the bright area only after a fifth of its length sits
    // inside a bright area and draws nothing: for a lone bright pixel that holds with rays
    // of 4 (a fifth is 0), not with rays of 10 (a fifth is 2).
    auto src = grey_with(21, 21, {{{10, 10}, 0xFFFFFFFF}});
    ARGB colour(255, 0, 0);
    DirectPtr short_rays(
        dCrossImage(src.get(), 4, colour, 80, 100, 0, 1, 1000, 0, 0, 0.0f, 4, 0, 0, 0));
    ASSERT_TRUE(short_rays);
    EXPECT_EQ(pixels_of(*short_rays), pixels_of(*src));
    DirectPtr long_rays(
        dCrossImage(src.get(), 10, colour, 80, 100, 0, 1, 1000, 0, 0, 0.0f, 4, 0, 0, 0));
    EXPECT_EQ(long_rays->pixels(10)[13], ray_pixel(3, 10, ARGB(255, 0, 0)));
    // The single form has no such test.
    DirectPtr single(
        dSingleCrossImage(src.get(), {10, 10}, 4, colour, 80, 100, 0, 0.0f, 4, 0, 0, 0));
    EXPECT_EQ(single->pixels(11)[10], ray_pixel(1, 4, ARGB(255, 0, 0)));
}

TEST(CrossImage, HugeRaysStopAtTheImage) {
    auto src = grey_with(9, 9, {{{4, 4}, 0xFFFFFFFF}});
    ARGB colour(255, 0, 0);
    DirectPtr out(
        dCrossImage(src.get(), 0x40000000, colour, 80, 100, 50, 1, 1000, 0, 0, 0.0f, 8, 3, 1, 7));
    ASSERT_TRUE(out);
    EXPECT_NE(out->pixels(4)[0], kGrey);
}
