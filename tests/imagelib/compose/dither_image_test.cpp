/*
 * Tests dithering of direct images to indexed ones: nearest colour, two kinds of error diffusion,
 * and ordered patterns. Small grey images on a black and white colormap have results worked out by
 * hand, while noise images are compared with the quantizer or with the colormap's own dither
 * function. Other tests cover the preset wrappers, system colours, refused arguments, and what the
 * destination holds after a cancel. Progress ids show which path a call took.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "compose/dither_image.h"
#include "compose/quantize_image.h"
#include "core/model/colormap.h"
#include "core/model/halftone_colormap.h"
#include "core/model/ordered_colormaps.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

// The multiplication copies v into all three colour bytes, so v must be within 0 to 255.
uint32_t grey(int v, int a = 255) {
    return uint32_t(a) << 24 | uint32_t(v * 0x010101);
}

dColormap black_white() {
    dColormap map(2);
    map.set_color(0, 0, 0, 0, 255);
    map.set_color(1, 255, 255, 255, 255);
    return map;
}

// Drops the alpha byte, so images that differ only in alpha compare equal.
std::vector<int> indices_of(const dPseudoImage& image) {
    std::vector<int> out;
    for (uint16_t p : pixels_of(image))
        out.push_back(p & 0xFF);
    return out;
}

// The fill value is a marker: a pixel that still holds it has not been written.
PseudoPtr blank_like(const dDirectImage& src, uint16_t fill = 0x1234) {
    return make_pseudo(src.width(), src.height(), [&](int, int) { return fill; });
}

} // namespace

TEST(DitherImage, MethodsOnHandWorkedFixtures) {
    dColormap bw = black_white();
    struct Case {
        int w, h;
        std::vector<int> greys; // rows top first
        int method;
        std::vector<int> expected;
    };
    // With greys 100 and 100, the first turns black and leaves an error of 100. Its 7/16 share is
    // (700 + 8) >> 4 = 44, and 144 is above the midpoint, so the second turns white. For 100 over
    // 90 the 5/16 share is 31 and 121 stays black, while method 2 hands on 44 and 134 turns white.
    const Case cases[] = {
        {2, 1, {100, 100}, 0, {0, 0}},
        {2, 1, {100, 100}, 1, {0, 1}},             // 7/16 of +100 pushes the second over
        {1, 2, {100, 90}, 1, {0, 0}},              // 5/16 below is not enough ...
        {1, 2, {100, 90}, 2, {0, 1}},              // ... the carry's 7/16 is
        {2, 2, {0, 0, 100, 100}, 1, {0, 0, 1, 0}}, // row 1 runs right to left
        {2, 2, {0, 0, 100, 100}, 2, {0, 0, 1, 0}},
        {2, 1, {100, 100}, 5, {0, 1}}, // unknown methods diffuse
        {1, 1, {150}, 1, {1}},         // errors fall into the spare ends
    };
    for (const Case& c : cases) {
        const auto src =
            make_direct(c.w, c.h, [&](int x, int y) { return grey(c.greys[y * c.w + x]); });
        dDitherArg arg;
        arg.colormap = &bw;
        arg.method = c.method;
        // The cache may change only how a colour is looked up, so both settings must give the same
        // indices.
        for (int no_cache : {0, 1}) {
            arg.no_cache = no_cache;
            PseudoPtr dst(dDitherImage(src.get(), &arg));
            ASSERT_TRUE(dst);
            EXPECT_EQ(indices_of(*dst), c.expected) << c.w << "x" << c.h << " method " << c.method;
            EXPECT_EQ(*dst->colormap(), bw);
        }
    }
}

// Onto black and white a grey turns white from 128 up, so each pair of cases puts one
// pixel's value plus its rounded error, (sum + 8) >> 4 of the sixteenths it received, at
// exactly 128 or 127: a weight one sixteenth off, or a misplaced or truncated error, flips it.
TEST(DitherImage, FloydSteinbergErrorsLandOnTheThreshold) {
    dColormap bw = black_white();
    struct Case {
        const char* what;
        int w, h;
        std::vector<int> greys; // rows top first
        std::vector<int> expected;
    };
    // Grey 200 turns white and leaves -55. Then (-385 + 8) >> 4 rounds down to -24, so 152 lands
    // on 128 and 151 on 127; truncation would give -23 and turn 151 white. In the two-pixel case,
    // the second 40 first receives 18 and so leaves 58, and (200 + 174 + 8) >> 4 = 23 lifts 105 to
    // 128. In the last case, a stale 30 would lift 100 to 130 and turn the bottom pixel white.
    const Case cases[] = {
        {"7/16 ahead, 700 -> 44", 2, 1, {100, 84}, {0, 1}},
        {"7/16 ahead, 700 -> 44, one short", 2, 1, {100, 83}, {0, 0}},
        {"a negative error rounds down, -385 -> -24", 2, 1, {200, 152}, {1, 1}},
        {"a negative error rounds down, one short", 2, 1, {200, 151}, {1, 0}},
        {"5/16 below, 480 -> 30", 1, 2, {96, 98}, {0, 1}},
        {"5/16 below, 480 -> 30, one short", 1, 2, {96, 97}, {0, 0}},
        // Row 0 leaves 1 x 96 below-ahead of its first pixel; row 1 starts at the right.
        {"1/16 below-ahead, 96 -> 6", 2, 2, {96, 255, 0, 122}, {0, 1, 0, 1}},
        {"1/16 below-ahead, 96 -> 6, one short", 2, 2, {96, 255, 0, 121}, {0, 1, 0, 0}},
        // Errors 40 and 58 of row 0 meet below its first pixel: 5 x 40 + 3 x 58 -> 23.
        {"5/16 and 3/16 of two pixels", 2, 2, {40, 40, 105, 255}, {0, 0, 1, 1}},
        {"5/16 and 3/16 of two pixels, one short", 2, 2, {40, 40, 104, 255}, {0, 0, 0, 1}},
        // Row 1 uses the 30 that row 0 left it; row 3 reads the same error row again and
        // must find it cleared.
        {"an error row is cleared after use", 1, 4, {96, 225, 0, 100}, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto src =
            make_direct(c.w, c.h, [&](int x, int y) { return grey(c.greys[y * c.w + x]); });
        dDitherArg arg;
        arg.colormap = &bw;
        arg.method = 1;
        // Every case runs with and without the cache, since the errors must be the same either
        // way.
        for (int no_cache : {0, 1}) {
            arg.no_cache = no_cache;
            PseudoPtr dst(dDitherImage(src.get(), &arg));
            ASSERT_TRUE(dst) << c.what;
            EXPECT_EQ(indices_of(*dst), c.expected) << c.what;
        }
    }
}

TEST(DitherImage, NullRecordIsANearestColourOctreePalette) {
    const auto src = noise_direct(40, 30, 5);
    ProgressRecorder rec;
    const dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    PseudoPtr dithered(dDitherImage(src.get(), nullptr));
    ASSERT_TRUE(dithered);
    EXPECT_EQ(rec.calls.front().id, 12000);
    // The total is two steps for each of the 30 rows plus one, so a finished run ends at 61.
    EXPECT_EQ(rec.calls.front().total, 2 * 30 + 1);
    EXPECT_EQ(rec.calls.back().current, 61);
    EXPECT_LE(dithered->colormap()->size(), 255);
    // The source still has its monitor, so this call may be recorded too. The checks on the
    // recorder therefore come first, and the calls are cleared before the next dither.
    PseudoPtr quantized(dQuantizeImage(src.get(), nullptr));
    ASSERT_TRUE(quantized);
    EXPECT_EQ(pixels_of(*dithered), pixels_of(*quantized));
    EXPECT_EQ(*dithered->colormap(), *quantized->colormap());
    // Every pixel keeps its alpha and lands on an entry near its colour.
    long long error = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t p = src->pixels(y)[x];
            const uint16_t q = dithered->pixels(y)[x];
            // The alpha moves from the top byte of the 32-bit pixel to the top byte of the 16-bit
            // one.
            ASSERT_EQ(q >> 8, p >> 24);
            const auto& e = (*dithered->colormap())[q & 0xFF];
            error += std::abs(int(p >> 16 & 0xFF) - e.r) + std::abs(int(p >> 8 & 0xFF) - e.g) +
                     std::abs(int(p & 0xFF) - e.b);
        }
    // This bounds the average of the three channel differences added together, not the difference
    // per channel.
    EXPECT_LT(error / (40 * 30), 60);

    rec.calls.clear();
    dDitherArg fs;
    // An unknown method number falls back to diffusion, which the different progress id confirms.
    fs.method = 5;
    PseudoPtr diffused(dDitherImage(src.get(), &fs));
    ASSERT_TRUE(diffused);
    EXPECT_EQ(rec.calls.front().id, 12101);
}

TEST(DitherImage, SystemColoursAndTransparentPixels) {
    const auto src = noise_direct(64, 64, 9);
    dDitherArg arg;
    arg.wsc = 1;
    arg.method = 1;
    PseudoPtr dst(dDitherImage(src.get(), &arg));
    ASSERT_TRUE(dst);
    ASSERT_EQ(dst->colormap()->size(), 256);
    std::set<int> used;
    for (uint16_t p : pixels_of(*dst))
        used.insert(p & 0xFF);
    // The colormap has 256 entries, but pixels may use only 10 to 245. The ten at each end are
    // kept for system colours.
    EXPECT_GE(*used.begin(), 10);
    EXPECT_LE(*used.rbegin(), 245);
    // Without a lower bound on the number of colours, a result that collapsed onto a few entries
    // would also pass the range checks.
    EXPECT_GT(used.size(), 150u);
    EXPECT_EQ((*dst->colormap())[249].r, 255); // a system colour in place

    // The two images share their colours and differ only in alpha. Equal indices show that fully
    // transparent pixels are matched and pass on their errors just like opaque ones.
    const auto clear =
        make_direct(16, 8, [&](int x, int y) { return src->pixels(y)[x] & 0xFFFFFF; });
    const auto opaque =
        make_direct(16, 8, [&](int x, int y) { return src->pixels(y)[x] | 0xFF000000; });
    PseudoPtr a(dDitherImage(clear.get(), &arg));
    PseudoPtr b(dDitherImage(opaque.get(), &arg));
    for (uint16_t p : pixels_of(*a))
        EXPECT_EQ(p >> 8, 0);
    EXPECT_EQ(indices_of(*a), indices_of(*b));
}

TEST(DitherImage, PatternsUseTheColormapsOwnDither) {
    const auto src = noise_direct(9, 7, 4);
    struct Case {
        int pattern, id;
        std::unique_ptr<dColormap> map;
    };
    // Each map is built here independently of the call, so the test also fixes which colormap a
    // pattern number selects.
    Case cases[] = {{0, 12103, std::make_unique<dHalftoneColormap>(0, 0)},
                    {5, 12103, std::make_unique<dHalftoneColormap>(5, 0)},
                    {10, 12102, std::make_unique<dOrderedDitherColormap>(6, 0)},
                    {11, 12102, std::make_unique<dOrderedGreyColormap>(6, 0)}};
    for (const Case& c : cases) {
        ProgressRecorder rec;
        const dMonitorArg monitor = rec.arg();
        src->set_monitor_arg(&monitor);
        dDitherArg arg;
        arg.method = 3;
        arg.pattern = c.pattern;
        PseudoPtr dst(dDitherImage(src.get(), &arg));
        ASSERT_TRUE(dst) << c.pattern;
        EXPECT_EQ(rec.calls.front().id, c.id);
        // Seven rows plus one make 8.
        EXPECT_EQ(rec.calls.front().total, 8);
        EXPECT_EQ(dst->colormap()->size(), c.map->size());
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                const uint32_t p = src->pixels(y)[x];
                // The result depends on the pixel's position as well as its colour, so x and y
                // must be image coordinates.
                const int want = c.map->dither(x, y, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
                ASSERT_EQ(dst->pixels(y)[x], (p >> 16 & 0xFF00) | want) << c.pattern;
            }
    }
    // The recorder and its monitor record were locals of the loop, so the source is detached
    // before it is used again.
    src->set_monitor_arg(nullptr);

    // A pattern that names no colormap is refused before the destination is touched.
    for (int pattern : {-1, 6, 7, 9, 12}) {
        dDitherArg arg;
        arg.method = 3;
        arg.pattern = pattern;
        // The marker pixels and the missing colormap together show that the refusal leaves the
        // destination untouched.
        PseudoPtr dst = blank_like(*src);
        EXPECT_EQ(dDitherImage(dst.get(), src.get(), &arg), -1100) << pattern;
        EXPECT_EQ(src->error(), -1100);
        EXPECT_EQ(dst->colormap(), nullptr);
        EXPECT_EQ(dst->pixels(0)[0], 0x1234);
    }
}

TEST(DitherImage, Presets) {
    const auto src = noise_direct(6, 5, 2);
    PseudoPtr cube(dOrderedDitherImage(src.get(), 0, 4));
    ASSERT_TRUE(cube);
    // Four levels per channel give 4 * 4 * 4 = 64 entries.
    EXPECT_EQ(cube->colormap()->size(), 64);
    PseudoPtr system(dOrderedDitherImage(src.get(), 4, 0)); // wsc on, levels clamped to 2
    ASSERT_TRUE(system);
    EXPECT_EQ(system->colormap()->size(), 256);
    // Two levels per channel make 8 colours, placed after the first ten system entries, so the
    // valid indices are 10 to 17.
    for (uint16_t p : pixels_of(*system))
        EXPECT_TRUE((p & 0xFF) >= 10 && (p & 0xFF) < 18);
    PseudoPtr bw(dOrderedBWDitherImage(src.get(), 0));
    ASSERT_TRUE(bw);
    EXPECT_EQ(bw->colormap()->size(), 2);

    // Floyd-Steinberg onto the source's own colormap, or -1100 without one.
    EXPECT_EQ(dFSDitherImage(src.get(), static_cast<dColormap*>(nullptr)), nullptr);
    EXPECT_EQ(src->error(), -1100);
    dColormap bw_map = black_white();
    ASSERT_EQ(src->set_colormap(bw_map), 0);
    PseudoPtr own(dFSDitherImage(src.get(), static_cast<dColormap*>(nullptr)));
    ASSERT_TRUE(own);
    EXPECT_EQ(*own->colormap(), bw_map);
    PseudoPtr cube_fs(dFSDitherImage(src.get(), 1, 0, 3, 255, 6));
    ASSERT_TRUE(cube_fs);
    // Three levels per channel give 27 entries.
    EXPECT_EQ(cube_fs->colormap()->size(), 27);

    const DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dOrderedBWDitherImage(empty.get(), 0), nullptr);
    EXPECT_EQ(empty->error(), 0); // the presets leave an empty source's status alone
    EXPECT_EQ(dDitherImage(empty.get(), nullptr), nullptr);
    EXPECT_EQ(empty->error(), -1120);
}

TEST(DitherImage, FrameChecksAndCancel) {
    const auto src = make_direct(4, 5, [](int x, int y) { return grey(40 * x + 7 * y); });
    EXPECT_EQ(dDitherImage(nullptr, nullptr, nullptr), -1200);
    EXPECT_EQ(dQuantizeImage(nullptr, src.get(), nullptr), -1200);
    EXPECT_EQ(src->error(), -1200);
    PseudoPtr small = make_pseudo(4, 4, [](int, int) { return 0; });
    // The destination has one row fewer than the source.
    EXPECT_EQ(dDitherImage(small.get(), src.get(), nullptr), -1120);

    dColormap bw = black_white();
    // Each method must stop at the same point, whether or not it carries errors between rows.
    for (int method : {0, 1, 2}) {
        ProgressRecorder rec;
        rec.cancel_at = 2; // the second row step
        const dMonitorArg monitor = rec.arg();
        src->set_monitor_arg(&monitor);
        dDitherArg arg;
        arg.colormap = &bw;
        arg.method = method;
        PseudoPtr dst = blank_like(*src);
        EXPECT_EQ(dDitherImage(dst.get(), src.get(), &arg), -3000);
        EXPECT_EQ(src->error(), -3000);
        // Cancelling at step 2 leaves rows 0 and 1 written and the rest as they were. The source
        // is opaque, so a written pixel has 0xFF in its high byte and can't be mistaken for the
        // marker 0x1234.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(dst->pixels(y)[x] == 0x1234, y >= 2) << method << " " << x << "," << y;
        EXPECT_EQ(*dst->colormap(), bw); // the colormap stays
    }
}
