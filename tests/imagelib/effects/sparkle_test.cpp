#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/model/crt_random.h"
#include "core/model/fixed_colormaps.h"
#include "effects/sparkle.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

const ARGB kSparkleRed(255, 0, 0);
const ARGB kSparkleWhite(255, 255, 255);

DirectPtr flat(int w, int h, uint32_t p) {
    return make_direct(w, h, [=](int, int) { return p; });
}

// A ray pixel of a white star of size c over black at distance d from the centre.
uint32_t white_over_black(int c, int d) {
    const int strength = (c - d) * 255 / c;
    const uint32_t v = uint32_t((255 * strength * 257 + 32639) >> 16);
    return 0xFF000000u | v << 16 | v << 8 | v;
}

// A picture of many colours with a luma band wide enough for many large stars.
DirectPtr star_field() {
    return make_direct(97, 61, [](int x, int y) {
        const uint32_t v = uint32_t((x * 37 + y * 101) ^ (x * y)) & 0xFF;
        return 0xFF000000u | v << 16 | uint32_t(255 - v) << 8 | uint32_t(v * 3 & 0xFF);
    });
}

int luma_of(uint32_t p) {
    return dLuminance((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

struct SparkleSeedGuard {
    explicit SparkleSeedGuard(long long seed) { dFixTimeSeed(seed); }
    ~SparkleSeedGuard() { dFixTimeSeed(-1); }
};

} // namespace

TEST(SpotSparkle, RayDirectionsAndFalloff) {
    struct Case {
        int rays, angle;
        bool vertical, horizontal;
    };
    const auto src = flat(11, 11, 0xFF000000);
    for (const Case c :
         {Case{2, 0, true, false}, Case{2, 90, false, true}, Case{4, 0, true, true}}) {
        DirectPtr out(dSpotSparkleImage(src.get(), 5, 5, c.rays, c.angle, 4, 0, dSparkleGivenColor,
                                        0, &kSparkleWhite));
        ASSERT_TRUE(out);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) {
                const int dx = std::abs(x - 5), dy = std::abs(y - 5);
                const bool on =
                    (c.vertical && dx == 0 && dy < 4) || (c.horizontal && dy == 0 && dx < 4);
                const uint32_t expected = on ? white_over_black(4, dx + dy) : 0xFF000000u;
                EXPECT_EQ(out->pixels(y)[x], expected)
                    << x << "," << y << " rays " << c.rays << " angle " << c.angle;
            }
    }
}

TEST(SpotSparkle, LumaRuleAndRadiusOne) {
    // Radius 1 is the centre alone at full strength. Over mid grey the red blend is darker,
    // so the grey's luma surplus (128 - 76) is added to each channel instead.
    const auto grey = flat(3, 3, 0xFF808080);
    DirectPtr out(
        dSpotSparkleImage(grey.get(), 1, 1, 4, 0, 1, 0, dSparkleGivenColor, 0, &kSparkleRed));
    ASSERT_TRUE(out);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(out->pixels(y)[x], x == 1 && y == 1 ? 0xFFFF3434u : 0xFF808080u);
    // White (luma 250 and up) never changes.
    const auto white = flat(9, 9, 0x80FFFFFF);
    DirectPtr same(
        dSpotSparkleImage(white.get(), 4, 4, 6, 10, 5, 0, dSparkleGivenColor, 0, &kSparkleRed));
    EXPECT_EQ(pixels_of(*same), pixels_of(*white));
    // Type 0 takes the source under the centre plus brightness + 25; type 9 is white.
    const auto dark = flat(3, 3, 0xFF101010);
    DirectPtr own(dSpotSparkleImage(dark.get(), 1, 1, 2, 0, 0, 0, dSparkleSourceColor, 5, nullptr));
    EXPECT_EQ(own->pixels(1)[1], 0xFF2E2E2Eu);
    DirectPtr other(
        dSpotSparkleImage(dark.get(), 1, 1, 2, 0, 0, 0, dSparkleColorType(9), 0, &kSparkleRed));
    EXPECT_EQ(other->pixels(1)[1], 0xFFFFFFFFu);
    // A centre outside the image draws only what reaches in.
    DirectPtr outside(
        dSpotSparkleImage(dark.get(), -100, 1, 2, 90, 3, 0, dSparkleSourceColor, 0, nullptr));
    EXPECT_EQ(pixels_of(*outside), pixels_of(*dark));
}

TEST(SparkleColourRamp, LiftsDarkBaseColours) {
    ARGB ramp[256];
    dSparkleColourRamp(ramp, 256, 0);
    EXPECT_EQ(ramp[0].get_xxxx() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(ramp[21].get_xxxx() & 0xFFFFFF, 0xEE82EEu); // violet is light enough
    EXPECT_EQ(ramp[42].get_xxxx() & 0xFFFFFF, 0x1A1AFFu); // blue lifted to lightness 0.55
    for (int i = 126; i < 256; ++i)
        EXPECT_EQ(ramp[i].get_xxxx() & 0xFFFFFF, 0xFF1A1Au) << i;
    dSparkleColourRamp(ramp, 256, 255);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(ramp[i].get_xxxx() & 0xFFFFFF, 0xFFFFFFu) << i;
}

TEST(Sparkle, PlacementReplaysTheSeededGenerator) {
    // Radius 1 stars are single pixels: a pixel gets one when rand() % 1000 falls below its
    // luma less the mean of its upper-left, left and upper neighbours (255 beyond the
    // image) plus bias.
    const auto src = noise_direct(12, 9, 4);
    const int bias = 300, low = 40, high = 220;
    const SparkleSeedGuard guard(4321);
    DirectPtr out(dSparkleImage(src.get(), high, low, bias, 4, 0, 1, 0, dSparkleGivenColor, 0,
                                &kSparkleWhite));
    ASSERT_TRUE(out);
    dSrand(4321);
    std::vector<int> luma(12 * 9);
    const auto at = [&](int x, int y) { return x < 0 || y < 0 ? 255 : luma[y * 12 + x]; };
    int stars = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint32_t p = src->pixels(y)[x];
            const int v = dLuminance((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            luma[y * 12 + x] = v;
            bool star = false;
            if (v >= low && v <= high) {
                const int mean = (at(x - 1, y - 1) + at(x - 1, y) + at(x, y - 1)) / 3;
                star = dRand() % 1000 < v - mean + bias;
            }
            stars += star;
            EXPECT_EQ(out->pixels(y)[x], star ? (p | 0xFFFFFF) : p) << x << "," << y;
        }
    EXPECT_GT(stars, 5);
}

TEST(Sparkle, BandAndBiasLimits) {
    const auto grey = flat(6, 5, 0xFF808080);
    DirectPtr none(
        dSparkleImage(grey.get(), 255, 255, 2000, 4, 0, 3, 0, dSparkleGivenColor, 0, &kSparkleRed));
    EXPECT_EQ(pixels_of(*none), pixels_of(*grey));
    DirectPtr calm(
        dSparkleImage(grey.get(), 255, 0, 0, 4, 0, 1, 0, dSparkleGivenColor, 0, &kSparkleRed));
    EXPECT_EQ(pixels_of(*calm), pixels_of(*grey));
    DirectPtr every(
        dSparkleImage(grey.get(), 255, 0, 1255, 4, 0, 1, 0, dSparkleGivenColor, 0, &kSparkleRed));
    for (uint32_t p : pixels_of(*every))
        EXPECT_EQ(p, 0xFFFF3434u);
}

TEST(Sparkle, ErrorsProgressAndCancel) {
    auto src = flat(4, 3, 0xFF808080);
    auto dst = flat(4, 3, 0);
    EXPECT_EQ(
        dSparkleImage(dst.get(), nullptr, 255, 0, 0, 4, 0, 3, 0, dSparkleGivenColor, 0, nullptr),
        -1110);
    EXPECT_EQ(
        dSparkleImage(nullptr, src.get(), 255, 0, 0, 4, 0, 3, 0, dSparkleGivenColor, 0, nullptr),
        -1110);
    EXPECT_EQ(
        dSparkleImage(dst.get(), src.get(), 10, 20, 0, 4, 0, 3, 0, dSparkleGivenColor, 0, nullptr),
        -1100);
    EXPECT_EQ(
        dSparkleImage(dst.get(), src.get(), 255, 0, 0, 1, 0, 3, 0, dSparkleGivenColor, 0, nullptr),
        -1100);
    EXPECT_EQ(
        dSpotSparkleImage(dst.get(), src.get(), 1, 1, 4, 0, 3, 0, dSparkleGivenColor, 256, nullptr),
        -1100);
    EXPECT_EQ(src->error(), -1100);
    EXPECT_EQ(dSpotSparkleImage(dst.get(), src.get(), 1, 1, 4, 0, 0x10000, 0, dSparkleGivenColor, 0,
                                nullptr),
              -1000);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dSpotSparkleImage(empty.get(), 0, 0, 4, 0, 3, 0, dSparkleGivenColor, 0, nullptr),
              nullptr);
    EXPECT_EQ(empty->error(), -1110);

    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    ASSERT_EQ(
        dSpotSparkleImage(dst.get(), src.get(), 1, 1, 4, 0, 3, 0, dSparkleGivenColor, 0, nullptr),
        0);
    EXPECT_EQ(rec.calls[0].id, dSparkleProgressId);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 4}));
    rec.calls.clear();
    rec.cancel_at = 2;
    EXPECT_EQ(dSparkleImage(src.get(), 255, 0, 0, 4, 0, 3, 0, dSparkleGivenColor, 0, nullptr),
              nullptr);
    EXPECT_EQ(src->error(), -3000);
}

