#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "compose/interpolation.h"
#include "compose/matrix3.h"
#include "compose/quarter_turn.h"
#include "compose/scale_rotate_image.h"
#include "compose/warp_image.h"
#include "compose/warp_points.h"
#include "core/model/fixed_colormaps.h"
#include "core/parallel/band_loop.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

using Quad = std::array<dPoint, 4>;

Quad corners(int w, int h) {
    return {dPoint(0, 0), dPoint(w - 1, 0), dPoint(w - 1, h - 1), dPoint(0, h - 1)};
}

Quad shifted(Quad q, int dx, int dy) {
    for (auto& p : q)
        p.offset(dx, dy);
    return q;
}

const ARGB kBackground(0x12, 0x34, 0x56, 0x78); // a, r, g, b

// What the nearest-pixel lookup must agree with: std::round, then the bounds test.
bool rounded_index(float v, int size, int& index) {
    const float r = std::round(v);
    if (!(r >= 0 && r < float(size))) return false;
    index = int(r);
    return true;
}

} // namespace

TEST(Matrix3, ProductsAndTransforms) {
    dMatrix3 s, t, m;
    s.set_scale(2, 3);
    t.set_translate(5, -1);
    dMatrix3::product(m, t, s); // scale first, then move
    dVector3 v;
    dTransformVector3(v, m, {1, 1, 1});
    EXPECT_FLOAT_EQ(v.x, 7);
    EXPECT_FLOAT_EQ(v.y, 2);
    EXPECT_FLOAT_EQ(v.z, 1);
    dVector3 col;
    m.column(2, col);
    EXPECT_FLOAT_EQ(col.x, 5);
    dVector3 sum;
    v.add(col, sum);
    EXPECT_FLOAT_EQ(sum.x, 12);
    EXPECT_FLOAT_EQ(v.x, 12);
    dMatrix3 r;
    r.set_rotate(1.5707964f);
    dTransformVector3(v, r, {1, 0, 1});
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_FLOAT_EQ(v.y, 1);
}

TEST(Warp, SamePointsCopyTheImageWithEveryType) {
    const auto src = noise_direct(7, 5);
    const Quad q = shifted(corners(7, 5), 3, -2);
    const Quad from = corners(7, 5);
    // The Mitchell kernel smooths even at whole pixels, so it is left out here.
    for (int type = 0; type <= 2; ++type) {
        DirectPtr out(
            dTrans424Image(src.get(), q.data(), from.data(), kBackground, dInterType(type)));
        ASSERT_TRUE(out) << type;
        EXPECT_EQ(pixels_of(*out), pixels_of(*src)) << type;
    }
}

TEST(Warp, QuarterRotationMatchesTheQuarterTurn) {
    const auto src = noise_direct(5, 3);
    DirectPtr turned(dRotateImage(src.get(), dPoint(0, 0), 90, kBackground, dInterNearest));
    DirectPtr quarter(dRotate90Image(src.get(), dRotate90Clockwise));
    ASSERT_TRUE(turned);
    EXPECT_EQ(pixels_of(*turned), pixels_of(*quarter));

    DirectPtr still(dRotateImage(src.get(), dPoint(17, -4), 0, kBackground, dInterBilinear));
    EXPECT_EQ(pixels_of(*still), pixels_of(*src));
}

TEST(Warp, ScalingKeepsTheCornersAndFillsBetween) {
    const auto src = noise_direct(3, 3);
    DirectPtr out(dScaleImage(src.get(), 2, 2, dInterNearest));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width(), 5);
    ASSERT_EQ(out->height(), 5);
    EXPECT_EQ(out->pixels(0)[0], src->pixels(0)[0]);
    EXPECT_EQ(out->pixels(0)[4], src->pixels(0)[2]);
    EXPECT_EQ(out->pixels(4)[4], src->pixels(2)[2]);
    EXPECT_EQ(out->pixels(4)[0], src->pixels(2)[0]);
    EXPECT_EQ(out->pixels(2)[2], src->pixels(1)[1]);

    // Between two pixels the bilinear warp averages them, alpha included.
    const auto pair = make_direct(2, 2, [](int x, int) { return x ? 0xC8C8C8C8u : 0x00000000u; });
    DirectPtr wide(dScaleImage(pair.get(), 2, 1, dInterBilinear));
    ASSERT_EQ(wide->width(), 3);
    EXPECT_EQ(wide->pixels(1)[1], 0x64646464u);
    EXPECT_EQ(wide->pixels(1)[2], 0xC8C8C8C8u);

    auto palette = make_pseudo(3, 3, [](int x, int y) { return 0x8000 | (3 * y + x); });
    palette->set_colormap(dGreyscaleColormap());
    PseudoPtr bigger(dScaleImage(palette.get(), 2, 2));
    ASSERT_TRUE(bigger);
    ASSERT_TRUE(bigger->colormap());
    EXPECT_EQ(bigger->pixels(4)[4], 0x8008);
}

