#include <gtest/gtest.h>

#include "compose/j_composite_image.h"
#include "core/model/cpu_features.h"
#include "core/model/crt_random.h"
#include "support/composite_reference.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

constexpr uint32_t kJSeed = 99;

struct JMmxGuard {
    explicit JMmxGuard(int on) { dForceMMX(on); }
    ~JMmxGuard() { dForceMMX(-1); }
};

void j_reference(dDirectImage* dst, dDirectImage* dst_alpha, const dDirectImage* src,
                 const dDirectImage* src_alpha, int opacity, int mode, int sub, bool mmx) {
    ref::Rng rng{kJSeed};
    for (int y = 0; y < dst->height(); ++y)
        for (int x = 0; x < dst->width(); ++x)
            ref::j_pixel(dst->pixels(y)[x], (dst_alpha ? dst_alpha : dst)->pixels(y)[x],
                         src->pixels(y)[x], (src_alpha ? src_alpha : src)->pixels(y)[x], opacity,
                         mode, sub, mmx, rng);
}

uint32_t j_one(uint32_t d, uint32_t s, int opacity, int mode, int sub = 0) {
    auto dst = filled(1, 1, d), src = filled(1, 1, s);
    EXPECT_EQ(dJCompositeImage(dst.get(), nullptr, 0, 0, 1, 1, src.get(), nullptr, 0, 0, opacity,
                               mode, sub),
              0);
    return dst->pixels(0)[0];
}

} // namespace

// Every mode, sub-type and arithmetic against the reference, with the alpha carried by the
// images themselves (the canvas's path, vector kernels included: 29 columns leave a tail) or
// by separate alpha images; pixels of any alpha, and runs of transparent, opaque and mixed
// pixels that let vector kernels skip whole blocks.
TEST(JCompositeImage, EveryModeMatchesTheReference) {
    dFixTimeSeed(kJSeed);
    std::mt19937 gen(11);
    const int w = 29, h = 6;
    for (bool runs : {false, true}) {
        const auto make = [&] { return runs ? runs_image(w, h, gen) : random_image(w, h, gen); };
        for (int mmx : {0, 1}) {
            JMmxGuard guard(mmx);
            for (int mode = 0; mode <= 13; ++mode)
                for (int sub = 0; sub <= 3; ++sub)
                    for (bool separate : {false, true})
                        for (int opacity : {255, 200}) {
                            SCOPED_TRACE(testing::Message()
                                         << "runs " << runs << " mmx " << mmx << " mode " << mode
                                         << " sub " << sub << " separate " << separate
                                         << " opacity " << opacity);
                            auto dst = make(), src = make();
                            auto dst_alpha = make(), src_alpha = make();
                            dDirectImage* da = separate ? dst_alpha.get() : nullptr;
                            const dDirectImage* sa = separate ? src_alpha.get() : nullptr;
                            auto want = copy_of(dst.get()), want_alpha = copy_of(dst_alpha.get());
                            j_reference(want.get(), separate ? want_alpha.get() : nullptr,
                                        src.get(), sa, opacity, mode, sub, mmx);
                            ASSERT_EQ(dJCompositeImage(dst.get(), da, 0, 0, w, h, src.get(), sa, 0,
                                                       0, opacity, mode, sub),
                                      0);
                            ASSERT_TRUE(same_pixels(dst.get(), want.get()));
                            ASSERT_TRUE(same_pixels(dst_alpha.get(), want_alpha.get()));
                        }
        }
    }
    dFixTimeSeed(-1);
}

TEST(JCompositeImage, VectorModesOverLargeRandomImages) {
    // The vector kernels' division tricks over many weights, alphas and numerators, offsets
    // included, in every mode with a vector kernel.
    std::mt19937 gen(5);
    for (int mmx : {0, 1})
        for (int mode : {dJNormal, dJMultiply, dJLighten, dJDarken, dJDifference, dJScreen,
                         dJOverlay, dJSoftLight, dJHardLight}) {
            JMmxGuard guard(mmx);
            auto dst = random_image(517, 40, gen), src = random_image(600, 40, gen);
            auto want = copy_of(dst.get());
            ref::Rng unused{0};
            for (int y = 0; y < 37; ++y)
                for (int x = 3; x < 517; ++x) {
                    uint32_t& d = want->pixels(y)[x];
                    ref::j_pixel(d, d, src->pixels(y + 3)[x + 2], src->pixels(y + 3)[x + 2], 255,
                                 mode, 0, mmx, unused);
                }
            ASSERT_EQ(dJCompositeImage(dst.get(), nullptr, 3, 0, 600, 37, src.get(), nullptr, 5, 3,
                                       255, mode, 0),
                      0);
            EXPECT_TRUE(same_pixels(dst.get(), want.get())) << "mode " << mode << " mmx " << mmx;
        }
}