TEST(Sparkle, LargeStarsKeepTheirBytes) {
    // Many stars far larger than the picture, overlapping and clipped on every side, in each
    // colouring and for every thread count: the bytes (FNV-1a of every pixel) are those the
    // stars drawn one after another, cell by cell over their whole square, gave.
    const auto src = star_field();
    struct Case {
        dSparkleColorType type;
        int rays, angle, radius;
        uint64_t digest;
    };
    const Case cases[] = {
        {dSparkleSourceColor, 4, 30, 150, 8578096608569178831ull},
        {dSparkleGivenColor, 6, 0, 80, 523915259322681163ull},
        {dSparkleRandomColor, 5, 17, 40, 7528352639159294215ull},
        {dSparkleRampColor, 8, 45, 120, 2610152225158725247ull},
    };
    for (const Case& c : cases)
        for (int threads : kThreadCounts) {
            const ThreadCountScope scope(threads);
            const SparkleSeedGuard guard(99);
            DirectPtr out(dSparkleImage(src.get(), 255, 120, 40, c.rays, c.angle, c.radius, 1,
                                        c.type, 10, &kSparkleRed));
            ASSERT_TRUE(out);
            uint64_t digest = 14695981039346656037ull;
            for (int y = 0; y < out->height(); ++y)
                for (int x = 0; x < out->width(); ++x) {
                    digest ^= out->pixels(y)[x];
                    digest *= 1099511628211ull;
                }
            EXPECT_EQ(digest, c.digest) << "type " << int(c.type) << ", " << threads << " threads";
        }
}