TEST(Warp, OutsideTheSourceOrTheQuadrilateralShowsTheBackground) {
    const auto src = noise_direct(4, 4);
    // Destination pixels 0..1 map onto source pixels 2..3; 2..3 fall beyond the source.
    const Quad to = corners(4, 4), from = shifted(corners(4, 4), 2, 2);
    for (int type = 0; type <= 2; ++type) {
        DirectPtr out(
            dTrans424Image(src.get(), to.data(), from.data(), kBackground, dInterType(type)));
        EXPECT_EQ(out->pixels(1)[1], src->pixels(3)[3]) << type;
        EXPECT_EQ(out->pixels(2)[2], kBackground.get_xxxx()) << type;
        EXPECT_EQ(out->pixels(0)[3], kBackground.get_xxxx()) << type;
    }

    // A triangle-like quadrilateral: outside its edges the background stays.
    const Quad wedge = {dPoint(0, 0), dPoint(6, 0), dPoint(0, 6), dPoint(0, 6)};
    const auto white = make_direct(7, 7, [](int, int) { return 0xFFFFFFFFu; });
    const Quad all = corners(7, 7);
    DirectPtr cut(
        dTrans424Image(white.get(), wedge.data(), all.data(), kBackground, dInterNearest));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixels(1)[4], 0xFFFFFFFFu);
    EXPECT_EQ(cut->pixels(5)[5], kBackground.get_xxxx());
}

TEST(Warp, BowTieFillsBetweenTheOutermostCrossings) {
    const auto white = make_direct(5, 5, [](int, int) { return 0xFFFFFFFFu; });
    const Quad from = corners(5, 5);
    const Quad bow = {dPoint(0, 0), dPoint(10, 10), dPoint(10, 0), dPoint(0, 10)};
    auto dst = make_direct(11, 11, [](int, int) { return 0u; });
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    white->set_monitor_arg(&arg);
    ASSERT_EQ(
        dTrans424Image(dst.get(), white.get(), bow.data(), from.data(), kBackground, dInterNearest),
        0);
    // Every row spans 0..10 between the two upright edges; nothing is left unwritten.
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 10; ++x)
            EXPECT_NE(dst->pixels(y)[x], 0u) << x << "," << y;
    EXPECT_EQ(dst->pixels(0)[0], 0xFFFFFFFFu);
    EXPECT_EQ(rec.calls[0].id, dTrans424ProgressId);
    EXPECT_EQ(rec.calls[0].total, 12);
    EXPECT_EQ(rec.calls.back().current, 12);
}

TEST(Warp, DegenerateQuadrilateralsGiveResultsNotFaults) {
    const auto src = noise_direct(4, 4);
    const Quad from = corners(4, 4);
    const Quad cases[] = {
        {dPoint(2, 2), dPoint(2, 2), dPoint(2, 2), dPoint(2, 2)},
        {dPoint(0, 0), dPoint(3, 3), dPoint(6, 6), dPoint(9, 9)},
        {dPoint(0, 5), dPoint(9, 5), dPoint(4, 5), dPoint(1, 5)},
    };
    for (const Quad& q : cases)
        for (int type = 0; type <= 3; ++type) {
            DirectPtr out(
                dTrans424Image(src.get(), q.data(), from.data(), kBackground, dInterType(type)));
            EXPECT_TRUE(out);
            DirectPtr back(
                dTrans424Image(src.get(), from.data(), q.data(), kBackground, dInterType(type)));
            EXPECT_TRUE(back);
        }
}