// Widths around the blocks of the vector kernels (overlay's sixteen pixels, normal's eight:
// none, one, one and a tail, two), both arithmetics, partial opacity and the copying
// sub-type; in the second row, a source pixel of alpha 1 over a transparent one (A' = 1)
// sends overlay's block to its eight-pixel lanes.
TEST(JCompositeImage, VectorBlocksMatchTheReference) {
    std::mt19937 gen(17);
    for (int w : {15, 16, 17, 31, 32, 33})
        for (int mmx : {0, 1})
            for (int mode : {dJNormal, dJOverlay})
                for (int opacity : {255, 130})
                    for (int sub : {0, 2}) {
                        SCOPED_TRACE(testing::Message()
                                     << "w " << w << " mmx " << mmx << " mode " << mode
                                     << " opacity " << opacity << " sub " << sub);
                        MmxGuard guard(mmx);
                        auto dst = random_image(w, 3, gen), src = random_image(w, 3, gen);
                        dst->pixels(1)[5] = 0x00123456;
                        src->pixels(1)[5] = 0x01ABCDEF;
                        auto want = copy_of(dst.get());
                        j_reference(want.get(), nullptr, src.get(), nullptr, opacity, mode, sub,
                                    mmx);
                        ASSERT_EQ(dJCompositeImage(dst.get(), nullptr, 0, 0, w, 3, src.get(),
                                                   nullptr, 0, 0, opacity, mode, sub),
                                  0);
                        EXPECT_TRUE(same_pixels(dst.get(), want.get()));
                    }
}

// Every pair of destination and source alphas (row = destination alpha, column = source
// alpha) with random colours: the weights, new alphas and factors of the vector kernels at
// each of their edges (k = 0, k = A', A' below 3, opaque), both arithmetics.
TEST(JCompositeImage, VectorModesOverEveryPairOfAlphas) {
    std::mt19937 gen(23);
    auto dst = random_image(256, 256, gen), src = random_image(256, 256, gen);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            dst->pixels(y)[x] = (dst->pixels(y)[x] & 0x00FFFFFF) | uint32_t(y) << 24;
            src->pixels(y)[x] = (src->pixels(y)[x] & 0x00FFFFFF) | uint32_t(x) << 24;
        }
    for (int mmx : {0, 1})
        for (int mode : {dJNormal, dJMultiply, dJOverlay})
            for (int opacity : {255, 77}) {
                SCOPED_TRACE(testing::Message()
                             << "mmx " << mmx << " mode " << mode << " opacity " << opacity);
                MmxGuard guard(mmx);
                auto out = copy_of(dst.get()), want = copy_of(dst.get());
                j_reference(want.get(), nullptr, src.get(), nullptr, opacity, mode, 0, mmx);
                ASSERT_EQ(dJCompositeImage(out.get(), nullptr, 0, 0, 256, 256, src.get(), nullptr,
                                           0, 0, opacity, mode, 0),
                          0);
                EXPECT_TRUE(same_pixels(out.get(), want.get()));
            }
}

