#include <gtest/gtest.h>

#include "compose/composite_image.h"
#include "core/model/cpu_features.h"
#include "core/model/crt_random.h"
#include "support/composite_reference.h"
#include "support/progress_recorder.h"

namespace {

constexpr uint32_t kSeed = 20261214;

// Runs the reference over whole images laid at the same position; dst_alpha may be dst.
void reference(dDirectImage* dst, dDirectImage* dst_alpha, const dDirectImage* src,
               const dDirectImage* src_alpha, int opacity, int mode, int mask_op, int only,
               bool mmx) {
    ref::Rng rng{kSeed};
    for (int y = 0; y < dst->height(); ++y)
        for (int x = 0; x < dst->width(); ++x)
            ref::composite_pixel(dst->pixels(y)[x], dst_alpha ? &dst_alpha->pixels(y)[x] : nullptr,
                                 src->pixels(y)[x], (src_alpha ? src_alpha : src)->pixels(y)[x],
                                 opacity, mode, mask_op, only, mmx, rng);
}

// How the four images are passed: without a destination-alpha image, with the destination
// as its own (the brush), or with separate alpha images.
enum class Alpha { None, Own, Separate };

struct CompositeMmxGuard {
    explicit CompositeMmxGuard(int on) { dForceMMX(on); }
    ~CompositeMmxGuard() { dForceMMX(-1); }
};

struct SeedGuard {
    SeedGuard() { dFixTimeSeed(kSeed); }
    ~SeedGuard() { dFixTimeSeed(-1); }
};

uint32_t composite_one(uint32_t d, uint32_t s, int opacity, int mode) {
    auto dst = filled(1, 1, d), src = filled(1, 1, s);
    EXPECT_EQ(dCompositeImage(dst.get(), 0, 0, 1, 1, src.get(), nullptr, 0, 0, opacity, mode), 0);
    return dst->pixels(0)[0];
}

} // namespace

TEST(CompositeImage, EveryModeAndMaskOperationMatchesTheReference) {
    SeedGuard seed;
    std::mt19937 gen(7);
    const int w = 23, h = 7;
    for (int mmx : {0, 1}) {
        CompositeMmxGuard guard(mmx);
        for (int mode = 0; mode <= 10; ++mode)
            for (Alpha alpha : {Alpha::None, Alpha::Own, Alpha::Separate})
                for (int mask_op = 0; mask_op <= 8; ++mask_op)
                    for (int only = 0; only <= 1; ++only)
                        for (int opacity : {255, 173}) {
                            if (alpha == Alpha::None && (mask_op || only)) continue;
                            SCOPED_TRACE(testing::Message()
                                         << "mmx " << mmx << " mode " << mode << " alpha "
                                         << int(alpha) << " op " << mask_op << " only " << only
                                         << " opacity " << opacity);
                            auto dst = random_image(w, h, gen), src = random_image(w, h, gen);
                            auto src_alpha = random_image(w, h, gen);
                            auto dst_alpha = random_image(w, h, gen);
                            dDirectImage* da = alpha == Alpha::None  ? nullptr
                                               : alpha == Alpha::Own ? dst.get()
                                                                     : dst_alpha.get();
                            const dDirectImage* sa =
                                alpha == Alpha::Separate ? src_alpha.get() : nullptr;
                            auto want = copy_of(dst.get()), want_alpha = copy_of(dst_alpha.get());
                            dDirectImage* want_da = alpha == Alpha::None  ? nullptr
                                                    : alpha == Alpha::Own ? want.get()
                                                                          : want_alpha.get();
                            reference(want.get(), want_da, src.get(), sa, opacity, mode, mask_op,
                                      only, mmx);
                            ASSERT_EQ(dCompositeImage(dst.get(), da, 0, 0, w, h, src.get(), sa, 0,
                                                      0, opacity, mode, mask_op, only),
                                      0);
                            ASSERT_TRUE(same_pixels(dst.get(), want.get()));
                            ASSERT_TRUE(same_pixels(dst_alpha.get(), want_alpha.get()));
                        }
    }
}

TEST(CompositeImage, ValuesOfBothArithmetics) {
    struct Case {
        int mmx, mode, opacity;
        uint32_t d, s, want;
    };
    const Case cases[] = {
        // Normal with k = 1 over 128 toward 0: the two roundings differ.
        {0, 1, 1, 0xFF808080, 0xFF000000, 0xFF7F7F7F},
        {1, 1, 1, 0xFF808080, 0xFF000000, 0xFF808080},
        {0, 2, 255, 0x10FFFFFF, 0xFFFFFFFF, 0x10FFFFFF}, // multiply white by white
        {0, 7, 255, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}, // screen 0 with 255
        {0, 6, 255, 0xFF205080, 0xFF806040, 0xFF601040}, // difference = |d - s|
        {0, 9, 255, 0xFF112233, 0x00445566, 0xFF445566}, // copy colour ignores alpha 0
        {0, 1, 0, 0xFF112233, 0xFF445566, 0xFF112233},   // opacity 0 changes nothing
        {0, 8, 255, 0xFF112233, 0xFF445566, 0xFF112233}, // no colour mode
    };
    for (const Case& c : cases) {
        CompositeMmxGuard guard(c.mmx);
        EXPECT_EQ(composite_one(c.d, c.s, c.opacity, c.mode), c.want) << "mode " << c.mode;
    }
}

