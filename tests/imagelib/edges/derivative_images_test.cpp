/*
 * Checks the Laplacian and gradient magnitude images, and the 3 x 3 mean and 7 x 7 gradient
 * measures, on small synthetic images whose results can be worked out by hand. The gradient
 * magnitude is also compared with a slow reference that asks a dDerivative for the grey gradient
 * at each pixel and scales its length to a byte. Failures are followed through the returned code,
 * the status kept in the source, and the destination rows left untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "edges/derivative.h"
#include "edges/derivative_images.h"
#include "edges/rgb_measures.h"
#include "support/image_fixtures.h"
#include "support/thread_counts.h"

namespace {

uint8_t red_of(const dDirectImage& image, int x, int y) {
    return image.pixels(y)[x] >> 16;
}

// Logs each row number in the vector passed as user and asks to stop by returning false once the
// number reaches 2.
int cancel_after_two(const dMonitorCallData* data, void* user) {
    auto* seen = static_cast<std::vector<int>*>(user);
    seen->push_back(data->current);
    return data->current < 2;
}

// The gradient magnitude through the derivative object, pixel by pixel: central
// differences of the grey values, neighbours clamped.
DirectPtr gradient_reference(const dDirectImage& src) {
    dDerivative derivative;
    EXPECT_EQ(
        derivative.create(&src, dRectangle(0, 0, src.width(), src.height()), 1, 2, dDerivGrey),
        dOk);
    return make_direct(src.width(), src.height(), [&](int x, int y) {
        dPoint g(0, 0);
        derivative.calc_d1(g, dPoint(x, y));
        const double m = std::sqrt(double(g.x) * g.x + double(g.y) * g.y);
        // The factor is 1 / (255 * sqrt 2), the inverse of the longest possible gradient, so a
        // length of 360.6 maps to 255. Adding 0.5 before truncating rounds: a length of 255 gives
        // 180.3 + 0.5, hence 180.
        const auto v =
            uint32_t(std::clamp<long>(long(m * 0.00277296776935901 * 255.0 + 0.5), 0, 255));
        return (src.pixels(y)[x] & 0xFF000000u) | v << 16 | v << 8 | v;
    });
}

} // namespace

TEST(DerivativeImages, GradientMagnitudeMatchesTheDerivativeOnNoise) {
    // Odd sizes, thin ones included; noise with every alpha and some steep edges.
    for (const auto& [w, h] : {std::pair{1, 1}, {1, 7}, {7, 1}, {2, 3}, {37, 29}}) {
        auto src = noise_direct(w, h, uint32_t(w * 31 + h));
        // Sets one pixel per row to opaque white or black; the modulo keeps the column valid even
        // for a width of 1.
        for (int y = 0; y < h; ++y)
            src->pixels(y)[(y * 3) % w] = y % 2 ? 0xFFFFFFFFu : 0xFF000000u;
        const auto expected = gradient_reference(*src);
        // Copies of the bindings: clang 14 cannot capture structured bindings.
        expect_same_for_thread_counts([&, w = w, h = h] {
            DirectPtr out(dGradientMagnitudeImage(src.get()));
            EXPECT_EQ(pixels_of(*out), pixels_of(*expected)) << w << " x " << h;
            return pixels_of(*out);
        });
    }
}

TEST(DerivativeImages, FlatTransparentAndTinySourcesGiveBlackWithTheirAlpha) {
    for (uint32_t fill : {0x80FFFFFFu, 0x00FF00FFu, 0xFF123456u})
        for (int size : {1, 5}) {
            const auto src = make_direct(size, size, [&](int, int) { return fill; });
            for (int op = 0; op < 3; ++op) {
                DirectPtr out(op == 0   ? dLaplacianImage(src.get(), 0)
                              : op == 1 ? dLaplacianImage(src.get(), 1)
                                        : dGradientMagnitudeImage(src.get()));
                ASSERT_NE(out, nullptr);
                for (uint32_t px : pixels_of(*out))
                    EXPECT_EQ(px, fill & 0xFF000000u);
            }
        }
}

TEST(DerivativeImages, LaplacianOfABrightDotIsALightRing) {
    const auto src = make_direct(
        5, 5, [](int x, int y) { return x == 2 && y == 2 ? 0xFFFFFFFFu : 0xFF000000u; });
    DirectPtr grey(dLaplacianImage(src.get(), 0));
    ASSERT_NE(grey, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // The kernel adds the eight neighbours and subtracts eight times the centre. Next to
            // the dot, diagonals included, that is 255; on the dot it is -2040, cut to 0.
            const bool ring = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1 && !(x == 2 && y == 2);
            EXPECT_EQ(grey->pixels(y)[x], ring ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }

    // Per channel: a pure red dot rings in red only; a dark dot on white shows light.
    const auto red = make_direct(
        3, 3, [](int x, int y) { return x == 1 && y == 1 ? 0xFF400000u : 0xFF000000u; });
    DirectPtr colour(dLaplacianImage(red.get(), 1));
    // The corner sees the dot once, so red is 0x40; the centre gives -8 * 64, cut to 0.
    EXPECT_EQ(colour->pixels(0)[0], 0xFF400000u);
    EXPECT_EQ(colour->pixels(1)[1], 0xFF000000u);
    const auto hole = make_direct(
        3, 3, [](int x, int y) { return x == 1 && y == 1 ? 0xFFF0F0F0u : 0xFFFFFFFFu; });
    DirectPtr light(dLaplacianImage(hole.get(), 0));
    EXPECT_EQ(red_of(*light, 1, 1), 8 * 15);
}

TEST(DerivativeImages, GradientMagnitudeOfAVerticalStep) {
    const auto src =
        make_direct(8, 4, [](int x, int) { return x < 4 ? 0xFF000000u : 0xFFFFFFFFu; });
    DirectPtr out(dGradientMagnitudeImage(src.get()));
    ASSERT_NE(out, nullptr);
    // Columns 3 and 4 have black on one side and white on the other, a difference of 255 that
    // scales to 180.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(red_of(*out, x, y), x == 3 || x == 4 ? 180 : 0) << x << "," << y;
}

TEST(DerivativeImages, FailuresLeaveTheDestinationAndReportInTheSource) {
    const auto src = noise_direct(4, 4);
    // One column narrower than the source, so the gradient call must refuse the pair; the fill
    // value reveals any write.
    auto dst = make_direct(3, 4, [](int, int) { return 0x12345678u; });
    EXPECT_EQ(dLaplacianImage(dst.get(), nullptr, 0), dErrNoImage);
    EXPECT_EQ(dGradientMagnitudeImage(dst.get(), src.get()), dErrNoImage);
    EXPECT_EQ(src->status()->error(), dErrNoImage);
    EXPECT_EQ(dLaplacianImage(nullptr, src.get(), 1), dErrNoImage);
    for (uint32_t px : pixels_of(*dst))
        EXPECT_EQ(px, 0x12345678u);

    dDirectImage empty;
    EXPECT_EQ(dGradientMagnitudeImage(&empty), nullptr);
    EXPECT_EQ(empty.status()->error(), dErrNoImage);
    EXPECT_EQ(dLaplacianImage(nullptr, 0), nullptr);

    // Cancelling after the second row leaves two rows written.
    std::vector<int> seen;
    const dMonitorArg monitor(cancel_after_two, &seen);
    src->set_monitor_arg(&monitor);
    auto out = make_direct(4, 4, [](int, int) { return 0x12345678u; });
    EXPECT_EQ(dLaplacianImage(out.get(), src.get(), 0), dErrCancelled);
    EXPECT_EQ(src->status()->error(), dErrCancelled);
    // The callback runs before its row is written: the call for 2 refuses, so row 2 keeps its
    // fill. That fill has unequal colour bytes, so a grey result in row 1 cannot match it by
    // chance.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(out->pixels(1)[0], 0x12345678u);
    EXPECT_EQ(out->pixels(2)[0], 0x12345678u);
}

TEST(RGBMeasures, MeanAndWideGradient) {
    const auto one = make_direct(1, 1, [](int, int) { return 0x80FF4020u; });
    int r, g, b;
    dRGBMean3x3(r, g, b, one.get(), dPoint(0, 0));
    // Channels are weighted by alpha: at alpha 128, 255 gives 128, 64 gives 32 and 32 gives 16.
    EXPECT_EQ(r, 128);
    EXPECT_EQ(g, 32);
    EXPECT_EQ(b, 16);

    const auto flat = make_direct(9, 9, [](int, int) { return 0xFF336699u; });
    const auto step =
        make_direct(20, 20, [](int x, int) { return x < 10 ? 0xFF000000u : 0xFFFF0000u; });
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            dPoint gr, gg, gb;
            dRGBGradient7x7(gr, gg, gb, flat.get(), dPoint(x, y));
            EXPECT_TRUE(gr.x == 0 && gr.y == 0 && gg.x == 0 && gg.y == 0 && gb.x == 0 && gb.y == 0);
        }
    for (int y : {0, 10, 19})
        for (int x = 0; x < 20; ++x) {
            dPoint gr, gg, gb;
            dRGBGradient7x7(gr, gg, gb, step.get(), dPoint(x, y));
            // The column weights that reach past the step (4, 28, 64 of 64) times 255.
            const int expected[20] = {0, 0, 0, 0, 0, 0, 0, 15, 111, 255, 255, 111, 15};
            // At x = 7 one column reaches the red half: 4 * 255 / 64 = 15. At x = 8 two do: 28 *
            // 255 / 64 = 111. From x = 11 red columns on the left cancel part of the sum again.
            // Entries past 12 are zero-initialised.
            EXPECT_EQ(gr.x, expected[x]) << x;
            EXPECT_EQ(gr.y, 0);
            EXPECT_EQ(gg.x, 0);
        }
    // Column 9 is black, 10 and 11 are red: 6 * 255 / 9 = 170.
    dRGBMean3x3(r, g, b, step.get(), dPoint(10, 5));
    EXPECT_EQ(r, 170);
}
