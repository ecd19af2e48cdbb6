#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/model/crt_random.h"
#include "core/model/lookup_tables.h"
#include "effects/center_focus.h"
#include "effects/radial_distance.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

// The box average with positions clamped to the image.
uint32_t box_reference(const dDirectImage& src, int x, int y, int left, int right, int up,
                       int down) {
    uint32_t a = 0, r = 0, g = 0, b = 0, n = 0, coloured = 0;
    for (int sy = y - up; sy <= y + down; ++sy)
        for (int sx = x - left; sx <= x + right; ++sx) {
            const uint32_t p =
                src.pixels(std::clamp(sy, 0, src.height() - 1))[std::clamp(sx, 0, src.width() - 1)];
            a += p >> 24, ++n;
            if ((p >> 24) == 0) continue;
            r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF, ++coloured;
        }
    if (coloured == 0) return src.pixels(y)[x];
    return (a / n) << 24 | (r / coloured) << 16 | (g / coloured) << 8 | (b / coloured);
}

// Noise with every fifth pixel transparent.
DirectPtr test_image(int w, int h) {
    auto image = noise_direct(w, h, 11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = (x + 2 * y) % 5 == 0 ? image->pixels(y)[x] & 0xFFFFFF
                                                       : image->pixels(y)[x] | 0xFF000000u;
    return image;
}

// The jitter of a box size: the generator is drawn for every pixel with a box, in pixel order.
int jittered(int size, int jitter) {
    return jitter && size >= 0 ? size - dRand() % ((size >> 2) + 1) : size;
}

// The ramped centre focus pixel by pixel, with its generator seeded from seed.
DirectPtr ramped_reference(const dDirectImage& src, dPoint centre, int inner, int ramp,
                           int max_blur, int jitter, uint32_t seed) {
    dSrand(seed);
    const int w = src.width(), h = src.height(), longest = max_blur + 4;
    const int reach = ramp >= 1 ? ramp : std::max((w + h) / 4 - inner, 1);
    return make_direct(w, h, [&](int x, int y) {
        const int beyond = int(dRadialDistance(x, y, centre)) - inner;
        if (beyond <= 1) return src.pixels(y)[x];
        const int size = jittered(std::min(beyond * longest / reach, longest), jitter);
        if (size <= 1) return src.pixels(y)[x];
        const int half = (size - 1) / 2;
        int left = half, right = half, up = half, down = half;
        if (size % 2 == 0) {
            ++(x < centre.x ? right : left);
            ++(y < centre.y ? down : up);
        }
        return box_reference(src, x, y, left, right, up, down);
    });
}

} // namespace

TEST(CenterFocus, BandsOfSummedBoxesMatchThePlainBoxesWithJitter) {
    // Several bands of rows, boxes clamped at every edge, jitter drawn in pixel order.
    const auto src = test_image(23, 151);
    struct Case {
        dPoint centre;
        int inner, ramp, max_blur;
    };
    for (const Case c :
         {Case{{11, 70}, 3, 0, 9}, Case{{-5, 160}, 0, 7, 30}, Case{{3, 3}, 1, 2, 1}}) {
        dFixTimeSeed(77);
        DirectPtr out(dCenterFocusImage(src.get(), c.centre, c.inner, c.ramp, c.max_blur, 1));
        dFixTimeSeed(-1);
        ASSERT_TRUE(out);
        // The generator goes on from where drawing pixel by pixel leaves it.
        const int next = dRand();
        const auto expected = ramped_reference(*src, c.centre, c.inner, c.ramp, c.max_blur, 1, 77);
        ASSERT_EQ(pixels_of(*out), pixels_of(*expected)) << c.inner << " " << c.ramp;
        EXPECT_EQ(next, dRand()) << c.inner << " " << c.ramp;
    }
}

TEST(CenterFocus, ThreadCountsGiveTheSameBytes) {
    // Two planned blocks of rows, each several bands; jitter from a fixed seed.
    const auto src = test_image(37, 301);
    expect_same_for_thread_counts([&] {
        dFixTimeSeed(5);
        DirectPtr ramped(dCenterFocusImage(src.get(), {18, 140}, 10, 0, 12, 1));
        dFixTimeSeed(-1);
        dSrand(3);
        DirectPtr squared(dCenterFocusImage(src.get(), {30, 20}, 4, 3, 1));
        auto bytes = pixels_of(*ramped);
        const auto more = pixels_of(*squared);
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    });
}

TEST(CenterFocus, RampedBoxesMatchTheReference) {
    const auto src = test_image(17, 13);
    const dPoint centre{6, 5};
    struct Case {
        int inner, ramp, max_blur;
    };
    for (const Case c : {Case{0, 1, 0}, Case{2, 6, 2}, Case{1, 0, 5}}) {
        DirectPtr out(dCenterFocusImage(src.get(), centre, c.inner, c.ramp, c.max_blur, 0));
        ASSERT_TRUE(out);
        const int longest = c.max_blur + 4;
        const int reach = c.ramp >= 1 ? c.ramp : std::max((17 + 13) / 4 - c.inner, 1);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 17; ++x) {
                const int dx = x - centre.x, dy = y - centre.y;
                const int beyond = int(dSqrtTable[dx * dx + dy * dy]) - c.inner;
                const int size = beyond <= 1 ? 0 : std::min(beyond * longest / reach, longest);
                uint32_t expected = src->pixels(y)[x];
                if (size > 1) {
                    const int half = (size - 1) / 2;
                    int left = half, right = half, up = half, down = half;
                    if (size % 2 == 0) {
                        ++(x < centre.x ? right : left);
                        ++(y < centre.y ? down : up);
                    }
                    expected = box_reference(*src, x, y, left, right, up, down);
                }
                ASSERT_EQ(out->pixels(y)[x], expected) << x << "," << y << " case " << c.inner;
            }
    }
}

