#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/model/crt_random.h"
#include "core/model/fixed_colormaps.h"
#include "core/model/linear_eqi.h"
#include "effects/motion_blur.h"
#include "effects/motion_blur_kernel.h"
#include "effects/radial_distance.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

uint32_t channel(uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

// The plain average of the given pixels: alpha over all, colour over those with alpha.
uint32_t average_of(const std::vector<uint32_t>& samples, uint32_t own) {
    uint32_t a = 0, r = 0, g = 0, b = 0, n = 0, coloured = 0;
    for (uint32_t p : samples) {
        a += channel(p, 24), ++n;
        if (channel(p, 24) == 0) continue;
        r += channel(p, 16), g += channel(p, 8), b += channel(p, 0), ++coloured;
    }
    if (coloured == 0) return own;
    return (a / n) << 24 | (r / coloured) << 16 | (g / coloured) << 8 | (b / coloured);
}

// Opaque pixels of distinct colours.
DirectPtr opaque_noise(int w, int h) {
    auto image = noise_direct(w, h, 7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] |= 0xFF000000u;
    return image;
}

int32_t wrap(int64_t v) {
    return int32_t(uint32_t(uint64_t(v)));
}

// Sample n of pixel (x, y) on the line of slopes a and c, walked as far as reach.
dPoint line_sample(int32_t a, int32_t c, int x, int y, int n, int reach) {
    const auto magnitude = [](int32_t s) {
        return s >= 0 ? (s + 8192) >> 14 : -((s + 8192) >> 14);
    };
    if (magnitude(a) >= reach) return {x, y + n};
    if (magnitude(c) >= reach) return {x + n, y};
    const int32_t b = wrap(int64_t(y) * 16384 - int64_t(a) * x);
    const int32_t d = wrap(int64_t(x) * 16384 - int64_t(c) * y);
    if (std::abs(int64_t(a)) <= std::abs(int64_t(c)))
        return {x + n, wrap(int64_t(a) * (x + n) + b + 8192) >> 14};
    return {wrap(int64_t(c) * (y + n) + d + 8192) >> 14, y + n};
}

// The average of pixel (x, y) over samples first .. 0: those in [core_first, core_end)
// always count, the others when their luma reaches threshold.
uint32_t line_reference(const dDirectImage& src, int32_t a, int32_t c, int x, int y, int first,
                        int core_first, int core_end, int reach, int threshold) {
    uint32_t al = 0, r = 0, g = 0, b = 0, n = 0, coloured = 0;
    for (int k = first; k <= 0; ++k) {
        const dPoint p = line_sample(a, c, x, y, k, reach);
        if (p.x < 0 || p.y < 0 || p.x >= src.width() || p.y >= src.height()) continue;
        const uint32_t v = src.pixels(p.y)[p.x];
        al += v >> 24, ++n;
        if ((v >> 24) == 0) continue;
        const bool core = k >= core_first && k < core_end;
        if (!core && dLuminance(channel(v, 16), channel(v, 8), channel(v, 0)) < threshold) continue;
        r += channel(v, 16), g += channel(v, 8), b += channel(v, 0), ++coloured;
    }
    if (coloured == 0) return src.pixels(y)[x];
    return (al / n) << 24 | (r / coloured) << 16 | (g / coloured) << 8 | (b / coloured);
}

} // namespace

