/*
 * Checks the in-place blurs and the kernel filter against slow references that work out one
 * channel of one pixel at a time. The blur reference runs a row pass and then a column pass
 * through the same one-dimensional helper, and its result has to be taken before the call under
 * test overwrites the image. The filter reference reads its source directly and collects a
 * separate list of pixels. Other tests pin hand-computed values, error codes, progress reports and
 * what a cancel leaves behind, and the blur is repeated under several thread counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/blur_filter.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

// Gives 2 * radius + 1 weights with the centre at index radius. A negative radius gives an empty
// list, because the loop bound is already below 0.
std::vector<long long> weights_of(int radius, dBlurType type) {
    std::vector<long long> w;
    // Sigma would be 0 here and the formula below divides by it, so the single weight is given
    // directly.
    if (radius == 0 && type == dBlurGaussian) return {1};
    for (int i = 0; i <= 2 * radius; ++i) {
        if (type == dBlurBox) {
            w.push_back(1);
            continue;
        }
        const double sigma = 0.5 * radius, x = i - radius;
        // Adding 0.5 before the cast rounds to the nearest whole number. With radius 1 sigma is
        // 0.5: the centre comes to 204.26 and becomes 204, its neighbours come to 27.64 and become
        // 28.
        w.push_back((long long)(256 * std::exp(-x * x / (2 * sigma * sigma)) /
                                    (sigma * std::sqrt(2 * M_PI)) +
                                0.5));
    }
    return w;
}

// One pass over a line of pixels with clamped taps, every channel divided separately.
std::vector<uint32_t> reference_pass(const std::vector<uint32_t>& line, int radius,
                                     dBlurType type) {
    const auto w = weights_of(radius, type);
    long long norm = 0;
    for (long long v : w)
        norm += v;
    // The weights add up to 0 for a negative radius and for a Gaussian so wide that they all round
    // to 0. A norm of 1 then turns the pixels into 0 instead of dividing by zero.
    norm = std::max(1LL, norm);
    std::vector<uint32_t> out(line.size());
    const int n = int(line.size());
    for (int x = 0; x < n; ++x)
        for (int shift = 0; shift < 32; shift += 8) {
            long long sum = 0;
            // Taps beyond the line repeat its end pixel: at x = 0 of a 3-pixel line, radius 2
            // reads pixels 0, 0, 0, 1, 2.
            for (int k = -radius; k <= radius; ++k)
                sum += w[size_t(k + radius)] *
                       ((line[size_t(std::clamp(x + k, 0, n - 1))] >> shift) & 0xFF);
            out[size_t(x)] |= uint32_t((sum / norm) & 0xFF) << shift;
        }
    return out;
}

// The order of the passes is part of the expected result. The row pass cuts its averages down to
// whole bytes before the column pass reads them, so swapping the two could change the low bits.
std::vector<uint32_t> reference_blur(const dDirectImage& src, int rx, int ry, dBlurType type,
                                     bool alpha_only) {
    const int W = src.width(), H = src.height();
    std::vector<uint32_t> mid(size_t(W * H)), out(size_t(W * H));
    for (int y = 0; y < H; ++y) {
        auto row = reference_pass({src.pixels(y), src.pixels(y) + W}, rx, type);
        std::copy(row.begin(), row.end(), mid.begin() + y * W);
    }
    for (int x = 0; x < W; ++x) {
        std::vector<uint32_t> column;
        for (int y = 0; y < H; ++y)
            column.push_back(mid[size_t(y * W + x)]);
        auto col = reference_pass(column, ry, type);
        for (int y = 0; y < H; ++y) {
            const uint32_t p = src.pixels(y)[x];
            // For an alpha-only blur the colour bits come from the source, since mid and col hold
            // blurred colours as well.
            out[size_t(y * W + x)] =
                alpha_only ? (p & 0xFFFFFF) | (col[size_t(y)] & 0xFF000000u) : col[size_t(y)];
        }
    }
    return out;
}

} // namespace

TEST(BlurImage, MatchesPerPixelReferenceForBothKernelsAndSizes) {
    // The list includes no blur at all, one direction alone, and radii larger than the image. With
    // {-1, 1} the row pass has no taps, so the expected channels are 0, except that the alpha-only
    // form keeps the colours.
    const std::pair<int, int> radii[] = {{0, 0}, {1, 0}, {0, 2}, {1, 2}, {3, 1}, {-1, 1}, {6, 40}};
    const std::pair<int, int> sizes[] = {{1, 1}, {8, 1}, {1, 7}, {9, 6}};
    for (auto [w, h] : sizes)
        for (auto [rx, ry] : radii)
            for (dBlurType type : {dBlurBox, dBlurGaussian})
                for (bool alpha_only : {false, true}) {
                    auto image = noise_direct(w, h, 4);
                    auto want = reference_blur(*image, rx, ry, type, alpha_only);
                    int rc = alpha_only ? dBlurAlphaImage(image.get(), rx, ry, type)
                                        : dBlurImage(image.get(), rx, ry, type);
                    ASSERT_EQ(rc, 0);
                    ASSERT_EQ(pixels_of(*image), want)
                        << w << "x" << h << " r " << rx << "," << ry << " type " << type
                        << " alpha only " << alpha_only;
                }
}

TEST(BlurImage, KernelValuesAndEdgeReplication) {
    // Box radius 1: edge pixels count their own value twice.
    auto row = make_direct(3, 1, [](int x, int) { return x == 2 ? 0xFFFFFFFFu : 0xFF000000u; });
    ASSERT_EQ(dBlurImage(row.get(), 1, 0, dBlurBox), 0);
    // The middle pixel averages 0, 0, 255 to 85 (0x55); the last one counts itself twice, 510 / 3
    // = 170 (0xAA).
    EXPECT_EQ(pixels_of(*row), (std::vector<uint32_t>{0xFF000000, 0xFF555555, 0xFFAAAAAA}));

    // Gaussian radius 1: weights 28, 204, 28 over the norm 260.
    row = make_direct(3, 1, [](int x, int) { return x == 2 ? 0x000000FFu : 0u; });
    ASSERT_EQ(dBlurImage(row.get(), 1, 0, dBlurGaussian), 0);
    // The middle pixel gets 28 * 255 = 7140, and 7140 / 260 is cut to 27. At the right edge the
    // centre and the repeated tap add up to 232, giving 59160 / 260, cut to 227.
    EXPECT_EQ(pixels_of(*row), (std::vector<uint32_t>{0, 7140 / 260, (204 + 28) * 255 / 260}));
}

TEST(BlurImage, RadiusZeroIsTheIdentityForBothKernels) {
    for (dBlurType type : {dBlurBox, dBlurGaussian}) {
        auto image = noise_direct(5, 4);
        auto before = pixels_of(*image);
        ASSERT_EQ(dBlurImage(image.get(), 0, 0, type), 0);
        EXPECT_EQ(pixels_of(*image), before);
    }
}

// The Gaussian peak is 256 / (sigma * sqrt(2 * pi)). At radius 408 it is about 0.5006 and rounds
// to 1; at 409 it is about 0.4994 and rounds to 0, as do the smaller weights around it.
TEST(BlurImage, HugeRadiiStayExactAndGaussianVanishesFrom409) {
    auto image = noise_direct(5, 3, 8);
    auto want = reference_blur(*image, 3000, 100000, dBlurBox, false);
    ASSERT_EQ(dBlurImage(image.get(), 3000, 100000, dBlurBox), 0);
    EXPECT_EQ(pixels_of(*image), want);

    image = noise_direct(5, 3, 8);
    want = reference_blur(*image, 408, 0, dBlurGaussian, false);
    ASSERT_EQ(dBlurImage(image.get(), 408, 0, dBlurGaussian), 0);
    EXPECT_EQ(pixels_of(*image), want);
    // This runs on the already blurred image, which makes no difference: with no weight left, each
    // pixel becomes 0, alpha included.
    ASSERT_EQ(dBlurImage(image.get(), 409, 2, dBlurGaussian), 0);
    for (uint32_t p : pixels_of(*image))
        EXPECT_EQ(p, 0u);
}

// Averaging an alpha of 255 everywhere gives 255 again, and the colours are not touched. The
// largest colour value, 5 * 977 + 4 * 31337 = 130233, stays within 24 bits and so leaves the alpha
// alone.
TEST(BlurImage, AlphaBlurOfAnOpaqueImageChangesNothing) {
    auto image =
        make_direct(6, 5, [](int x, int y) { return 0xFF000000u | uint32_t(x * 977 + y * 31337); });
    auto before = pixels_of(*image);
    ASSERT_EQ(dBlurAlphaImage(image.get(), 2, 3, dBlurGaussian), 0);
    EXPECT_EQ(pixels_of(*image), before);
}

TEST(BlurImage, CodesOfBadArguments) {
    EXPECT_EQ(dBlurImage(nullptr, 1, 1, dBlurBox), -1110);
    auto image = noise_direct(3, 3);
    auto before = pixels_of(*image);
    // A rejected type must leave the pixels as they were, and its code is both returned and stored
    // in the image.
    for (int type : {0, 3, -1}) {
        EXPECT_EQ(dBlurImage(image.get(), 1, 1, dBlurType(type)), -1100);
        EXPECT_EQ(dBlurAlphaImage(image.get(), 1, 1, dBlurType(type)), -1100);
        EXPECT_EQ(image->error(), -1100);
    }
    EXPECT_EQ(pixels_of(*image), before);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dBlurImage(empty.get(), 1, 1, dBlurBox), -1120);
    EXPECT_EQ(empty->error(), -1120);
}

TEST(BlurImage, CancelInTheFirstPassKeepsTheImageAndInTheSecondKeepsDoneRows) {
    // One thread: the column pass reports after each block of 32 rows, so a cancel in it
    // leaves whole blocks blurred and the rows below as they were.
    ThreadCountScope one(1);
    // The comparisons below rely on noise_direct giving the same pixels for the same arguments.
    auto source = noise_direct(4, 40);
    auto blurred = noise_direct(4, 40);
    ASSERT_EQ(dBlurImage(blurred.get(), 1, 1, dBlurBox), 0);
    ProgressRecorder progress;
    auto arg = progress.arg();

    auto image = noise_direct(4, 40);
    image->set_monitor_arg(&arg);
    ASSERT_EQ(dBlurImage(image.get(), 1, 1, dBlurBox), 0);
    // 40 rows give reports 0 to 81, one step at a time, so a report's position in the list equals
    // its value.
    std::vector<int> every(82);
    for (int i = 0; i < 82; ++i)
        every[size_t(i)] = i;
    EXPECT_EQ(progress.currents(), every);
    EXPECT_EQ(progress.calls[0].id, dBlurProgressId);
    EXPECT_EQ(progress.calls[0].total, 81);

    for (int cancel_at : {2, 41}) {
        // Assignment resets the recorder in place, at the same address, and arg from above is used
        // again.
        progress = ProgressRecorder();
        progress.cancel_at = cancel_at;
        image = noise_direct(4, 40);
        image->set_monitor_arg(&arg);
        EXPECT_EQ(dBlurImage(image.get(), 1, 1, dBlurBox), -3000);
        EXPECT_EQ(image->error(), -3000);
        auto got = pixels_of(*image);
        auto was = pixels_of(*source), done = pixels_of(*blurred);
        // Cancelled at report 41, the first of the second pass: its first block is written.
        const int rows_done = cancel_at == 41 ? 32 : 0;
        // Rows are 4 pixels wide, so 32 finished rows are the first 128 of 160 pixels. A cancel at
        // 2 falls in the row pass, which must not have written to the image yet.
        for (int i = 0; i < 160; ++i)
            EXPECT_EQ(got[size_t(i)], i < 4 * rows_done ? done[size_t(i)] : was[size_t(i)]) << i;
    }
}

TEST(BlurImage, ThreadCountsAndBandsGiveThePerPixelReference) {
    // Odd sizes over several column blocks and streamed bands; the radii of the palette's
    // blurs, the largest streamed radius and the first beyond it, and alpha alone.
    auto image = noise_direct(37, 71, 6);
    const std::pair<int, int> radii[] = {{2, 2}, {5, 5}, {10, 10}, {3, 40}, {128, 1}, {129, 4}};
    for (const auto& [rx, ry] : radii)
        for (dBlurType type : {dBlurBox, dBlurGaussian})
            for (bool alpha_only : {false, true}) {
                const auto want = reference_blur(*image, rx, ry, type, alpha_only);
                // Copies of the bindings: clang 14 cannot capture structured bindings.
                expect_same_for_thread_counts([&, rx = rx, ry = ry] {
                    // The blur overwrites its image, so each run needs a fresh copy; image itself
                    // stays as the source of want.
                    auto copy = noise_direct(37, 71, 6);
                    EXPECT_EQ(alpha_only ? dBlurAlphaImage(copy.get(), rx, ry, type)
                                         : dBlurImage(copy.get(), rx, ry, type),
                              0);
                    EXPECT_EQ(pixels_of(*copy), want)
                        << rx << "," << ry << " type " << type << " alpha only " << alpha_only;
                    return pixels_of(*copy);
                });
            }
}

namespace {

// The kernel is applied unflipped: k[0] weighs the upper left neighbour. For even sizes the extra
// tap lies to the right or below, so a width of 4 covers x - 1 to x + 2.
std::vector<uint32_t> reference_filter(const dDirectImage& src, const std::vector<int>& k, int kw,
                                       int kh) {
    const int W = src.width(), H = src.height(), left = (kw - 1) / 2, top = (kh - 1) / 2;
    long long sum = 0;
    for (int v : k)
        sum += v;
    if (sum == 0) sum = 1;
    std::vector<uint32_t> out;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Alpha is copied from the source pixel and never filtered.
            uint32_t pixel = src.pixels(y)[x] & 0xFF000000u;
            for (int shift : {16, 8, 0}) {
                long long acc = 0;
                for (int dy = 0; dy < kh; ++dy)
                    for (int dx = 0; dx < kw; ++dx) {
                        uint32_t p = src.pixels(std::clamp(
                            y + dy - top, 0, H - 1))[std::clamp(x + dx - left, 0, W - 1)];
                        acc += k[size_t(dy * kw + dx)] * (long long)((p >> shift) & 0xFF);
                    }
                // Results outside 0 to 255 wrap instead of being clamped: 300 becomes 44 and -1
                // becomes 255.
                pixel |= uint32_t((acc / sum) & 0xFF) << shift;
            }
            out.push_back(pixel);
        }
    return out;
}

} // namespace

TEST(FilterImage, MatchesPerPixelReferenceForKernelsOfEveryShape) {
    struct Case {
        int kw, kh;
        // Weights row by row, kw * kh of them.
        std::vector<int> k;
    };
    const Case cases[] = {
        {1, 1, {3}},
        {2, 2, {1, 2, 3, 4}},
        {3, 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
        {3, 3, {-1, -1, -1, -1, 9, -1, -1, -1, -1}}, // sharpen: values wrap
        {3, 3, {0, 1, 0, 1, -4, 1, 0, 1, 0}},        // sums to 0: not divided
        {4, 1, {1, -3, 5, 2}},
        {1, 3, {-2, 7, -1}},
    };
    for (auto [w, h] : {std::pair{1, 1}, {7, 1}, {1, 6}, {8, 5}})
        for (const auto& c : cases) {
            auto src = noise_direct(w, h, 6);
            DirectPtr out(dFilterImage(src.get(), const_cast<int*>(c.k.data()), c.kw, c.kh));
            ASSERT_TRUE(out);
            EXPECT_EQ(pixels_of(*out), reference_filter(*src, c.k, c.kw, c.kh))
                << w << "x" << h << " kernel " << c.kw << "x" << c.kh;
        }
}

TEST(FilterImage, CannotBeCancelledAndTouchesNoStatus) {
    auto src = noise_direct(5, 4);
    ProgressRecorder progress;
    progress.cancel_at = 1;
    auto arg = progress.arg();
    src->set_monitor_arg(&arg);
    src->set_error(-7);
    int k[] = {1, 1, 1, 1};
    DirectPtr out(dFilterImage(src.get(), k, 2, 2));
    ASSERT_TRUE(out);
    EXPECT_EQ(src->error(), -7);
    // Four rows give reports 0 to 5, so the filter runs on to the end although the monitor asks to
    // cancel at 1.
    EXPECT_EQ(progress.currents(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(progress.calls[0].id, dFilterProgressId);
    EXPECT_EQ(pixels_of(*out), reference_filter(*src, {1, 1, 1, 1}, 2, 2));
}

// The form with a destination returns a code, while the form that creates its result returns null
// for bad arguments.
TEST(FilterImage, CodesOfBadArguments) {
    auto src = noise_direct(4, 3);
    auto dst = noise_direct(4, 3);
    auto narrow = noise_direct(3, 3);
    auto larger = make_direct(5, 4, [](int, int) { return 0x12345678u; });
    int k[] = {1};
    EXPECT_EQ(dFilterImage(nullptr, src.get(), k, 1, 1), -1);
    EXPECT_EQ(dFilterImage(dst.get(), nullptr, k, 1, 1), -1);
    EXPECT_EQ(dFilterImage(dst.get(), src.get(), nullptr, 1, 1), -1);
    EXPECT_EQ(dFilterImage(dst.get(), src.get(), k, 0, 1), -1);
    EXPECT_EQ(dFilterImage(dst.get(), src.get(), k, 1, -1), -1);
    EXPECT_EQ(dFilterImage(src.get(), k, 1, 0), nullptr);
    EXPECT_EQ(dFilterImage(nullptr, k, 1, 1), nullptr);
    EXPECT_EQ(dFilterImage(narrow.get(), src.get(), k, 1, 1), -1120);
    // A larger destination takes the filtered source at its top left.
    ASSERT_EQ(dFilterImage(larger.get(), src.get(), k, 1, 1), 0);
    EXPECT_EQ(larger->pixels(2)[3], src->pixels(2)[3]);
    // Column 4 and row 3 lie outside the 4 x 3 source, so this pixel keeps its old value.
    EXPECT_EQ(larger->pixels(3)[4], 0x12345678u);
}