TEST(Warp, CodesAndFrames) {
    const auto src = noise_direct(4, 4);
    const Quad q = corners(4, 4);
    dRectangle frame;
    const Quad odd = {dPoint(-3, 2), dPoint(5, -1), dPoint(4, 9), dPoint(0, 3)};
    ASSERT_EQ(dGetTrans424ImageSize(&frame, odd.data()), 0);
    EXPECT_EQ(frame.x, -3);
    EXPECT_EQ(frame.y, -1);
    EXPECT_EQ(frame.w, 9);
    EXPECT_EQ(frame.h, 11);
    EXPECT_EQ(dGetTrans424ImageSize(nullptr, odd.data()), -1100);

    auto dst = noise_direct(3, 4);
    EXPECT_EQ(dTrans424Image(dst.get(), nullptr, q.data(), q.data(), kBackground, dInterNearest),
              -1110);
    EXPECT_EQ(dTrans424Image(static_cast<dDirectImage*>(nullptr), src.get(), q.data(), q.data(),
                             kBackground, dInterNearest),
              -1110);
    EXPECT_EQ(src->error(), -1110);
    EXPECT_EQ(dTrans424Image(dst.get(), src.get(), q.data(), q.data(), kBackground, dInterNearest),
              -1120);
    EXPECT_EQ(src->error(), -1120);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dTrans424Image(empty.get(), q.data(), q.data(), kBackground, dInterNearest), nullptr);
    EXPECT_EQ(empty->error(), -1110);

    EXPECT_EQ(dScaleImage(static_cast<dDirectImage*>(nullptr), src.get(), 2, 2, dInterNearest), -1);
    EXPECT_EQ(dRotateImage(nullptr, src.get(), dPoint(0, 0), 5, kBackground, dInterNearest), -1);
    EXPECT_EQ(dScaleImage(static_cast<const dDirectImage*>(nullptr), 2, 2, dInterNearest), nullptr);

    ProgressRecorder cancel;
    cancel.cancel_at = 2;
    dMonitorArg arg = cancel.arg();
    src->set_monitor_arg(&arg);
    auto same = noise_direct(4, 4);
    EXPECT_EQ(dTrans424Image(same.get(), src.get(), q.data(), q.data(), kBackground, dInterNearest),
              -3000);
    EXPECT_EQ(src->error(), -3000);
    EXPECT_EQ(same->pixels(0)[0], src->pixels(0)[0]);      // rows done stay
    EXPECT_EQ(same->pixels(3)[0], kBackground.get_xxxx()); // the rest shows the background
}

TEST(Warp, PaletteWarpCopiesIndexAndAlphaOverItsBackground) {
    auto src = make_pseudo(3, 3, [](int x, int y) { return 0x4000 | (3 * y + x); });
    src->set_colormap(dGreyscaleColormap());
    const Quad to = corners(3, 3), from = shifted(corners(3, 3), 1, 0);
    PseudoPtr out(dTrans424Image(src.get(), to.data(), from.data(), 9, 0x80));
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->colormap());
    EXPECT_EQ(out->pixels(1)[0], 0x4004);
    EXPECT_EQ(out->pixels(1)[2], 0x8009);
}

TEST(Warp, NearestIndexRoundsLikeStdRound) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kTwo23 = 8388608.0f;
    const float values[] = {
        0.0f,         -0.0f,       0.5f,           -0.5f,
        1.5f,         2.5f,        -1.5f,          0.49999997f,
        -0.49999997f, 0.50000006f, -0.50000006f,   1e-30f,
        -1e-30f,      1e-45f,      -1e-45f,        9.5f,
        9.49999f,     10.5f,       kTwo23 - 0.5f,  kTwo23 - 1.5f,
        kTwo23,       kTwo23 + 1,  2 * kTwo23 + 2, 3e9f,
        -3e9f,        kInf,        -kInf,          std::numeric_limits<float>::quiet_NaN()};
    const int sizes[] = {1, 10, 11, int(kTwo23), int(kTwo23) + 1, 1 << 25, INT32_MAX};
    for (float v : values)
        for (int size : sizes) {
            int want = -7, got = -7;
            const bool in = rounded_index(v, size, want);
            EXPECT_EQ(dNearestIndex(v, size, got), in) << v << " in " << size;
            if (in) {
                EXPECT_EQ(got, want) << v << " in " << size;
            }
        }
    // The floats on either side of every tie and whole number in a small range.
    for (int k = -6; k <= 40; ++k)
        for (float at : {k * 0.5f, k * 0.5f + kTwo23 / 4}) {
            float v = at;
            for (int n = 0; n < 3; ++n)
                v = std::nextafter(v, -kInf);
            for (int n = 0; n < 7; ++n, v = std::nextafter(v, kInf)) {
                int want = -7, got = -7;
                const bool in = rounded_index(v, 1 << 24, want);
                ASSERT_EQ(dNearestIndex(v, 1 << 24, got), in) << v;
                if (in) {
                    ASSERT_EQ(got, want) << v;
                }
            }
        }
}

