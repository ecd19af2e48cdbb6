// Every operation of this folder that runs over row bands gives the bytes of the plain loop
// for 1, 2, 3 and 8 threads, on images large and odd enough to be split into uneven bands.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compose/blend_bg_image.h"
#include "compose/color_reduction.h"
#include "compose/composite_image.h"
#include "compose/j_composite_image.h"
#include "compose/mirror_image.h"
#include "compose/quarter_turn.h"
#include "compose/resize_image.h"
#include "compose/tone_adjust.h"
#include "compose/warp_image.h"
#include "core/model/cpu_features.h"
#include "core/pixels/gradient_image.h"
#include "support/image_fixtures.h"
#include "support/thread_counts.h"

namespace {

// A row is 731 = 91 * 8 + 3 pixels, so a kernel that takes 4 or 8 pixels a step has 3 left over;
// 723 rows leave a remainder for 2 and for 8 threads.
constexpr int kW = 731, kH = 723;

// The fixed seed gives each run the same starting pixels. The operation's return code is not seen
// here, so its arguments must be ones it accepts, or untouched noise is compared.
std::vector<uint32_t> after(void (*op)(dDirectImage*)) {
    DirectPtr image = noise_direct(kW, kH, 7);
    op(image.get());
    return pixels_of(*image);
}

} // namespace

TEST(SamePixels, BlendModesOverEveryThreadCount) {
    for (int mode : {int(dJNormal), int(dJMultiply), int(dJOverlay), int(dJLuminosity)}) {
        for (int mmx : {0, 1}) {
            // Set outside the compared lambda: thread counts are compared within one setting, and
            // the bytes for 0 and 1 are not held against each other.
            dForceMMX(mmx);
            expect_same_for_thread_counts([&] {
                // Both images are rebuilt inside the lambda because the blend writes into dst; a
                // second run on the same dst would blend over the first result.
                DirectPtr dst = noise_direct(kW, kH, 3), src = noise_direct(kW, kH, 4);
                dJCompositeImage(dst.get(), nullptr, 0, 0, kW, kH, src.get(), nullptr, 0, 0, 200,
                                 mode, 0);
                return pixels_of(*dst);
            });
            // The setting belongs to no image and would carry over into later tests, so -1
            // replaces the forced 0 or 1.
            dForceMMX(-1);
        }
    }
}

TEST(SamePixels, CompositeWithAndWithoutMaskOverEveryThreadCount) {
    for (int mode : {int(dCompositeNormal), int(dCompositeMultiply), int(dCompositeScreen)}) {
        expect_same_for_thread_counts([&] {
            DirectPtr dst = noise_direct(kW, kH, 3), src = noise_direct(kW, kH, 4);
            DirectPtr mask = noise_direct(kW, kH, 5);
            // The corners differ, (1, 2) in dst and (2, 1) in src, so a band must add each image's
            // own row offset.
            dCompositeImage(dst.get(), 1, 2, kW - 3, kH - 5, src.get(), nullptr, 2, 1, 180, mode);
            dCompositeImage(dst.get(), mask.get(), 0, 0, kW, kH, src.get(), nullptr, 0, 0, 255,
                            mode, dMaskPaint, 0);
            std::vector<uint32_t> out = pixels_of(*dst);
            // The mask is passed writable, so its pixels are compared behind those of dst:
            // whatever the call does to it must not depend on the bands either.
            const std::vector<uint32_t> m = pixels_of(*mask);
            out.insert(out.end(), m.begin(), m.end());
            return out;
        });
    }
}

TEST(SamePixels, ToneBlendAndGradientsOverEveryThreadCount) {
    using Op = void (*)(dDirectImage*);
    const Op ops[] = {
        [](dDirectImage* i) { dGammaImage(i, 0.7, 1.3, 2.1); },
        [](dDirectImage* i) { dAdjustChromIntensity(i, -600); },
        [](dDirectImage* i) { dStretchImage(i, 20, 230, 5, 250, 0); },
        [](dDirectImage* i) {
            // The rectangle covers columns 3..726 and rows 5..718, so a margin on all four sides
            // is compared too.
            dBlendBGImage(i, 3, 5, kW - 7, kH - 9, ARGB(255, 10, 200, 30), 170);
        },
        [](dDirectImage* i) {
            dCreateColor2GradCircle(i, dPoint{100, 90}, ARGB(255, 1, 2, 3), dPoint{600, 500},
                                    ARGB(128, 250, 20, 90), 1);
        },
    };
    for (Op op : ops)
        expect_same_for_thread_counts([&] { return after(op); });
}

