/*
 * Checks the routines that copy a rectangle of one image into another, plain or zoomed with three
 * kinds of sampling, and the blend between two colors. The copies first clip the rectangle against
 * both images, then fill what is left row by row and report progress to the source's monitor.
 * Small images built by the helpers make each expected pixel easy to work out by hand. The three
 * zooms share one function type, so rules common to them are tested in one loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "core/pixels/block_copy.h"
#include "core/pixels/linterp_color.h"
#include "support/progress_recorder.h"

namespace {

using DirectPtr = dDirectImagePtr;

// pixels holds the rows one after another from the top and must have at least w * h entries.
DirectPtr image_of(int w, int h, const std::vector<uint32_t>& pixels) {
    DirectPtr image(dCreateDirectImage());
    image->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = pixels[size_t(y * w + x)];
    return image;
}

DirectPtr filled(int w, int h, uint32_t pixel) {
    return image_of(w, h, std::vector<uint32_t>(size_t(w * h), pixel));
}

DirectPtr random_image(int w, int h, unsigned seed) {
    // The seed fixes the sequence, so a failure repeats with the same pixels on the next run.
    std::mt19937 gen(seed);
    std::vector<uint32_t> pixels(size_t(w * h));
    for (auto& p : pixels)
        p = gen();
    return image_of(w, h, pixels);
}

std::vector<uint32_t> row_of(const dDirectImage* image, int y) {
    return std::vector<uint32_t>(image->pixels(y), image->pixels(y) + image->width());
}

// The rows of a decide how many are compared, so b must have at least that many; differing widths
// make the rows unequal.
bool same_pixels(const dDirectImage* a, const dDirectImage* b) {
    for (int y = 0; y < a->height(); ++y)
        if (row_of(a, y) != row_of(b, y)) return false;
    return true;
}

using ZoomFn = int (*)(dDirectImage*, const dRectangle&, const dDirectImage*, const dPoint&, float,
                       float);
// Fixes the last two filter parameters at 0 and 0.5, which gives the Catmull-Rom curve, so the
// bicubic copy fits ZoomFn.
int bicubic_catmull_rom(dDirectImage* dst, const dRectangle& r, const dDirectImage* src,
                        const dPoint& o, float zx, float zy) {
    return quor_bitblt::zoom_copy_bicubic(dst, r, src, o, zx, zy, 0.0f, 0.5f);
}
// The order matters: tests pick entries 1 and 2 as the two copies that interpolate.
const ZoomFn kZooms[] = {quor_bitblt::zoom_copy_nearest, quor_bitblt::zoom_copy_bilinear,
                         bicubic_catmull_rom};

} // namespace

TEST(BlockCopy, ClipRect) {
    dRectangle r(0, 0, 5, 5);
    dPoint o(-2, 0);
    // Both r and o are changed in place. The origin lies 2 columns left of the source, so x moves
    // from 0 to 2, the width drops from 5 to 3 and the origin becomes 0.
    ASSERT_EQ(quor_bitblt::clip_rect(dSize(10, 10), r, dSize(10, 10), o), 1);
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.w, 3);
    EXPECT_EQ(o.x, 0);

    // The destination side: a negative x moves the origin; the width is cut at both ends.
    r.set_value(-3, 8, 20, 5);
    o.set_value(0, 0);
    // Cutting 3 columns on the left leaves 17, and the destination's right edge cuts them to 10.
    // Of 5 rows starting at y = 8 only 2 fit.
    ASSERT_EQ(quor_bitblt::clip_rect(dSize(10, 10), r, dSize(30, 30), o), 1);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.w, 10);
    EXPECT_EQ(o.x, 3);
    EXPECT_EQ(r.h, 2);

    r.set_value(12, 0, 5, 5);
    EXPECT_EQ(quor_bitblt::clip_rect(dSize(10, 10), r, dSize(10, 10), o), 0);

    // Zoomed: 4 source columns at zoom 2 fill at most 8 destination columns.
    r.set_value(0, 0, 20, 2);
    o.set_value(0, 0);
    ASSERT_EQ(quor_bitblt::clip_rect(dSize(30, 30), r, dSize(4, 4), o, 2.0f, 1.0f), 1);
    EXPECT_EQ(r.w, 8);
    EXPECT_EQ(quor_bitblt::clip_rect(dSize(30, 30), r, dSize(4, 4), o, 0.0f, 1.0f), 0);
}

TEST(BlockCopy, PlainCopyAndUnitZoomAgree) {
    auto src = random_image(9, 7, 1);
    auto want = filled(12, 8, 0x01020304);
    const dRectangle rect(2, 1, 9, 7);
    const dPoint origin(1, 2);
    ASSERT_EQ(quor_bitblt::copy(want.get(), rect, src.get(), origin), 0);
    // From origin (1, 2) the 9 x 7 source has 8 columns and 5 rows left, so they fill destination
    // columns 2 to 9 and rows 1 to 5.
    EXPECT_EQ(want->pixels(1)[2], src->pixels(2)[1]);
    EXPECT_EQ(want->pixels(5)[9], src->pixels(6)[8]);
    EXPECT_EQ(want->pixels(6)[2], 0x01020304u); // below the 5 source rows left
    // At zoom 1 each sample falls exactly on a source pixel, so every filter must return that
    // pixel unchanged and clip just as the plain copy does.
    for (ZoomFn zoom : kZooms) {
        auto dst = filled(12, 8, 0x01020304);
        ASSERT_EQ(zoom(dst.get(), rect, src.get(), origin, 1.0f, 1.0f), 0);
        EXPECT_TRUE(same_pixels(dst.get(), want.get()));
    }
}

TEST(BlockCopy, NearestRepeatsPixels) {
    auto src = random_image(4, 3, 2);
    auto dst = filled(8, 6, 0);
    ASSERT_EQ(quor_bitblt::zoom_copy_nearest(dst.get(), dRectangle(0, 0, 8, 6), src.get(),
                                             dPoint(0, 0), 2.0f, 2.0f),
              0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(dst->pixels(y)[x], src->pixels(y / 2)[x / 2]);
}

TEST(BlockCopy, InterpolationValues) {
    // Magnifying [0, 255] by 4 samples at -0.25, 0.25, 0.75 and 1.25 (taps clamped).
    auto ramp = image_of(2, 1, {0xFF000000, 0xFF0000FF});
    auto dst = filled(4, 1, 0);
    ASSERT_EQ(quor_bitblt::zoom_copy_bilinear(dst.get(), dRectangle(0, 0, 4, 1), ramp.get(),
                                              dPoint(0, 0), 2.0f, 2.0f),
              0);
    // 0.25 * 255 = 63.75 rounds to 0x40 and 0.75 * 255 = 191.25 to 0xBF; the outer samples are
    // held at the end pixels. Alpha is 0xFF in both pixels and stays so.
    EXPECT_EQ(row_of(dst.get(), 0),
              (std::vector<uint32_t>{0xFF000000, 0xFF000040, 0xFF0000BF, 0xFF0000FF}));

    // Catmull-Rom (and bilinear) reproduce a constant image exactly when magnifying.
    auto flat = filled(5, 4, 0x80402010);
    for (ZoomFn zoom : kZooms) {
        auto big = filled(10, 8, 0);
        ASSERT_EQ(zoom(big.get(), dRectangle(0, 0, 10, 8), flat.get(), dPoint(0, 0), 2.0f, 2.0f),
                  0);
        EXPECT_TRUE(same_pixels(big.get(), filled(10, 8, 0x80402010).get()));
    }

    // Shrinking by 2 averages each 2 x 2 block, in both interpolating copies.
    auto block = image_of(2, 2, {0, 0, 0xFFFFFFFF, 0xFFFFFFFF});
    for (ZoomFn zoom : {kZooms[1], kZooms[2]}) {
        auto one = filled(1, 1, 0);
        ASSERT_EQ(zoom(one.get(), dRectangle(0, 0, 1, 1), block.get(), dPoint(0, 0), 0.5f, 0.5f),
                  0);
        // Each channel averages two 0s and two 255s: 127.5 rounds up to 0x80.
        EXPECT_EQ(one->pixels(0)[0], 0x80808080u);
    }
    // A shrink on one axis only takes the area path there and bilinear taps on the other.
    auto wide = image_of(4, 1, {0, 0xFF, 0xFF, 0xFF});
    auto half = filled(2, 2, 0);
    ASSERT_EQ(quor_bitblt::zoom_copy_bilinear(half.get(), dRectangle(0, 0, 2, 2), wide.get(),
                                              dPoint(0, 0), 0.5f, 2.0f),
              0);
    // Across, the pairs average to 127.5, rounded to 0x80, and to 0xFF. Down, the second row
    // samples at 0.25, and both taps fall on the only source row.
    EXPECT_EQ(row_of(half.get(), 1), (std::vector<uint32_t>{0x80, 0xFF}));
}

TEST(BlockCopy, ShrinkingNeverReadsPastTheSource) {
    // Footprints that run off the last column are held inside it, whatever the factor.
    auto src = random_image(7, 5, 3);
    // At zoom 0.3 a destination column covers 3.33 source columns, so a third one would span 6.67
    // to 10 where the source ends at 7. At 0.01 a single column would cover 100.
    for (float zoom : {0.3f, 0.137f, 0.01f}) {
        auto dst = filled(16, 16, 0);
        EXPECT_EQ(quor_bitblt::zoom_copy_bilinear(dst.get(), dRectangle(0, 0, 16, 16), src.get(),
                                                  dPoint(0, 0), zoom, zoom),
                  0);
        EXPECT_EQ(quor_bitblt::zoom_copy_bicubic(dst.get(), dRectangle(0, 0, 16, 16), src.get(),
                                                 dPoint(1, 1), zoom, 3.0f, 1 / 3.0f, 1 / 3.0f),
                  0);
    }
}

TEST(BlockCopy, ErrorsAndProgress) {
    auto src = filled(4, 4, 1), dst = filled(4, 4, 0);
    dDirectImage empty;
    // The checks have an order that callers can see: a null destination gives -1110 even with a
    // bad zoom, a bad zoom gives -1100 even with an empty source, and only then does the empty
    // source give -1110. A rectangle wholly outside the destination is no error and returns 0.
    for (ZoomFn zoom : kZooms) {
        EXPECT_EQ(zoom(dst.get(), dRectangle(0, 0, 4, 4), &empty, dPoint(0, 0), 0.0f, 1.0f), -1100);
        EXPECT_EQ(zoom(dst.get(), dRectangle(0, 0, 4, 4), src.get(), dPoint(0, 0), 1.0f, -2.0f),
                  -1100);
        EXPECT_EQ(zoom(nullptr, dRectangle(0, 0, 4, 4), src.get(), dPoint(0, 0), 0.0f, 1.0f),
                  -1110);
        EXPECT_EQ(zoom(dst.get(), dRectangle(0, 0, 4, 4), &empty, dPoint(0, 0), 2.0f, 1.0f), -1110);
        EXPECT_EQ(zoom(dst.get(), dRectangle(9, 0, 4, 4), src.get(), dPoint(0, 0), 2.0f, 1.0f), 0);
    }
    EXPECT_EQ(quor_bitblt::copy(dst.get(), dRectangle(0, 0, 4, 4), nullptr, dPoint(0, 0)), -1110);

    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    // The monitor belongs to the source image, so both this copy and the zoom further down report
    // through it.
    src->set_monitor_arg(&arg);
    ASSERT_EQ(quor_bitblt::copy(dst.get(), dRectangle(0, 1, 4, 4), src.get(), dPoint(0, 0)), 0);
    // Starting at row 1, only 3 of the 4 rows fit. They give the steps 1 to 3 after the 0 at the
    // start, and the finish reports the total 4.
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rec.calls[0].id, 14005);
    EXPECT_EQ(rec.calls[0].total, 4);
    rec.calls.clear();
    // The recorder now asks to stop, and the copy passes this on only as its return value.
    rec.cancel_at = 1;
    EXPECT_EQ(quor_bitblt::zoom_copy_bilinear(dst.get(), dRectangle(0, 0, 4, 4), src.get(),
                                              dPoint(0, 0), 0.5f, 0.5f),
              -3000);
    EXPECT_EQ(src->error(), 0); // the block copies keep no status
}

TEST(LinterpARGBColor, EndsStepsAndExtrapolation) {
    const ARGB c1(10, 0, 20, 30), c2(250, 255, 120, 0);
    // The last two arguments are the step and the number of steps; 0 steps must give the first
    // color instead of dividing by zero.
    EXPECT_EQ(dLinterpARGBColor(c1, c2, 3, 0).get_xxxx(), c1.get_xxxx());
    EXPECT_EQ(dLinterpARGBColor(c1, c2, 0, 5).get_xxxx(), c1.get_xxxx());
    EXPECT_EQ(dLinterpARGBColor(c1, c2, 7, 7).get_xxxx(), c2.get_xxxx());
    // One third of the way: r is 255 / 3 = 85, a is 10 + 240 / 3 = 90, and g is 20 + 100 / 3 =
    // 53.33, which gives 53.
    const ARGB third = dLinterpARGBColor(c1, c2, 1, 3);
    EXPECT_EQ(third.r, 85);
    EXPECT_EQ(third.a, 90);
    EXPECT_EQ(third.g, 53);
    // Outside 0 .. n the value extrapolates and keeps its low 8 bits.
    EXPECT_EQ(dLinterpARGBColor(ARGB(0, 0, 0, 0), ARGB(0, 200, 0, 0), 2, 1).r, uint8_t(400));
}