namespace {

// A quad of `w` x `h` at (x, y) with its corners in one of the eight orders a flip or a
// quarter turn gives, or with one corner pulled off the rectangle by `skew`.
Quad random_quad(std::mt19937& gen, int x, int y, int w, int h, int skew) {
    Quad q = shifted(corners(w, h), x, y);
    std::rotate(q.begin(), q.begin() + gen() % 4, q.end());
    if (gen() % 2) std::swap(q[1], q[3]);
    q[gen() % 4].offset(skew, 0);
    return q;
}

} // namespace

// The row path of rectangles, the shared columns and the vector kernels against the plain
// per-pixel warp: random sizes (one pixel, odd widths), frames at odd and negative places,
// flips, source rectangles inside and beyond the source, a few skewed quads.
TEST(Warp, FastPathsGiveThePlainWarpsPixels) {
    std::mt19937 gen(40);
    const auto pick = [&](int lo, int hi) { return lo + int(gen() % unsigned(hi - lo + 1)); };
    for (int round = 0; round < 300; ++round) {
        const int sw = pick(1, 40), sh = pick(1, 30);
        const auto src = noise_direct(sw, sh, uint32_t(round + 1));
        auto palette = make_pseudo(sw, sh, [&](int x, int y) { return (x * 7 + y * 3) & 0xFFFF; });
        palette->set_colormap(dGreyscaleColormap());
        const int skew = gen() % 5 == 0 ? pick(-3, 3) : 0;
        const Quad to = random_quad(gen, pick(-9, 9), pick(-9, 9), pick(1, 70), pick(1, 50), skew);
        const Quad from =
            random_quad(gen, pick(-2, 2), pick(-2, 2), pick(1, sw + 3), pick(1, sh + 3), 0);
        for (int type = 0; type <= 3; ++type) {
            dForceGeneralWarp(true);
            DirectPtr plain(
                dTrans424Image(src.get(), to.data(), from.data(), kBackground, dInterType(type)));
            dForceGeneralWarp(false);
            DirectPtr fast(
                dTrans424Image(src.get(), to.data(), from.data(), kBackground, dInterType(type)));
            ASSERT_TRUE(plain && fast);
            ASSERT_EQ(pixels_of(*fast), pixels_of(*plain)) << "round " << round << " type " << type;
        }
        dForceGeneralWarp(true);
        PseudoPtr plain(dTrans424Image(palette.get(), to.data(), from.data(), 3, 0x40));
        dForceGeneralWarp(false);
        PseudoPtr fast(dTrans424Image(palette.get(), to.data(), from.data(), 3, 0x40));
        ASSERT_TRUE(plain && fast);
        ASSERT_EQ(pixels_of(*fast), pixels_of(*plain)) << "round " << round;
    }
}