TEST(SpotSparkle, LargeClippedStarNeverDarkensAPixel) {
    // A star blends each of its cells once: with its colour, or, where that would darken the
    // pixel, with the blend lifted by the luma it lacks (a channel stops at 255); pixels of
    // luma 250 and up stay. A star far larger than the picture, clipped on every side, thus
    // leaves no pixel darker but by a saturated channel, keeps the alpha and changes only
    // cells of its rays, whatever its colouring.
    const auto src = star_field();
    for (dSparkleColorType type :
         {dSparkleSourceColor, dSparkleGivenColor, dSparkleRandomColor, dSparkleRampColor}) {
        const SparkleSeedGuard guard(99);
        DirectPtr out(dSpotSparkleImage(src.get(), 40, 25, 6, 15, 150, 0, type, 10, &kSparkleRed));
        ASSERT_TRUE(out);
        int changed = 0;
        for (int y = 0; y < src->height(); ++y)
            for (int x = 0; x < src->width(); ++x) {
                const uint32_t before = src->pixels(y)[x], after = out->pixels(y)[x];
                changed += after != before;
                SCOPED_TRACE(testing::Message() << "type " << int(type) << " at " << x << "," << y);
                EXPECT_EQ(after >> 24, before >> 24);
                if (luma_of(before) >= 250) {
                    EXPECT_EQ(after, before);
                }
                const bool saturated = (after & 0xFF0000) == 0xFF0000 ||
                                       (after & 0xFF00) == 0xFF00 || (after & 0xFF) == 0xFF;
                if (!saturated) {
                    EXPECT_GE(luma_of(after), luma_of(before));
                }
            }
        // Six rays across the picture, each a line of cells: far from every pixel, but more
        // than the rays' length within the picture.
        EXPECT_GT(changed, 6 * 25) << "type " << int(type);
        EXPECT_LT(changed, src->width() * src->height() / 2) << "type " << int(type);
    }
}