TEST(MotionBlur, SlopedLinesMatchTheLineWalk) {
    auto src = noise_direct(23, 17, 5);
    for (int y = 0; y < 17; ++y)
        src->pixels(y)[(3 * y) % 23] &= 0x00FFFFFF; // some transparent pixels
    const dPoint directions[][2] = {{{0, 0}, {10, 7}}, {{4, 4}, {7, -4}}, {{0, 0}, {-5, 2}},
                                    {{2, 2}, {3, 3}},  {{0, 0}, {1, 9}},  {{0, 0}, {-12, -1}},
                                    {{0, 0}, {10, 0}}, {{3, 1}, {3, 9}}};
    for (const auto& dir : directions)
        for (int length : {1, 4, 9, 13})
            for (int streak : {0, 1}) {
                const int factor = 2, threshold = 120;
                DirectPtr out(dMotionBlurImage(src.get(), dir[0], dir[1], length, 0, streak, factor,
                                               uint8_t(threshold)));
                ASSERT_TRUE(out);
                const dLinearEqi line(dir[0], dir[1]);
                for (int y = 0; y < 17; ++y)
                    for (int x = 0; x < 23; ++x) {
                        // Without a streak every sample counts, the pixel too.
                        const uint32_t expected =
                            streak ? line_reference(*src, line.raw_a(), line.raw_c(), x, y,
                                                    -(length * factor - 1), -(length - 1), 0,
                                                    length, threshold)
                                   : line_reference(*src, line.raw_a(), line.raw_c(), x, y,
                                                    -(length - 1), -(length - 1), 1, length, 0);
                        ASSERT_EQ(out->pixels(y)[x], expected)
                            << x << "," << y << " to " << dir[1].x << "," << dir[1].y << " length "
                            << length << " streak " << streak;
                    }
            }
}

// The interior's blocks of eight against the plain average: wide images (many blocks and a
// tail), samples with alpha 0 whose colour bytes must not count, rows with no coloured
// sample at all (the pixel stays), saturated rows whose long lines fill the 16-bit sums to
// the brim and beyond (more than 257 samples), along both axes and a slope.
TEST(MotionBlur, InteriorBlocksMatchThePlainAverage) {
    struct Case {
        int w, h;
        dPoint to;
        int length;
    };
    for (const Case c :
         {Case{290, 11, {10, 0}, 270}, Case{290, 11, {10, 0}, 257}, Case{131, 23, {10, 7}, 9},
          Case{12, 300, {0, 10}, 280}, Case{61, 40, {-3, 11}, 13}}) {
        // Stripes across the line: their kinds repeat every five rows (columns for a
        // vertical line).
        auto src = noise_direct(c.w, c.h, uint32_t(c.length));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int stripe = (c.to.x == 0 ? x : y) % 5, along = c.to.x == 0 ? y : x;
                uint32_t& p = src->pixels(y)[x];
                if (stripe == 0) p = 0xFFFFFFFFu;                    // every byte at its largest
                if (stripe == 1) p &= 0x00FFFFFFu;                   // transparent, colour kept
                if (stripe == 2 && along % 3 == 0) p &= 0x00FFFFFFu; // some transparent
            }
        DirectPtr out(dMotionBlurImage(src.get(), {0, 0}, c.to, c.length, 0, 0, 1, 0));
        ASSERT_TRUE(out);
        const dLinearEqi line({0, 0}, c.to);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(out->pixels(y)[x],
                          line_reference(*src, line.raw_a(), line.raw_c(), x, y, -(c.length - 1),
                                         -(c.length - 1), 1, c.length, 0))
                    << x << "," << y << " length " << c.length;
    }
}

TEST(MotionBlur, ThreadCountsGiveTheSameBytes) {
    auto src = noise_direct(67, 45, 8);
    for (int y = 0; y < 45; ++y)
        src->pixels(y)[(5 * y) % 67] &= 0x00FFFFFF;
    expect_same_for_thread_counts([&] {
        std::vector<uint32_t> bytes;
        for (const dPoint to : {dPoint{10, 7}, dPoint{-2, 11}, dPoint{0, 5}})
            for (int streak : {0, 1}) {
                DirectPtr out(dMotionBlurImage(src.get(), {0, 0}, to, 9, 0, streak, 2, 100));
                const auto more = pixels_of(*out);
                bytes.insert(bytes.end(), more.begin(), more.end());
            }
        return bytes;
    });
}

