/*
 * Checks the sharpening and unsharp mask filters byte for byte against slow references that apply
 * the whole kernel at every pixel. Both references build their weights and take the channel sums
 * from one shared window function, then round and pack the result themselves. The remaining tests
 * cover inputs that must come through unchanged, refused arguments, equal output for different
 * thread counts, and what progress and cancelling leave behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/sharpen_filter.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

// The window's weighted channel sums in single precision, row-major from the top left.
std::vector<float> window_sums(const dDirectImage& src, int x, int y, const std::vector<float>& k,
                               float start) {
    // The side of the square window follows from the number of weights: 25 weights give n = 5 and
    // a reach of 2.
    const int n = int(std::lround(std::sqrt(double(k.size())))), reach = n / 2;
    // The start value is added first on purpose. Float sums depend on their order, so starting at
    // 0.5 and adding 0.5 at the end can differ in the last bit, and the tests compare exact bytes.
    std::vector<float> sums(3, start);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Places beyond the border repeat the nearest edge pixel, so a 1 x 1 image fills its
            // whole window with its one pixel.
            uint32_t p = src.pixels(std::clamp(
                y + i - reach, 0, src.height() - 1))[std::clamp(x + j - reach, 0, src.width() - 1)];
            for (int c = 0; c < 3; ++c)
                sums[size_t(c)] += k[size_t(i * n + j)] * float((p >> (16 - 8 * c)) & 0xFF);
        }
    return sums;
}

uint32_t sharpen_channel(float v) {
    // The clamp has to come before the cast, because converting a negative float to an unsigned
    // type is undefined. The cast cuts the fraction, so callers add the half that makes it round.
    return uint32_t(std::clamp(v, 0.0f, 255.0f));
}

std::vector<uint32_t> reference_sharpen(const dDirectImage& src, float amount) {
    // The weights sum to 1, which keeps flat areas as they are. For amount 1 the centre is 1 + 8 *
    // 0.9 = 8.2 and each of the eight neighbours is -0.9.
    std::vector<float> k(9);
    for (int i = 0; i < 9; ++i)
        k[size_t(i)] = (i == 4 ? 1.0f : 0.0f) - amount * (i == 4 ? -8.0f : 1.0f) * 0.9f;
    std::vector<uint32_t> out;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            auto s = window_sums(src, x, y, k, 0.0f);
            out.push_back((src.pixels(y)[x] & 0xFF000000u) | sharpen_channel(s[0] + 0.5f) << 16 |
                          sharpen_channel(s[1] + 0.5f) << 8 | sharpen_channel(s[2] + 0.5f));
        }
    return out;
}

std::vector<uint32_t> reference_unsharp(const dDirectImage& src, float amount, int radius,
                                        int threshold) {
    const int n = 2 * radius + 1;
    // These weights sum to 1 as well. For amount 1.5 and radius 1 the centre is 1.5 / 0.5 = 3 and
    // each of the eight others is -1 / (0.5 * 8) = -0.25.
    std::vector<float> k(size_t(n * n), -1 / ((amount - 1) * float(n * n - 1)));
    k[size_t(n * n / 2)] = amount / (amount - 1);
    std::vector<uint32_t> out;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const uint32_t p = src.pixels(y)[x];
            auto s = window_sums(src, x, y, k, 0.5f);
            bool changed = false;
            uint32_t q = p & 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                uint32_t v = sharpen_channel(s[size_t(c)]);
                // One channel that moves by the threshold or more is enough to replace all three.
                // Under threshold 12, changes of 12, 0 and 3 write the whole new pixel, while 11,
                // 11 and 11 keep the old one.
                changed |= std::abs(int(v) - int((p >> (16 - 8 * c)) & 0xFF)) >= threshold;
                q |= v << (16 - 8 * c);
            }
            out.push_back(changed ? q : p);
        }
    return out;
}

// Widths below, at and beyond the vectors' sixteen pixels.
const std::pair<int, int> kSizes[] = {{1, 1}, {7, 1}, {1, 6}, {8, 5}, {17, 9}, {37, 7}};

} // namespace

TEST(SharpenImage, MatchesPerPixelReference) {
    for (auto [w, h] : kSizes)
        for (float amount : {0.25f, 1.0f, 2.7f}) {
            auto src = noise_direct(w, h, 12);
            DirectPtr out(dSharpenImage(src.get(), amount));
            ASSERT_TRUE(out);
            EXPECT_EQ(pixels_of(*out), reference_sharpen(*src, amount))
                << w << "x" << h << " amount " << amount;
        }
}

TEST(UnsharpMaskImage, MatchesPerPixelReference) {
    for (auto [w, h] : kSizes)
        for (float amount : {1.5f, 4.0f})
            for (int radius : {1, 2})
                for (int threshold : {-5, 0, 12, 40, 255, 300}) {
                    // Thresholds of 0 and below accept every pixel, 255 needs a channel to swing
                    // over its full range, and 300 can never be reached.
                    auto src = noise_direct(w, h, 13);
                    DirectPtr out(dUnsharpMaskImage(src.get(), amount, radius, threshold));
                    ASSERT_TRUE(out);
                    EXPECT_EQ(pixels_of(*out), reference_unsharp(*src, amount, radius, threshold))
                        << w << "x" << h << " amount " << amount << " radius " << radius
                        << " threshold " << threshold;
                }
}

TEST(SharpenImage, FlatImagesAndHighThresholdsAreUnchanged) {
    auto flat = make_direct(5, 4, [](int, int) { return 0x80C04020u; });
    DirectPtr a(dSharpenImage(flat.get(), 3.0f)), b(dUnsharpMaskImage(flat.get(), 2.0f, 2, 0));
    EXPECT_EQ(pixels_of(*a), pixels_of(*flat));
    EXPECT_EQ(pixels_of(*b), pixels_of(*flat));
    auto noise = noise_direct(6, 5);
    // Two channel values differ by at most 255, so a threshold of 256 keeps each pixel.
    DirectPtr c(dUnsharpMaskImage(noise.get(), 3.0f, 1, 256));
    EXPECT_EQ(pixels_of(*c), pixels_of(*noise));
}

// The radius of 1 << 20 near the end asks for a window 2097153 on a side, about 4.4e12 weights, a
// count far beyond 32 bits.
TEST(SharpenImage, CodesOfBadArguments) {
    auto src = noise_direct(4, 3);
    auto dst = noise_direct(4, 3);
    // It has as many pixels as the source but the sides swapped, so comparing areas alone would
    // not refuse it.
    auto other = noise_direct(3, 4);
    EXPECT_EQ(dSharpenImage(dst.get(), nullptr, 1.0f), -1110);
    EXPECT_EQ(dSharpenImage(nullptr, src.get(), 1.0f), -1110);
    EXPECT_EQ(src->error(), -1110);
    EXPECT_EQ(dSharpenImage(other.get(), src.get(), 1.0f), -1110);
    EXPECT_EQ(dUnsharpMaskImage(other.get(), src.get(), 2.0f, 1, 0), -1110);
    // NaN makes every ordered comparison false, so a plain test for amount <= 0 would let it
    // through.
    for (float amount : {0.0f, -1.0f, std::nanf("")})
        EXPECT_EQ(dSharpenImage(dst.get(), src.get(), amount), -1100);
    // An amount of 1 would divide by amount - 1 = 0, and the radius of 0 in the next call by n * n
    // - 1 = 0.
    EXPECT_EQ(dUnsharpMaskImage(dst.get(), src.get(), 1.0f, 1, 0), -1100);
    EXPECT_EQ(dUnsharpMaskImage(dst.get(), src.get(), 2.0f, 0, 0), -1100);
    EXPECT_EQ(src->error(), -1100);
    // A window whose kernel cannot be held is memory that cannot be had.
    EXPECT_EQ(dUnsharpMaskImage(dst.get(), src.get(), 2.0f, 1 << 20, 0), -1000);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dSharpenImage(empty.get(), 1.0f), nullptr);
    EXPECT_EQ(empty->error(), -1110);
}

TEST(UnsharpMaskImage, ANarrowImageWritesNoRowButItsOwn) {
    // One pixel wide, reach 2: the interior rows once wrote a second pixel, the first of
    // the next row. Cancelled after row 2, rows 3 to 5 must still hold what they held.
    ThreadCountScope one(1);
    auto src = noise_direct(1, 6, 3);
    ProgressRecorder progress;
    progress.cancel_at = 3;
    auto arg = progress.arg();
    src->set_monitor_arg(&arg);
    // A constant fill makes a stray write into a later row visible.
    auto dst = make_direct(1, 6, [](int, int) { return 0x12345678u; });
    EXPECT_EQ(dUnsharpMaskImage(dst.get(), src.get(), 2.0f, 2, 0), -3000);
    for (int y = 3; y < 6; ++y)
        EXPECT_EQ(dst->pixels(y)[0], 0x12345678u) << y;
}

TEST(UnsharpMaskImage, ThreadCountsGiveTheSameBytes) {
    const auto src = noise_direct(29, 23, 14);
    expect_same_for_thread_counts([&] {
        DirectPtr sharp(dSharpenImage(src.get(), 1.3f));
        DirectPtr unsharp(dUnsharpMaskImage(src.get(), 2.5f, 3, 10));
        auto bytes = pixels_of(*sharp);
        const auto more = pixels_of(*unsharp);
        // Joining both results lets one comparison per thread count cover both filters.
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    });
}

TEST(UnsharpMaskImage, ProgressTotalIsTheRowCountAndCancelStops) {
    // One thread: the rows after the cancelled one stay as they were.
    ThreadCountScope one(1);
    auto src = noise_direct(3, 4);
    ProgressRecorder progress;
    auto arg = progress.arg();
    src->set_monitor_arg(&arg);
    DirectPtr out(dUnsharpMaskImage(src.get(), 2.0f, 1, 0));
    ASSERT_TRUE(out);
    EXPECT_EQ(progress.calls[0].id, dUnsharpMaskProgressId);
    EXPECT_EQ(progress.calls[0].total, 4);
    // The full count comes twice, so four rows give six calls.
    EXPECT_EQ(progress.currents(), (std::vector<int>{0, 1, 2, 3, 4, 4}));

    progress = ProgressRecorder();
    DirectPtr sharp(dSharpenImage(src.get(), 1.0f));
    EXPECT_EQ(progress.calls[0].id, dSharpenProgressId);
    // Sharpening counts one step more than the four rows, unlike the unsharp mask above.
    EXPECT_EQ(progress.calls[0].total, 5);
    progress = ProgressRecorder();
    progress.cancel_at = 1;
    auto dst = make_direct(3, 4, [](int, int) { return 0u; });
    EXPECT_EQ(dSharpenImage(dst.get(), src.get(), 1.0f), -3000);
    EXPECT_EQ(src->error(), -3000);
    // Cancelling does not undo finished work: row 0 already equals the complete result, while row
    // 1 still holds the fill.
    EXPECT_EQ(dst->pixels(0)[0], sharp->pixels(0)[0]);
    EXPECT_EQ(dst->pixels(1)[0], 0u);
}