TEST(CenterFocus, EvenBoxLeansTowardsTheCentre) {
    // ramp 1 and maxBlur 0 give boxes of 4 everywhere beyond the inner area: up-left of the
    // centre the box covers x - 1 .. x + 2 and y - 1 .. y + 2.
    const auto src = test_image(12, 12);
    DirectPtr out(dCenterFocusImage(src.get(), {8, 8}, 0, 1, 0, 0));
    EXPECT_EQ(out->pixels(3)[2], box_reference(*src, 2, 3, 1, 2, 1, 2));
    EXPECT_EQ(out->pixels(10)[10], box_reference(*src, 10, 10, 2, 1, 2, 1));
}

TEST(CenterFocus, StrengthGrowsWithTheSquaredDistance) {
    const auto src = test_image(15, 11);
    const dPoint centre{4, 3};
    const int strength = 2, inner = 2;
    DirectPtr out(dCenterFocusImage(src.get(), centre, inner, strength, 0));
    ASSERT_TRUE(out);
    const int spread = (14 - 4) * (14 - 4) + (10 - 3) * (10 - 3) - inner * inner;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 15; ++x) {
            const int excess = (x - 4) * (x - 4) + (y - 3) * (y - 3) - inner * inner;
            const int size = excess <= 0 ? 0 : strength * excess * 8 / spread + 1;
            uint32_t expected = src->pixels(y)[x];
            if (size > 1) {
                const int low = (size - 1) / 2, high = size - low - 1;
                expected = box_reference(*src, x, y, low, high, low, high);
            }
            ASSERT_EQ(out->pixels(y)[x], expected) << x << "," << y;
        }
    // An inner radius past every corner copies the image.
    DirectPtr copied(dCenterFocusImage(src.get(), centre, 40, 9, 0));
    EXPECT_EQ(pixels_of(*copied), pixels_of(*src));
}

TEST(CenterFocus, HugeBoxesStayExactAndErrorsAreRecorded) {
    // A box far larger than the image is all edge repeats: weighted, not visited.
    const auto src = test_image(5, 4);
    DirectPtr out(dCenterFocusImage(src.get(), {0, 0}, 0, 1, 996, 0));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixels(3)[4], box_reference(*src, 4, 3, 500, 499, 500, 499));
    // Boxes too large for the summed-area table are summed pixel by pixel.
    DirectPtr larger(dCenterFocusImage(src.get(), {0, 0}, 0, 1, 4996, 0));
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->pixels(3)[4], box_reference(*src, 4, 3, 2500, 2499, 2500, 2499));

    auto dst = test_image(5, 4);
    EXPECT_EQ(dCenterFocusImage(dst.get(), nullptr, {0, 0}, 0, 1, 1, 0), -1110);
    EXPECT_EQ(dCenterFocusImage(nullptr, src.get(), {0, 0}, 0, 1, 1, 0), -1110);
    EXPECT_EQ(dCenterFocusImage(dst.get(), src.get(), {0, 0}, -1, 1, 1, 0), -1100);
    EXPECT_EQ(src->error(), -1100);
    EXPECT_EQ(dCenterFocusImage(dst.get(), src.get(), {0, 0}, -1, 1, 0), -1100);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dCenterFocusImage(empty.get(), {0, 0}, 0, 1, 0), nullptr);
    EXPECT_EQ(empty->error(), -1110);

    ProgressRecorder rec;
    rec.cancel_at = 3;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    EXPECT_EQ(dCenterFocusImage(src.get(), {0, 0}, 0, 1, 1, 0), nullptr);
    EXPECT_EQ(src->error(), -3000);
    EXPECT_EQ(rec.calls[0].id, dCenterFocusProgressId);
    EXPECT_EQ(rec.calls[0].total, 5);
}

TEST(CenterFocus, ExtremeArgumentsStayInRange) {
    const auto src = test_image(6, 5);
    const int big = 0x7FFFFFFF;
    DirectPtr ramped(dCenterFocusImage(src.get(), {-big - 1, big}, 0, big, big, 1));
    EXPECT_TRUE(ramped);
    DirectPtr negative(dCenterFocusImage(src.get(), {3, 2}, 0, 1, -big - 1, 1));
    EXPECT_EQ(pixels_of(*negative), pixels_of(*src));
    DirectPtr squared(dCenterFocusImage(src.get(), {big, big}, 0, big, 1));
    EXPECT_TRUE(squared);
}

TEST(CenterFocus, LooksAtTheCancelByWorkDoneWithinARow) {
    // Boxes larger than the table's reach are summed pixel by pixel: every pixel of this
    // picture sums all of it. The monitor answers "cancel" at its first report after the
    // start, which must come long before the first band of rows is done.
    const auto src = test_image(300, 40);
    for (int count : {1, 3}) {
        ThreadCountScope scope(count);
        auto dst = make_direct(300, 40, [](int, int) { return 0x12345678u; });
        ProgressRecorder rec;
        rec.cancel_at = 1;
        dMonitorArg arg = rec.arg();
        src->set_monitor_arg(&arg);
        EXPECT_EQ(dCenterFocusImage(dst.get(), src.get(), {0, 0}, 0, 1, 5000, 0), dErrCancelled)
            << count << " threads";
        src->set_monitor_arg(nullptr);
        EXPECT_EQ(dst->pixels(31)[299], 0x12345678u) << count << " threads";
    }
}