TEST(MotionBlur, HorizontalAndVerticalAverageTheSamplesBehind) {
    const auto src = opaque_noise(7, 5);
    struct Case {
        dPoint from, to;
        int dx, dy; // the step to the samples behind
    };
    for (const Case c : {Case{{0, 0}, {10, 0}, -1, 0}, Case{{3, 1}, {3, 9}, 0, -1}}) {
        DirectPtr out(dMotionBlurImage(src.get(), c.from, c.to, 3, 0, 0, 1, 0));
        ASSERT_TRUE(out);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                std::vector<uint32_t> samples;
                for (int k = 0; k < 3; ++k) {
                    const int sx = x + k * c.dx, sy = y + k * c.dy;
                    if (sx >= 0 && sy >= 0) samples.push_back(src->pixels(sy)[sx]);
                }
                EXPECT_EQ(out->pixels(y)[x], average_of(samples, src->pixels(y)[x]))
                    << x << "," << y << " dy " << c.dy;
            }
    }
}

TEST(MotionBlur, StreakCountsOnlyBrightSamplesOutsideTheCore) {
    // A dark image with one bright column: the dark pixel itself never counts, the P - 1
    // samples behind always do, and farther samples only when bright.
    auto src = make_direct(8, 1, [](int x, int) { return x == 1 ? 0xFFF0F0F0 : 0xFF101010; });
    DirectPtr out(dMotionBlurImage(src.get(), {0, 0}, {5, 0}, 2, 0, 1, 3, 200));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixels(0)[0], 0xFF101010u); // no sample in the core: copied
    // Pixel 1: the core sample (pixel 0) and the pixel itself, which is bright enough.
    EXPECT_EQ(out->pixels(0)[1], 0xFF808080u);
    EXPECT_EQ(out->pixels(0)[2], 0xFFF0F0F0u); // core pixel 1 bright
    // Pixel 4: core is pixel 3 (dark), extension 4 - 5 .. 4 reaches pixel 1 (bright) and
    // pixel 0 is beyond the extension (length x factor = 6 samples: 4 - 5 = -1).
    EXPECT_EQ(out->pixels(0)[4], 0xFF808080u);
    // Pixel 7: extension 2 .. 7 holds no bright sample, so only pixel 6 counts.
    EXPECT_EQ(out->pixels(0)[7], 0xFF101010u);
    // A factor too small for one sample copies every pixel.
    DirectPtr copied(dMotionBlurImage(src.get(), {0, 0}, {5, 0}, 2, 0, 1, 0, 0));
    EXPECT_EQ(pixels_of(*copied), pixels_of(*src));
}

TEST(MotionBlur, TransparentNeighbourhoodKeepsThePixel) {
    auto src = make_direct(4, 1, [](int x, int) { return x == 3 ? 0x00123456 : 0x00ABCDEF; });
    DirectPtr out(dMotionBlurImage(src.get(), {0, 0}, {1, 0}, 4, 0, 0, 1, 0));
    EXPECT_EQ(pixels_of(*out), pixels_of(*src));
}