TEST(CompositeImage, MaskOperationsAndCoverage) {
    CompositeMmxGuard guard(0);
    // A destination that is its own alpha image: alpha ends as the mask result.
    auto brush_target = [](uint32_t d, uint32_t s, int mode, int mask_op, int only) {
        auto dst = filled(1, 1, d), src = filled(1, 1, s);
        EXPECT_EQ(dCompositeImage(dst.get(), dst.get(), 0, 0, 1, 1, src.get(), nullptr, 0, 0, 255,
                                  mode, mask_op, only),
                  0);
        return dst->pixels(0)[0];
    };
    EXPECT_EQ(brush_target(0x0A000000, 0xC8000000, 0, 4, 0) >> 24, 0u);    // 10 - 200 floors at 0
    EXPECT_EQ(brush_target(0xFF000000, 0x37000000, 0, 2, 0) >> 24, 0x37u); // a = 255 gives k
    // Uncovered pixels take the source colour and, under operation 1 with k = 0, stay at 0.
    EXPECT_EQ(brush_target(0x00112233, 0x00445566, 1, 1, 0), 0x00445566u);
    // Only where covered: an uncovered pixel stays exactly as it was.
    EXPECT_EQ(brush_target(0x00112233, 0xFF445566, 1, 3, 1), 0x00112233u);
    // A separate alpha image takes the result; the destination's own alpha stays.
    auto dst = filled(1, 1, 0x40102030), alpha = filled(1, 1, 0x80000000),
         src = filled(1, 1, 0xFF000000);
    ASSERT_EQ(
        dCompositeImage(dst.get(), alpha.get(), 0, 0, 1, 1, src.get(), nullptr, 0, 0, 255, 1, 7, 0),
        0);
    EXPECT_EQ(dst->pixels(0)[0], 0x40000000u);
    EXPECT_EQ(alpha->pixels(0)[0], 0xFF000000u);
}

TEST(CompositeImage, DissolveFollowsTheSeededSequence) {
    SeedGuard seed;
    // With k = 255 a pixel is kept exactly when the drawn number mod 256 is 255.
    auto dst = filled(64, 1, 0xFF000000), src = filled(64, 1, 0xFFFFFFFF);
    ASSERT_EQ(dCompositeImage(dst.get(), 0, 0, 64, 1, src.get(), nullptr, 0, 0, 255, 5), 0);
    ref::Rng rng{kSeed};
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(dst->pixels(0)[x], rng.next() % 256 == 255 ? 0xFF000000u : 0xFFFFFFFFu);
}

TEST(CompositeImage, ClipErrorsAndProgress) {
    auto dst = filled(10, 4, 0xFF000000), src = filled(10, 4, 0xFFFFFFFF);
    // dx = -3 moves the source origin: destination columns 0..6 take the source.
    ASSERT_EQ(dCompositeImage(dst.get(), -3, 0, 10, 4, src.get(), nullptr, 0, 0, 255, 1), 0);
    EXPECT_EQ(dst->pixels(0)[6], 0xFFFFFFFFu);
    EXPECT_EQ(dst->pixels(0)[7], 0xFF000000u);

    EXPECT_EQ(dCompositeImage(dst.get(), 20, 0, 5, 5, src.get(), nullptr, 0, 0, 255, 1), -1120);
    EXPECT_EQ(src->error(), -1120);
    EXPECT_EQ(dCompositeImage(dst.get(), 0, 0, 5, 5, nullptr, nullptr, 0, 0, 255, 1), -1200);
    auto src_alpha = filled(10, 4, 0);
    EXPECT_EQ(dCompositeImage(nullptr, 0, 0, 5, 5, src.get(), src_alpha.get(), 0, 0, 255, 1),
              -1200);
    EXPECT_EQ(src_alpha->error(), -1200);

    // Alpha images smaller than their images would be read past their end: refused.
    auto small = filled(9, 4, 0xFF000000), before = copy_of(dst.get());
    EXPECT_EQ(dCompositeImage(dst.get(), small.get(), 0, 0, 10, 4, src.get(), nullptr, 0, 0, 255, 1,
                              1, 0),
              -1120);
    EXPECT_EQ(dCompositeImage(dst.get(), 0, 0, 10, 4, src.get(), small.get(), 0, 0, 255, 1), -1120);
    EXPECT_EQ(small->error(), -1120);
    EXPECT_TRUE(same_pixels(dst.get(), before.get()));

    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    ASSERT_EQ(dCompositeImage(dst.get(), 0, 1, 10, 4, src.get(), nullptr, 0, 0, 255, 1), 0);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3, 3}));
    EXPECT_EQ(rec.calls[0].id, 11000);
    EXPECT_EQ(rec.calls[0].total, 3);
    rec.calls.clear();
    // A mode without colour and without an alpha image reports only its start and end.
    ASSERT_EQ(dCompositeImage(dst.get(), 0, 0, 10, 4, src.get(), nullptr, 0, 0, 255, 8), 0);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 4}));
    rec.calls.clear();
    rec.cancel_at = 2;
    EXPECT_EQ(dCompositeImage(dst.get(), 0, 0, 10, 4, src.get(), src_alpha.get(), 0, 0, 255, 1),
              -3000);
    EXPECT_EQ(src->error(), -3000);
    EXPECT_EQ(src_alpha->error(), -3000);
}