TEST(SamePixels, TurnsMirrorsAndReductionsOverEveryThreadCount) {
    // One source serves all the runs, since these operations return new images.
    const DirectPtr src = noise_direct(kW, kH, 9);
    for (int type : {int(dRotate90Clockwise), int(dRotate180), int(dRotate90CounterClockwise)})
        expect_same_for_thread_counts([&] {
            DirectPtr out(dRotate90Image(src.get(), dRotate90Type(type)));
            return pixels_of(*out);
        });
    expect_same_for_thread_counts([&] {
        DirectPtr h(dMirrorHImage(src.get())), v(dMirrorVImage(src.get()));
        std::vector<uint32_t> out = pixels_of(*h);
        const std::vector<uint32_t> w = pixels_of(*v);
        out.insert(out.end(), w.begin(), w.end());
        return out;
    });
    expect_same_for_thread_counts([&] {
        PseudoPtr posterized(dPosterizeImage(src.get(), 5, 0));
        PseudoPtr grey(dMonochromeImage(src.get()));
        std::vector<uint16_t> out = pixels_of(*posterized);
        const std::vector<uint16_t> g = pixels_of(*grey);
        out.insert(out.end(), g.begin(), g.end());
        return out;
    });
}

TEST(SamePixels, ResizingOverEveryThreadCount) {
    const DirectPtr src = noise_direct(kW, kH, 11);
    // Up, down through the ring, down by more than the ring holds (the running sums).
    const int sizes[][2] = {{1203, 1001}, {517, 389}, {71, 45}};
    // For one result pixel the last size covers about 731 / 71 = 10.3 columns and 723 / 45 = 16
    // rows of the source, the middle one 1.4 and 1.9.
    for (const auto& size : sizes)
        for (int type : {int(dInterNearest), int(dInterBilinear), int(dInterCubic)})
            expect_same_for_thread_counts([&] {
                DirectPtr out(dResizeImage(src.get(), size[0], size[1], dInterType(type)));
                return pixels_of(*out);
            });
    // The index moves by 7 per column and 3 per row, modulo 256, so a band that starts one row off
    // gives other values.
    const PseudoPtr palette =
        make_pseudo(kW, kH, [](int x, int y) { return (x * 7 + y * 3) & 255; });
    expect_same_for_thread_counts([&] {
        PseudoPtr out(dResizeImage(palette.get(), 1001, 997));
        return pixels_of(*out);
    });
}

TEST(SamePixels, WarpsOverEveryThreadCount) {
    const DirectPtr src = noise_direct(kW, kH, 13);
    const PseudoPtr palette = make_pseudo(kW, kH, [](int x, int y) { return (x ^ y) & 255; });
    const dPoint from[4] = {dPoint(0, 0), dPoint(kW - 1, 0), dPoint(kW - 1, kH - 1),
                            dPoint(0, kH - 1)};
    // A turn with a skew (pixel by pixel) and an axis-aligned stretch (shared columns).
    const dPoint turned[4] = {dPoint(40, 0), dPoint(900, 130), dPoint(820, 911), dPoint(0, 777)};
    // Corners are inclusive: 1001 and 803 as last column and row make a frame of 1002 by 804
    // pixels.
    const dPoint stretched[4] = {dPoint(0, 0), dPoint(1001, 0), dPoint(1001, 803), dPoint(0, 803)};
    for (const dPoint* to : {turned, stretched}) {
        for (int type : {int(dInterNearest), int(dInterBilinear), int(dInterCubic)})
            expect_same_for_thread_counts([&] {
                // The destination corners come before the source corners; swapped, they would
                // still compile and warp the other way.
                DirectPtr out(
                    dTrans424Image(src.get(), to, from, ARGB(0, 1, 2, 3), dInterType(type)));
                return pixels_of(*out);
            });
        expect_same_for_thread_counts([&] {
            // Index 7 with alpha 255 makes the background pixel 0xFF07, which no source pixel
            // equals, as those stay below 256.
            PseudoPtr out(dTrans424Image(palette.get(), to, from, 7, 255));
            return pixels_of(*out);
        });
    }
}