TEST(MotionBlur, ErrorsProgressAndCancel) {
    auto src = opaque_noise(4, 3);
    auto dst = opaque_noise(4, 3);
    auto small = opaque_noise(3, 3);
    EXPECT_EQ(dMotionBlurImage(dst.get(), nullptr, {0, 0}, {1, 0}, 2, 0, 0, 1, 0), -1110);
    EXPECT_EQ(dMotionBlurImage(nullptr, src.get(), {0, 0}, {1, 0}, 2, 0, 0, 1, 0), -1110);
    EXPECT_EQ(src->error(), -1110);
    EXPECT_EQ(dMotionBlurImage(small.get(), src.get(), {0, 0}, {1, 0}, 2, 0, 0, 1, 0), -1110);
    EXPECT_EQ(dMotionBlurImage(dst.get(), src.get(), {0, 0}, {1, 0}, 0, 0, 0, 1, 0), -1100);
    EXPECT_EQ(src->error(), -1100);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dMotionBlurImage(empty.get(), {0, 0}, {1, 0}, 2, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(empty->error(), -1120);
    EXPECT_EQ(dZoomBlurImage(empty.get(), {0, 0}, 0, 1, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(empty->error(), -1120);
    EXPECT_EQ(dZoomBlurImage(dst.get(), src.get(), {0, 0}, -1, 0, 4, 0, 0, 1, 0), -1100);
    EXPECT_EQ(dZoomBlurImage(dst.get(), src.get(), {0, 0}, 0, 0, 0, 0, 0, 1, 0), -1100);
    EXPECT_EQ(dZoomBlurImage(dst.get(), src.get(), {0, 0}, 0, 0, 0, 0, 1, 0), -1100);

    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    ASSERT_EQ(dMotionBlurImage(dst.get(), src.get(), {0, 0}, {1, 0}, 2, 0, 0, 1, 0), 0);
    EXPECT_EQ(rec.calls[0].id, dMotionBlurProgressId);
    EXPECT_EQ(rec.calls[0].total, 4);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3, 4}));
    ProgressRecorder zoom;
    arg = zoom.arg();
    src->set_monitor_arg(&arg);
    ASSERT_EQ(dZoomBlurImage(dst.get(), src.get(), {0, 0}, 0, 2, 0, 0, 1, 0), 0);
    ASSERT_FALSE(zoom.calls.empty());
    EXPECT_EQ(zoom.calls[0].id, dZoomBlurProgressId);
    EXPECT_EQ(zoom.calls[0].total, 3);

    ProgressRecorder cancel;
    cancel.cancel_at = 2;
    arg = cancel.arg();
    src->set_monitor_arg(&arg);
    EXPECT_EQ(dZoomBlurImage(src.get(), {0, 0}, 0, 0, 3, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(src->error(), -3000);
}

TEST(ZoomBlur, CentreRowAveragesTowardsAndAwayFromTheCentre) {
    const auto src = opaque_noise(24, 3);
    const dPoint centre{2, 1};
    // ramp 10, maxLength 4: Lmax 8 and Js = (distance - 0) x 8 / 10 on the centre's row,
    // where the line is horizontal.
    DirectPtr out(dZoomBlurImage(src.get(), centre, 0, 10, 4, 0, 0, 1, 0));
    ASSERT_TRUE(out);
    for (int x = 0; x < 24; ++x) {
        const int dist = x > 2 ? x - 2 : 2 - x;
        const uint32_t own = src->pixels(1)[x];
        if (dist <= 1) {
            EXPECT_EQ(out->pixels(1)[x], own) << x;
            continue;
        }
        const int p = std::min(dist * 8 / 10, 8);
        int back = (p - 1) >> 1, front = back;
        if (p % 2 == 0) (x >= 2 ? front : back) += 1; // y = centre.y counts as below
        std::vector<uint32_t> samples;
        for (int n = -back; n <= front; ++n)
            if (x + n >= 0 && x + n < 24) samples.push_back(src->pixels(1)[x + n]);
        EXPECT_EQ(out->pixels(1)[x], average_of(samples, own)) << x;
    }
}

TEST(ZoomBlur, InnerAreasAreCopiedAndJitterReplays) {
    const auto src = opaque_noise(16, 12);
    const dPoint centre{7, 5};
    DirectPtr out(dZoomBlurImage(src.get(), centre, 3, 0, 6, 0, 0, 1, 0));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            if ((x - 7) * (x - 7) + (y - 5) * (y - 5) > 16) continue;
            EXPECT_EQ(out->pixels(y)[x], src->pixels(y)[x]) << x << "," << y;
        }
    DirectPtr far(dZoomBlurImage(src.get(), centre, 20, 3, 0, 0, 1, 0));
    EXPECT_EQ(pixels_of(*far), pixels_of(*src));

    dFixTimeSeed(99);
    DirectPtr first(dZoomBlurImage(src.get(), centre, 0, 0, 9, 1, 1, 3, 100));
    DirectPtr second(dZoomBlurImage(src.get(), centre, 0, 0, 9, 1, 1, 3, 100));
    DirectPtr steady(dZoomBlurImage(src.get(), centre, 0, 0, 9, 0, 1, 3, 100));
    dFixTimeSeed(-1);
    EXPECT_EQ(pixels_of(*first), pixels_of(*second));
    EXPECT_NE(pixels_of(*first), pixels_of(*steady));
}

TEST(ZoomBlur, JitterShortensEachLengthByAtMostAQuarter) {
    // Jitter shortens a pixel's planned length p by rand() % (p / 4 + 1), drawn on the
    // calling thread in row order for each pixel the blur moves. Replaying the draws gives
    // the centre's row, where the line to the centre is the row itself.
    const auto src = opaque_noise(24, 3);
    const dPoint centre{2, 1};
    for (int threads : kThreadCounts) {
        const ThreadCountScope scope(threads);
        dFixTimeSeed(5);
        DirectPtr out(dZoomBlurImage(src.get(), centre, 0, 10, 4, 1, 0, 1, 0));
        dFixTimeSeed(-1);
        ASSERT_TRUE(out);
        dSrand(5);
        for (int x = 0; x < 24; ++x)
            if (dRadialDistance(x, 0, centre) > 1) dRand();
        int shortened = 0;
        for (int x = 0; x < 24; ++x) {
            const int dist = x > 2 ? x - 2 : 2 - x;
            const uint32_t own = src->pixels(1)[x];
            if (dist <= 1) {
                EXPECT_EQ(out->pixels(1)[x], own) << x;
                continue;
            }
            const int planned = std::min(dist * 8 / 10, 8);
            const int p = planned - int(dRand() % ((planned >> 2) + 1));
            ASSERT_GE(p, planned - planned / 4);
            shortened += p < planned;
            int back = (p - 1) >> 1, front = back;
            if (p % 2 == 0) (x >= 2 ? front : back) += 1;
            std::vector<uint32_t> samples;
            for (int n = -back; n <= front; ++n)
                if (x + n >= 0 && x + n < 24) samples.push_back(src->pixels(1)[x + n]);
            EXPECT_EQ(out->pixels(1)[x], average_of(samples, own)) << x << ", " << threads;
        }
        EXPECT_GT(shortened, 0);
    }
}

// FNV-1a of an image's pixels.
uint64_t hash_of(const dDirectImage& image) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : pixels_of(image))
        for (int shift = 0; shift < 32; shift += 8)
            h = (h ^ ((p >> shift) & 0xFF)) * 1099511628211ull;
    return h;
}