// Turns at any angle (corners rounded, so the map is a slight perspective) take the
// per-pixel walk of every row; with the nearest pixel it runs in chunks, against the plain
// loop: odd source sizes, turns past the source's edges, a quarter turn's neighbours.
TEST(Warp, TurnsAtAnyAngleGiveThePlainWarpsPixels) {
    std::mt19937 gen(50);
    for (const double degrees : {1.0, 13.0, 45.0, 89.5, 90.5, 137.0, 200.0, 301.0, -7.0}) {
        const int sw = 17 + int(gen() % 300), sh = 9 + int(gen() % 200);
        const auto src = noise_direct(sw, sh, uint32_t(degrees * 10 + 1000));
        auto palette = make_pseudo(sw, sh, [&](int x, int y) { return (x * 7 + y * 3) & 0xFFFF; });
        palette->set_colormap(dGreyscaleColormap());
        const double turn = degrees * 3.14159265358979 / 180;
        const double scale = 0.3 + double(gen() % 100) / 40;
        Quad to;
        const Quad rect = corners(sw, sh);
        for (int k = 0; k < 4; ++k) {
            const double x = (rect[size_t(k)].x - sw / 2.0) * scale;
            const double y = (rect[size_t(k)].y - sh / 2.0) * scale;
            to[size_t(k)] = dPoint(int32_t(std::lround(x * std::cos(turn) - y * std::sin(turn))),
                                   int32_t(std::lround(x * std::sin(turn) + y * std::cos(turn))));
        }
        // The whole source, and a part larger than it (pixels past its edges are background).
        for (const Quad& from : {rect, shifted(corners(sw + 6, sh + 4), -3, -2)}) {
            for (int type = 0; type <= 3; ++type) {
                dForceGeneralWarp(true);
                DirectPtr plain(dTrans424Image(src.get(), to.data(), from.data(), kBackground,
                                               dInterType(type)));
                dForceGeneralWarp(false);
                DirectPtr fast(dTrans424Image(src.get(), to.data(), from.data(), kBackground,
                                              dInterType(type)));
                ASSERT_TRUE(plain && fast);
                ASSERT_EQ(pixels_of(*fast), pixels_of(*plain))
                    << degrees << " degrees, type " << type;
            }
            dForceGeneralWarp(true);
            PseudoPtr plain(dTrans424Image(palette.get(), to.data(), from.data(), 3, 0x40));
            dForceGeneralWarp(false);
            PseudoPtr fast(dTrans424Image(palette.get(), to.data(), from.data(), 3, 0x40));
            ASSERT_TRUE(plain && fast);
            ASSERT_EQ(pixels_of(*fast), pixels_of(*plain)) << degrees << " degrees";
        }
    }
}

// An image warped onto itself, its frame its own size: each row reads what the rows before it
// and its own background wrote, in the plain loop's order, whichever path runs.
TEST(Warp, InPlaceTurnsGiveThePlainWarpsPixels) {
    for (const int side : {9, 40, 101}) {
        const Quad diamond = {dPoint(side / 2, 0), dPoint(side - 1, side / 2),
                              dPoint(side / 2, side - 1), dPoint(0, side / 2)};
        const Quad whole = corners(side, side);
        const auto in_place = [&](bool plain) {
            const auto image = noise_direct(side, side, uint32_t(side));
            dForceGeneralWarp(plain);
            EXPECT_EQ(dTrans424Image(image.get(), image.get(), diamond.data(), whole.data(),
                                     kBackground, dInterNearest),
                      0);
            dForceGeneralWarp(false);
            return pixels_of(*image);
        };
        EXPECT_EQ(in_place(false), in_place(true)) << side;
    }
}

// A warp made a band of rows at a time gives the whole warp's rows, for every type, with
// bands of one row, of a few and up to the frame's last row, each written into a buffer with
// rows to spare that keep their pixels; bands outside the frame or the buffer are refused.
TEST(Warp, BandsOfRowsGiveTheWholeWarpsRows) {
    const auto src = noise_direct(53, 37, 9);
    const Quad turned = {dPoint(20, -4), dPoint(71, 18), dPoint(49, 66), dPoint(-3, 41)};
    const Quad whole = corners(53, 37);
    dRectangle frame;
    ASSERT_EQ(dGetTrans424ImageSize(&frame, turned.data()), 0);
    for (int type = 0; type <= 3; ++type) {
        DirectPtr full(
            dTrans424Image(src.get(), turned.data(), whole.data(), kBackground, dInterType(type)));
        ASSERT_TRUE(full);
        for (const int band : {1, 5, 16}) {
            for (int first = 0; first < frame.h; first += band) {
                const int rows = std::min(band, frame.h - first);
                // A buffer with room to spare: only the band's rows are written.
                auto part = noise_direct(frame.w, band + 2, uint32_t(first + 1));
                const uint32_t spare = part->pixels(rows)[0];
                ASSERT_EQ(dTrans424Rows(part.get(), first, rows, src.get(), turned.data(),
                                        whole.data(), kBackground, dInterType(type)),
                          0);
                ASSERT_EQ(part->pixels(rows)[0], spare);
                for (int j = 0; j < rows; ++j)
                    ASSERT_TRUE(std::equal(part->pixels(j), part->pixels(j) + frame.w,
                                           full->pixels(first + j)))
                        << "type " << type << " band " << band << " row " << first + j;
            }
        }
    }
    auto last = noise_direct(frame.w, 2);
    EXPECT_EQ(dTrans424Rows(last.get(), frame.h - 1, 2, src.get(), turned.data(), whole.data(),
                            kBackground, dInterNearest),
              -1120);
    EXPECT_EQ(dTrans424Rows(last.get(), -1, 2, src.get(), turned.data(), whole.data(), kBackground,
                            dInterNearest),
              -1120);
    EXPECT_EQ(dTrans424Rows(last.get(), 0, 3, src.get(), turned.data(), whole.data(), kBackground,
                            dInterNearest),
              -1120);
    auto narrow = noise_direct(frame.w - 1, 2);
    EXPECT_EQ(dTrans424Rows(narrow.get(), 0, 2, src.get(), turned.data(), whole.data(), kBackground,
                            dInterNearest),
              -1120);
}

