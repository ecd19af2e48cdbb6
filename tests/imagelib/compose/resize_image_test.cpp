/*
 * Checks image resizing against a slow reference worked out in double precision. For each
 * destination row and column, ref_taps lists the source positions and weights, resize_reference
 * adds up the weighted pixels without rounding, and expect_matches rounds those sums and compares
 * them with the resized image. Other tests pin down what a tolerant comparison would miss: exact
 * copies, halves rounded up, clamping, small or empty sizes, status codes, progress with
 * cancelling, and palette images. The creating and the in-place form are tested apart because they
 * choose different filters for the same type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "compose/resize_image.h"
#include "core/model/fixed_colormaps.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

// A plain reference: every destination channel is the direct two-dimensional sum of
// row weight x column weight x pixel over its taps, in double precision.
enum class Ref { nearest, bilinear, keys, keys_plain, mitchell, area };
using Taps = std::vector<std::pair<int, double>>;

// Piecewise cubic in the distance |t|, zero from 2 onwards, so four neighbouring pixels suffice.
// With B = 0 and C = 1, a point halfway between two pixels gives 0.625 to each near one (t = 0.5)
// and -0.125 to each far one (t = 1.5), which add up to 1. The negative weights are what let sums
// leave 0..255.
double kernel(double t, double B, double C) {
    t = std::fabs(t);
    if (t < 1)
        return ((12 - 9 * B - 6 * C) * t * t * t + (-18 + 12 * B + 6 * C) * t * t + (6 - 2 * B)) /
               6;
    if (t < 2)
        return ((-B - 6 * C) * t * t * t + (6 * B + 30 * C) * t * t + (-12 * B - 48 * C) * t +
                (8 * B + 24 * C)) /
               6;
    return 0;
}

// Positions outside the image take the nearest edge pixel, so the edge is repeated outwards.
int clampi(long v, int size) {
    return v < 0 ? 0 : v >= size ? size - 1 : int(v);
}

// Lists the source positions and weights for destination position i along one axis, where size is
// the source length and out the destination length. Pixel centres are matched: going from 4 to 8,
// i = 1 gives u = 1.5 * 0.5 - 0.5 = 0.25, hence x0 = 0, d = 0.25 and bilinear weights 0.75 and
// 0.25. At i = 0, u is -0.25 and both bilinear taps clamp to pixel 0; a position may therefore
// occur twice, and its weights simply add.
Taps ref_taps(Ref kind, int i, int size, int out) {
    const float s = float(size) / float(out);
    const float u = float((i + 0.5) * s - 0.5);
    const long x0 = long(std::floor(u));
    const double d = double(u) - double(x0);
    switch (kind) {
    case Ref::nearest:
        return {{clampi(long(std::trunc(s * (i + 0.5))), size), 1.0}};
    case Ref::bilinear:
        return {{clampi(x0, size), 1 - d}, {clampi(x0 + 1, size), d}};
    case Ref::keys:
    case Ref::keys_plain:
    case Ref::mitchell: {
        const double B = kind == Ref::mitchell ? 1.0 / 3 : 0,
                     C = kind == Ref::mitchell ? 1.0 / 3 : 1;
        const double w0 = kernel(d + 1, B, C), w1 = kernel(d, B, C), w2 = kernel(1 - d, B, C);
        // The four taps lie at distances d + 1, d, 1 - d and 2 - d. Except for keys_plain, the
        // last weight is the remainder to 1 instead of a kernel value, matching how each form of
        // the resize is expected to weigh.
        const double w3 = kind == Ref::keys_plain ? kernel(2 - d, B, C) : 1 - w0 - w1 - w2;
        return {{clampi(x0 - 1, size), w0},
                {clampi(x0, size), w1},
                {clampi(x0 + 1, size), w2},
                {clampi(x0 + 2, size), w3}};
    }
    case Ref::area: {
        // The choice is made per axis: when only one side shrinks, the other is still bilinear,
        // whatever type was asked for.
        if (!(s > 1)) return ref_taps(Ref::bilinear, i, size, out);
        // The destination pixel covers the source span from a to b, and each source pixel weighs
        // by its covered share. From 9 to 4, s is 2.25 and i = 1 covers 2.25 to 4.5: pixel 2 gets
        // 0.75 / 2.25, pixel 3 gets 1 / 2.25 and pixel 4 gets 0.5 / 2.25, together 1.
        const float a = s * float(i), b = a + s;
        long p = long(std::floor(a)), q = long(std::floor(b));
        double wq = (b - q) / s;
        // The last span ends at the image edge, so q can be one past the last pixel. From 4 to 2,
        // i = 1 covers 2 to 4: q = 4 becomes 3, a pixel covered in full, so its weight is 1 / s
        // and not the zero share computed for pixel 4.
        if (q >= size) q = size - 1, wq = 1 / s;
        Taps taps{{int(p), (1 - (a - p)) / s}};
        for (long k = p + 1; k < q; ++k)
            taps.push_back({int(k), 1 / s});
        taps.push_back({int(q), wq});
        return taps;
    }
    }
    return {};
}

struct Reference {
    std::vector<double> sums; // per destination channel, before finishing
    int w, h;
};

// Sums are stored row by row, four per pixel from the lowest byte up, the order in which
// expect_matches reads them. They stay unrounded so that the comparison can tell how close each
// one lies to a rounding edge.
Reference resize_reference(const dDirectImage& src, int w, int h, Ref kind) {
    Reference ref{{}, w, h};
    for (int y = 0; y < h; ++y) {
        const Taps rows = ref_taps(kind, y, src.height(), h);
        for (int x = 0; x < w; ++x) {
            const Taps cols = ref_taps(kind, x, src.width(), w);
            for (int c = 0; c < 32; c += 8) {
                double sum = 0;
                for (auto [r, wr] : rows)
                    for (auto [col, wc] : cols)
                        sum += wr * wc * ((src.pixels(r)[col] >> c) & 0xFF);
                ref.sums.push_back(sum);
            }
        }
    }
    return ref;
}

// Every channel must equal the finished reference sum; only where that sum lies within
// single-precision noise of a rounding edge may the result take the other side.
void expect_matches(const dDirectImage& out, const Reference& ref) {
    // The sizes must agree before any pixel is read, since the loops below run over the
    // reference's size. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(out.width(), ref.w);
    ASSERT_EQ(out.height(), ref.h);
    size_t n = 0;
    for (int y = 0; y < ref.h; ++y)
        for (int x = 0; x < ref.w; ++x)
            for (int c = 0; c < 32; c += 8, ++n) {
                const double sum = ref.sums[n];
                // Rounds half up and clamps: 12.5 gives 13, 260.2 gives 255 and -3.7 gives 0.
                const int want = int(std::clamp(std::trunc(sum + 0.5), 0.0, 255.0));
                const int got = (out.pixels(y)[x] >> c) & 0xFF;
                // Distance of the sum from the nearest point where rounding switches. A sum of
                // 12.4998 is 0.0002 away, so both 12 and 13 pass; at 12.4 only 12 does.
                const double edge = std::fabs(sum + 0.5 - std::round(sum + 0.5));
                if (edge > 1e-3)
                    ASSERT_EQ(got, want) << x << "," << y << " channel " << c / 8;
                else
                    ASSERT_NEAR(got, want, 1) << x << "," << y << " channel " << c / 8;
            }
}

} // namespace

TEST(ResizeImage, CreatingFormAgainstThePlainReference) {
    const auto src = noise_direct(13, 9, 7);
    struct Case {
        int w, h, type;
        Ref kind;
    };
    // In the creating form, a filtered type turns to area averaging as soon as either side
    // shrinks, as 5 x 31 and 30 x 2 show from a 13 x 9 source. Nearest stays nearest, and the
    // unknown type 9 counts as nearest.
    const Case cases[] = {
        {29, 20, dInterBilinear, Ref::bilinear},
        {29, 20, dInterCubic, Ref::keys},
        {29, 20, dInterMitchell, Ref::mitchell},
        {29, 20, dInterNearest, Ref::nearest},
        {29, 20, 9, Ref::nearest},
        {5, 4, dInterCubic, Ref::area},
        {4, 3, dInterBilinear, Ref::area},
        {6, 9, dInterMitchell, Ref::area},
        {5, 31, dInterBilinear, Ref::area},
        {30, 2, dInterCubic, Ref::area},
        {5, 4, dInterNearest, Ref::nearest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " type " << c.type);
        DirectPtr out(dResizeImage(src.get(), c.w, c.h, dInterType(c.type)));
        ASSERT_TRUE(out);
        expect_matches(*out, resize_reference(*src, c.w, c.h, c.kind));
    }
}

TEST(ResizeImage, FarShrinkAgainstThePlainReference) {
    // Twenty source rows and more per destination row: summed row by row as they come.
    const auto tall = noise_direct(9, 45, 5);
    // The row ratios are 22.5 and 45. The last size keeps the width, so each column there has its
    // own pixel at full weight.
    for (auto [w, h] : {std::pair{3, 2}, {2, 1}, {9, 2}}) {
        DirectPtr out(dResizeImage(tall.get(), w, h, dInterCubic));
        ASSERT_TRUE(out);
        expect_matches(*out, resize_reference(*tall, w, h, Ref::area));
    }
}

TEST(ResizeImage, InPlaceFormAgainstThePlainReference) {
    const auto src = noise_direct(11, 8, 3);
    struct Case {
        int w, h, type;
        Ref kind;
    };
    // The in-place form does not average when shrinking: bilinear and cubic keep their two and
    // four taps per axis, and Mitchell is answered as nearest.
    const Case cases[] = {
        {25, 17, dInterBilinear, Ref::bilinear}, {25, 17, dInterCubic, Ref::keys_plain},
        {4, 3, dInterBilinear, Ref::bilinear},   {4, 3, dInterCubic, Ref::keys_plain},
        {4, 3, dInterMitchell, Ref::nearest},    {25, 17, dInterNearest, Ref::nearest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " type " << c.type);
        auto dst = make_direct(c.w, c.h, [](int, int) { return 0; });
        ASSERT_EQ(dResizeImage(dst.get(), src.get(), c.w, c.h, dInterType(c.type)), 0);
        expect_matches(*dst, resize_reference(*src, c.w, c.h, c.kind));
    }
}

// Filtering would not always give this: at equal sizes the Mitchell kernel puts 8/9 on the pixel
// itself and 1/18 on each neighbour along an axis.
TEST(ResizeImage, SameSizeIsAnExactCopyForEveryType) {
    const auto src = noise_direct(9, 6);
    for (int type = 0; type <= 3; ++type) {
        DirectPtr out(dResizeImage(src.get(), 9, 6, dInterType(type)));
        EXPECT_EQ(pixels_of(*out), pixels_of(*src)) << type;
    }
}

TEST(ResizeImage, WeightsInSixteenthsGiveTheExactSumsRoundedHalfUp) {
    // Enlargements by 2, 4 and 8 and halvings weigh in sixteenths: every sum is exact, halves
    // included, so each channel is the exact sum rounded half up, with no leeway.
    const auto src = noise_direct(22, 12, 9);
    struct Case {
        int w, h;
        bool in_place;
        Ref kind;
    };
    // Bilinear fractions are odd quarters when enlarging by 2, odd eighths by 4 and odd sixteenths
    // by 8, while halving weighs by 1/2.
    const Case cases[] = {
        {44, 24, false, Ref::bilinear},  {88, 48, true, Ref::bilinear},
        {176, 96, false, Ref::bilinear}, {44, 12, true, Ref::bilinear},
        {22, 48, false, Ref::bilinear},  {11, 6, false, Ref::area},
        {44, 6, false, Ref::area},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.in_place ? " in place" : ""));
        DirectPtr out = make_direct(c.w, c.h, [](int, int) { return 0; });
        if (c.in_place)
            ASSERT_EQ(dResizeImage(out.get(), src.get(), c.w, c.h, dInterBilinear), 0);
        else
            out.reset(dResizeImage(src.get(), c.w, c.h, dInterBilinear));
        ASSERT_TRUE(out);
        // These weights are non-negative and add up to 1, so the sums stay within 0..255 and need
        // no clamping below.
        const Reference ref = resize_reference(*src, c.w, c.h, c.kind);
        size_t n = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int shift = 0; shift < 32; shift += 8, ++n)
                    ASSERT_EQ(int(out->pixels(y)[x] >> shift & 0xFF),
                              int(std::floor(ref.sums[n] + 0.5)))
                        << x << "," << y << " channel " << shift / 8;
    }
}

TEST(ResizeImage, HalvingAveragesBlocksRoundingHalfUp) {
    // Blocks of 2 x 2 with sums 0+0+0+1, 0+1+1+1, 0+0+1+1 and 10+11+12+14.
    const uint32_t v[4][4] = {{0, 0, 0, 1}, {0, 1, 1, 1}, {0, 0, 10, 11}, {1, 1, 12, 14}};
    const auto src = make_direct(4, 4, [&](int x, int y) { return 0xFF000000u | v[y][x]; });
    DirectPtr out(dResizeImage(src.get(), 2, 2, dInterBilinear));
    // The averages are 0.25, 0.75, 0.5 and 11.75, giving 0, 1, 1 and 12. The 0.5 block tells
    // rounding half up from truncation and from rounding to even.
    EXPECT_EQ(pixels_of(*out),
              (std::vector<uint32_t>{0xFF000000u, 0xFF000001u, 0xFF000001u, 0xFF000000u | 12}));
}

TEST(ResizeImage, CubicOvershootAtASharpEdgeIsClamped) {
    const auto src =
        make_direct(6, 2, [](int x, int) { return x < 3 ? 0xFF000000u : 0xFFFFFFFFu; });
    // At x = 4, u is 1.75 and only the fourth tap is white, with weight -0.140625, so the sum is
    // about -35.9; x = 7 mirrors it at about 290.9. The two checks below make sure the case really
    // leaves the range before clamping is tested.
    const Reference ref = resize_reference(*src, 12, 4, Ref::keys);
    EXPECT_LT(*std::min_element(ref.sums.begin(), ref.sums.end()), -0.5);
    EXPECT_GT(*std::max_element(ref.sums.begin(), ref.sums.end()), 255.5);
    DirectPtr out(dResizeImage(src.get(), 12, 4, dInterCubic));
    expect_matches(*out, ref);
}

TEST(ResizeImage, SizesBelowOneCountAsOne) {
    const auto src = noise_direct(5, 4);
    DirectPtr narrow(dResizeImage(src.get(), 0, 4, dInterBilinear));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->width(), 1);
    EXPECT_EQ(narrow->height(), 4);
    auto dst = make_direct(1, 1, [](int, int) { return 0; });
    // Both sizes count as 1, which is why they fit the 1 x 1 destination.
    EXPECT_EQ(dResizeImage(dst.get(), src.get(), -3, 0, dInterNearest), 0);

    // An empty source leaves the new image as it was made.
    DirectPtr empty(dCreateDirectImage());
    DirectPtr from_empty(dResizeImage(empty.get(), 3, 2, dInterCubic));
    ASSERT_TRUE(from_empty);
    EXPECT_EQ(pixels_of(*from_empty), std::vector<uint32_t>(6, 0));
}

TEST(ResizeImage, CodesAndStatus) {
    const auto src = noise_direct(5, 4);
    auto dst = make_direct(3, 3, [](int, int) { return 0; });
    EXPECT_EQ(dResizeImage(nullptr, 3, 3, dInterBilinear), nullptr);
    // With no source to hold a status, the return value alone carries the code. The casts give the
    // null pointers an image type.
    EXPECT_EQ(
        dResizeImage(dst.get(), static_cast<const dDirectImage*>(nullptr), 3, 3, dInterBilinear),
        -1110);
    EXPECT_EQ(dResizeImage(static_cast<dDirectImage*>(nullptr), src.get(), 3, 3, dInterBilinear),
              -1110);
    EXPECT_EQ(src->error(), -1110);
    // The requested size must equal the destination's own: 3 x 2 is refused for a 3 x 3 image.
    EXPECT_EQ(dResizeImage(dst.get(), src.get(), 3, 2, dInterBilinear), -1100);
    EXPECT_EQ(src->error(), -1100);
    // Success in the in-place form resets the source's status, clearing the -1100 left by the call
    // before.
    EXPECT_EQ(dResizeImage(dst.get(), src.get(), 3, 3, dInterBilinear), 0);
    EXPECT_EQ(src->error(), 0);

    // The creating form writes the source's status only when it fails.
    src->set_error(-1);
    DirectPtr out(dResizeImage(src.get(), 2, 2, dInterCubic));
    EXPECT_EQ(src->error(), -1);
}

TEST(ResizeImage, ProgressReportsRowsAndFinishesAfterACancel) {
    const auto src = noise_direct(6, 6);
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    DirectPtr out(dResizeImage(src.get(), 4, 3, dInterBilinear));
    ASSERT_TRUE(out);
    EXPECT_EQ(rec.calls[0].id, dResizeProgressId);
    // Three rows make a total of 4: reports 0 to 3 go with the rows, and the last one marks the
    // end.
    EXPECT_EQ(rec.calls[0].total, 4);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3, 4}));

    for (int type : {dInterNearest, dInterBilinear}) {
        ProgressRecorder cancel;
        cancel.cancel_at = 2;
        arg = cancel.arg();
        src->set_monitor_arg(&arg);
        // The fill value marks rows that were never written.
        auto dst = make_direct(4, 3, [](int, int) { return 0x01020304u; });
        EXPECT_EQ(dResizeImage(dst.get(), src.get(), 4, 3, dInterType(type)), -3000);
        EXPECT_EQ(src->error(), -3000);
        // Report 3 is skipped after the cancel, but the closing 4 still arrives, so a progress
        // display can finish.
        EXPECT_EQ(cancel.currents(), (std::vector<int>{0, 1, 2, 4}));
        EXPECT_NE(dst->pixels(1)[0], 0x01020304u); // rows already written stay
        EXPECT_EQ(dst->pixels(2)[0], 0x01020304u);
    }
}

TEST(ResizeImage, PaletteImagesKeepColormapAndAlpha) {
    // Each pixel holds its alpha in the high byte and its colormap index in the low one, both
    // different at every position, so a wrong source pixel shows in either half.
    auto src = make_pseudo(4, 2, [](int x, int y) { return (0x40 * y + x) << 8 | (x + 4 * y); });
    src->set_colormap(dGreyscaleColormap());
    PseudoPtr out(dResizeImage(src.get(), 8, 1));
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->colormap());
    EXPECT_EQ(out->colormap()->size(), src->colormap()->size());
    // Row trunc(2 * 0.5) = 1, columns trunc(0.5 * (x + 0.5)).
    EXPECT_EQ(pixels_of(*out), (std::vector<uint16_t>{0x4004, 0x4004, 0x4105, 0x4105, 0x4206,
                                                      0x4206, 0x4307, 0x4307}));
    auto dst = make_pseudo(8, 1, [](int, int) { return 0; });
    // As with direct images, a size other than the destination's is refused.
    EXPECT_EQ(dResizeImage(dst.get(), src.get(), 8, 2), -1100);
    EXPECT_EQ(dResizeImage(dst.get(), src.get(), 8, 1), 0);
    EXPECT_TRUE(dst->colormap());
    EXPECT_EQ(pixels_of(*dst), pixels_of(*out));
}