TEST(ZoomBlur, JitteredBlursKeepTheirBytesForEveryThreadCount) {
    // The hashes are those of the pixel-by-pixel blur on the calling thread: the planned
    // lengths draw the generator in the same order.
    const auto src = noise_direct(37, 29, 21);
    struct Case {
        bool ramped;
        int inner, ramp_or_strength, max_length, streak;
        uint64_t hash;
    };
    const Case cases[] = {{true, 2, 0, 9, 0, 17736335260657880374ull},
                          {true, 0, 7, 15, 1, 12188128314217060222ull},
                          {false, 3, 4, 0, 0, 4360896525753446139ull},
                          {false, 0, 2, 0, 1, 16982354472779178436ull}};
    for (const Case& c : cases)
        expect_same_for_thread_counts([&] {
            dFixTimeSeed(17);
            dSrand(17);
            DirectPtr out(c.ramped
                              ? dZoomBlurImage(src.get(), {12, 20}, c.inner, c.ramp_or_strength,
                                               c.max_length, 1, c.streak, 3, 90)
                              : dZoomBlurImage(src.get(), {12, 20}, c.inner, c.ramp_or_strength, 1,
                                               c.streak, 3, 90));
            dFixTimeSeed(-1);
            EXPECT_EQ(hash_of(*out), c.hash);
            return pixels_of(*out);
        });
}