// A band only reads its source: its outcome is recorded in its own rows image and its
// progress goes to that image's monitor, so that bands of one source can be made on several
// threads at once. The whole warp records in the source as before.
TEST(Warp, ABandRecordsItsOutcomeInItsRowsNotInTheSource) {
    const auto src = noise_direct(53, 37, 9);
    const Quad turned = {dPoint(20, -4), dPoint(71, 18), dPoint(49, 66), dPoint(-3, 41)};
    const Quad whole = corners(53, 37);
    dRectangle frame;
    ASSERT_EQ(dGetTrans424ImageSize(&frame, turned.data()), 0);
    ProgressRecorder source_progress, band_progress;
    const dMonitorArg source_monitor = source_progress.arg(), band_monitor = band_progress.arg();
    src->set_monitor_arg(&source_monitor);
    auto band = noise_direct(frame.w, 8);
    band->set_monitor_arg(&band_monitor);
    struct Case {
        int first, count;
        const dPoint* points;
        int code;
    };
    for (const Case& c : {Case{0, 8, turned.data(), 0}, Case{frame.h - 1, 2, turned.data(), -1120},
                          Case{0, 8, nullptr, -1100}}) {
        src->set_error(-42);
        band->set_error(-42);
        EXPECT_EQ(dTrans424Rows(band.get(), c.first, c.count, src.get(), c.points, whole.data(),
                                kBackground, dInterNearest),
                  c.code);
        EXPECT_EQ(src->error(), -42) << "band at " << c.first;
        EXPECT_EQ(band->error(), c.code) << "band at " << c.first;
    }
    EXPECT_TRUE(source_progress.calls.empty());
    ASSERT_FALSE(band_progress.calls.empty());
    EXPECT_EQ(band_progress.currents().front(), 0);
    EXPECT_EQ(band_progress.calls.back().total, 9);
    EXPECT_EQ(dTrans424Rows(nullptr, 0, 8, src.get(), turned.data(), whole.data(), kBackground,
                            dInterNearest),
              -1110);
    EXPECT_EQ(src->error(), -42);
    // The whole warp into a buffer of the wrong size records the code in the source.
    EXPECT_EQ(dTrans424Image(band.get(), src.get(), turned.data(), whole.data(), kBackground,
                             dInterNearest),
              -1120);
    EXPECT_EQ(src->error(), -1120);
}