TEST(JCompositeImage, ModesGiveKnownPixelsOverTransparentAndOpaque) {
    struct Case {
        int mmx, mode, sub, opacity;
        uint32_t d, s, want;
    };
    const Case cases[] = {
        // Normal over a transparent pixel with k = 128 (source alpha 128, opacity 255).
        {0, 1, 0, 255, 0x00123456, 0x80FF0000, 0x80FF0000},
        {0, 1, 2, 255, 0x00123456, 0x80FF0000, 0x80FF0000},
        {0, 1, 1, 255, 0x00123456, 0x80FF0000, 0x00123456},
        // Multiply over a transparent pixel: copied under sub-type 2, multiplied under 0.
        {0, 2, 2, 255, 0x00404040, 0x80808080, 0x80808080},
        {0, 2, 0, 255, 0x00404040, 0x80808080, 0x80202020},
        {0, 1, 0, 0, 0xFF123456, 0xFF654321, 0xFF123456},    // opacity 0
        {0, 10, 0, 255, 0xFF808080, 0xFFFF0000, 0xFFFF3333}, // colour
        {0, 11, 0, 255, 0xFFFF0000, 0xFFFFFFFF, 0xFFFFB2B2}, // luminosity
        {0, 12, 0, 255, 0xFF808080, 0xFFFFFFFF, 0xFFBFBFBF}, // soft light up
        {0, 12, 0, 255, 0xFF808080, 0xFF000000, 0xFF404040}, // soft light down
        {0, 13, 0, 255, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}, // hard light of white over black
        {0, 8, 0, 255, 0xFF000000, 0xFFFFFFFF, 0xFF000000},  // overlay of the same
        // Overlay at d = 128 switches at 128 in plain arithmetic, above it in packed.
        {0, 8, 0, 255, 0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF},
        {1, 8, 0, 255, 0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF},
        {0, 8, 0, 255, 0xFF808080, 0xFF000000, 0xFF010101},
        {1, 8, 0, 255, 0xFF808080, 0xFF000000, 0xFF000000},
    };
    for (const Case& c : cases) {
        JMmxGuard guard(c.mmx);
        EXPECT_EQ(j_one(c.d, c.s, c.opacity, c.mode, c.sub), c.want)
            << "mmx " << c.mmx << " mode " << c.mode << " sub " << c.sub;
    }
}

TEST(JCompositeImage, DissolveAtFullWeightDrawsNothing) {
    dSrand(1);
    EXPECT_EQ(j_one(0xFF000000, 0xFFFFFFFF, 255, 5), 0xFFFFFFFFu);
    // The call reseeds from the clock, so only the copy itself is checked here; the
    // reference table checks which pixels draw.
}

TEST(JCompositeImage, SeparateDestinationAlphaKeepsTheDestinationAlpha) {
    auto dst = filled(1, 1, 0x33000000), alpha = filled(1, 1, 0x00000000);
    auto src = filled(1, 1, 0x80FFFFFF);
    ASSERT_EQ(
        dJCompositeImage(dst.get(), alpha.get(), 0, 0, 1, 1, src.get(), nullptr, 0, 0, 255, 1, 0),
        0);
    EXPECT_EQ(dst->pixels(0)[0], 0x33FFFFFFu);
    EXPECT_EQ(alpha->pixels(0)[0], 0x80000000u);
}

TEST(JCompositeImage, ErrorsAndProgress) {
    auto dst = filled(8, 5, 0xFF000000), src = filled(8, 5, 0x80FFFFFF),
         src_alpha = filled(8, 5, 0);
    auto before = copy_of(dst.get());
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);

    EXPECT_EQ(dJCompositeImage(dst.get(), nullptr, 0, 0, 8, 5, src.get(), src_alpha.get(), 0, 0,
                               255, 14, 0),
              -1);
    EXPECT_EQ(src->error(), -1);
    EXPECT_EQ(src_alpha->error(), -1);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0}));
    EXPECT_TRUE(same_pixels(dst.get(), before.get()));

    EXPECT_EQ(dJCompositeImage(nullptr, nullptr, 0, 0, 8, 5, src.get(), nullptr, 0, 0, 255, 1, 0),
              -1200);
    EXPECT_EQ(dJCompositeImage(dst.get(), nullptr, 0, 9, 8, 5, src.get(), nullptr, 0, 0, 255, 1, 0),
              -1120);
    auto small = filled(8, 4, 0);
    EXPECT_EQ(
        dJCompositeImage(dst.get(), small.get(), 0, 0, 8, 5, src.get(), nullptr, 0, 0, 255, 1, 0),
        -1120);
    EXPECT_TRUE(same_pixels(dst.get(), before.get()));

    rec.calls.clear();
    rec.cancel_at = 2;
    // Which rows a cancel leaves is exact on one thread; other threads finish their bands.
    ThreadCountScope one_thread(1);
    EXPECT_EQ(dJCompositeImage(dst.get(), nullptr, 0, 0, 8, 5, src.get(), nullptr, 0, 0, 255, 1, 0),
              -3000);
    EXPECT_EQ(src->error(), -3000);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2}));
    // Rows 0 and 1 were composited, the rest stay.
    EXPECT_NE(dst->pixels(1)[0], 0xFF000000u);
    EXPECT_EQ(dst->pixels(2)[0], 0xFF000000u);
}