TEST(MotionBlurKernel, OffsetsAlongTheDirection) {
    dMotionBlurKernel k;
    k.init(2, {0, 0}, {0, 5}, dMotionBoth);
    ASSERT_EQ(k.size(), 5);
    EXPECT_EQ(k.norm(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(k[i].x, 0);
        EXPECT_EQ(k[i].y, 2 - i);
        EXPECT_EQ(k[i].weight, 1);
    }
    k.init(2, {0, 0}, {0, 5}, dMotionForward);
    ASSERT_EQ(k.size(), 3);
    EXPECT_EQ(k[0].y, 2);
    k.init(2, {0, 0}, {0, 5}, dMotionBackward);
    ASSERT_EQ(k.size(), 3);
    EXPECT_EQ(k[0].y, 0);
    EXPECT_EQ(k[2].y, -2);
    k.init(0, {0, 0}, {0, 5}, dMotionBoth);
    ASSERT_EQ(k.size(), 1);
    EXPECT_EQ(k[0].weight, 1);

    // Straight up and to the left: offsets mirror the direction.
    k.init(1, {0, 0}, {0, -5}, dMotionForward);
    ASSERT_EQ(k.size(), 2);
    EXPECT_EQ(k[0].y, -1);
    k.init(1, {0, 0}, {-5, 0}, dMotionForward);
    ASSERT_EQ(k.size(), 2);
    EXPECT_EQ(k[0].x, -1);
    EXPECT_EQ(k[0].y, 0);

    // A shallow direction lands several steps on one offset; the weights add up.
    k.init(6, {0, 0}, {10, 1}, dMotionBoth);
    int sum = 0;
    for (int i = 0; i < k.size(); ++i)
        sum += k[i].weight;
    EXPECT_EQ(sum, 13);
    EXPECT_EQ(k.norm(), 13);
}

TEST(MotionBlurKernel, UnknownTypesAndCopies) {
    dMotionBlurKernel k;
    k.init(3, {0, 0}, {4, 4}, static_cast<dMotionType>(7));
    EXPECT_EQ(k.size(), 0);
    k.init(3, {1, 1}, {1, 1}, dMotionBoth);
    EXPECT_EQ(k.size(), 0);
    k.init(-2, {0, 0}, {1, 0}, dMotionBoth);
    EXPECT_EQ(k.size(), 0);

    k.init(3, {0, 0}, {4, 4}, dMotionBoth);
    dMotionBlurKernel copy(k);
    dMotionBlurKernel assigned;
    assigned = k;
    k.init(1, {0, 0}, {0, 1}, dMotionBoth);
    // The copies keep their own elements after the original is rebuilt.
    // Steps -2 and -1 both round to (1, 1): five offsets for seven steps.
    ASSERT_EQ(copy.size(), 5);
    ASSERT_EQ(assigned.size(), 5);
    EXPECT_EQ(copy.norm(), 7);
    EXPECT_EQ(copy[1].weight, 2);
    EXPECT_NE(&copy[0], &assigned[0]);
    EXPECT_EQ(copy[0].x, assigned[0].x);
    EXPECT_EQ(copy[0].x, 2); // -(-3) x sin 45° rounds to 2
    EXPECT_EQ(k.size(), 3);
}

TEST(MotionBlur, ExtremeArgumentsStayInRange) {
    // Lengths, factors and centres far beyond the image finish quickly without overflow.
    const auto src = opaque_noise(9, 7);
    const int big = 0x7FFFFFFF;
    DirectPtr motion(dMotionBlurImage(src.get(), {0, 0}, {3, 1}, big, 1, 1, big, 10));
    EXPECT_TRUE(motion);
    DirectPtr zoom(dZoomBlurImage(src.get(), {-big - 1, big}, 0, big, big, 1, 1, big, 10));
    EXPECT_TRUE(zoom);
    DirectPtr squared(dZoomBlurImage(src.get(), {big, -big - 1}, big, big, 1, 1, big, 10));
    EXPECT_TRUE(squared);
}