// The drag's strips: bands of one source made on the band loop's threads at once, each into
// its thread's own buffer, give the whole warp's rows (under ThreadSanitizer, the check that
// no band writes what another reads).
TEST(Warp, BandsOfOneSourceOnSeveralThreadsGiveTheWholeWarpsRows) {
    const auto src = noise_direct(301, 211, 4);
    const Quad turned = {dPoint(90, -20), dPoint(400, 100), dPoint(270, 380), dPoint(-15, 230)};
    const Quad whole = corners(301, 211);
    DirectPtr full(
        dTrans424Image(src.get(), turned.data(), whole.data(), kBackground, dInterNearest));
    ASSERT_TRUE(full);
    static constexpr int kThreads = 4, kBand = 8;
    const int bands = (full->height() + kBand - 1) / kBand;
    std::vector<DirectPtr> buffers;
    for (int t = 0; t < kThreads; ++t)
        buffers.push_back(noise_direct(full->width(), kBand, uint32_t(t)));
    std::vector<int> codes(size_t(bands), 1);
    std::vector<std::vector<uint32_t>> made(static_cast<size_t>(bands));
    struct Context {
        const dDirectImage* src;
        const Quad& turned;
        const Quad& whole;
        int height;
        std::vector<DirectPtr>& buffers;
        std::vector<int>& codes;
        std::vector<std::vector<uint32_t>>& made;
    } context{src.get(), turned, whole, full->height(), buffers, codes, made};
    const auto body = [](void* c, int slot, int first, int end) {
        auto& self = *static_cast<Context*>(c);
        dDirectImage& buffer = *self.buffers[size_t(slot)];
        for (int b = first; b < end; ++b) {
            const int rows = std::min(kBand, self.height - b * kBand);
            self.codes[size_t(b)] =
                dTrans424Rows(&buffer, b * kBand, rows, self.src, self.turned.data(),
                              self.whole.data(), kBackground, dInterNearest);
            auto& out = self.made[size_t(b)];
            out.clear();
            for (int j = 0; j < rows; ++j)
                out.insert(out.end(), buffer.pixels(j), buffer.pixels(j) + buffer.width());
        }
    };
    src->set_error(-42);
    {
        ThreadCountScope scope(kThreads);
        dRunBands(bands, body, &context, 1, kThreads);
    }
    EXPECT_EQ(src->error(), -42);
    for (int b = 0; b < bands; ++b) {
        ASSERT_EQ(codes[size_t(b)], 0) << "band " << b;
        std::vector<uint32_t> expected;
        for (int y = b * kBand; y < std::min(full->height(), (b + 1) * kBand); ++y)
            expected.insert(expected.end(), full->pixels(y), full->pixels(y) + full->width());
        ASSERT_EQ(made[size_t(b)], expected) << "band " << b;
    }
}

TEST(WarpPoints, ScaleAndRotatePoints) {
    const Quad in = {dPoint(0, 0), dPoint(3, 0), dPoint(3, 5), dPoint(-3, 5)};
    Quad out;
    ASSERT_EQ(dScale4Points(out.data(), in.data(), 1.5f, 0.5f), 0);
    EXPECT_EQ(out[1].x, 4);
    EXPECT_EQ(out[2].y, 2);
    EXPECT_EQ(out[3].x, -4); // truncated toward zero
    // (x, y) - centre turns to (-dy, dx): clockwise on screen.
    ASSERT_EQ(dRotate4Points(out.data(), in.data(), dPoint(1, 5), 90), 0);
    EXPECT_EQ(out[1].x, 6);
    EXPECT_EQ(out[1].y, 7);
    // Single-precision cos(90 degrees) lies just below 0, and the results are truncated:
    // (2, 4) from the centre lands at (-4, 1.9999998), that is (-4, 1).
    ASSERT_EQ(dRotate4Points(out.data(), in.data(), dPoint(1, 1), 90), 0);
    EXPECT_EQ(out[2].x, -3);
    EXPECT_EQ(out[2].y, 2);
}

TEST(WarpPoints, IsQuadrangle) {
    struct Case {
        Quad q;
        int want;
    };
    const Case cases[] = {
        {{dPoint(0, 0), dPoint(10, 0), dPoint(10, 10), dPoint(0, 10)}, 1},
        {{dPoint(0, 0), dPoint(12, 2), dPoint(10, 10), dPoint(2, 12)}, 1},
        {{dPoint(0, 0), dPoint(10, 10), dPoint(12, 2), dPoint(2, 12)}, 0},
        {{dPoint(5, 0), dPoint(10, 5), dPoint(5, 10), dPoint(0, 5)}, 1}, // axis-parallel diagonals
        {{dPoint(5, 0), dPoint(0, 5), dPoint(5, 10), dPoint(10, 5)}, 1}, // the other way round
        {{dPoint(5, 0), dPoint(5, 10), dPoint(10, 5), dPoint(0, 5)}, 0},
        {{dPoint(0, 0), dPoint(4, 0), dPoint(8, 0), dPoint(12, 0)}, 0}, // parallel diagonals
        // Slopes whose difference is -1 in fixed point: the crossing has no divisor.
        {{dPoint(0, 0), dPoint(10, 0), dPoint(2, 1), dPoint(16394, 8193)}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dIsQuadrangle(c.q.data()), c.want) << c.q[1].x << "," << c.q[1].y;
}
