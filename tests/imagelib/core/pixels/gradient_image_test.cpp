/*
 * Checks the line, circle, square and frame gradients by drawing from black to white, so that a
 * pixel's blue byte equals its position t between 0 and 255. The positions are then compared with
 * worked values for ordinary and degenerate geometry. Further tests draw over a known pixel to see
 * what a mode changes, and follow progress reports, cancelling and the stored error. The shape
 * functions share one signature, which lets a single helper take them as a function pointer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "core/pixels/gradient_image.h"
#include "support/progress_recorder.h"

namespace {

using DirectPtr = dDirectImagePtr;

DirectPtr solid_image(int w, int h, uint32_t pixel) {
    DirectPtr image(dCreateDirectImage());
    image->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        std::fill_n(image->pixels(y), w, pixel);
    return image;
}

using Gradient = int (*)(dDirectImage*, const dPoint&, const ARGB&, const dPoint&, const ARGB&,
                         int);

// The position t of every pixel: a black-to-white gradient writes t into each channel.
std::vector<std::vector<int>> positions(Gradient gradient, int w, int h, dPoint p1, dPoint p2) {
    auto image = solid_image(w, h, 0);
    // Mode 0 writes the interpolated colour itself, which the reading of t below depends on.
    EXPECT_EQ(gradient(image.get(), p1, ARGB(0, 0, 0), p2, ARGB(255, 255, 255), 0), 0);
    std::vector<std::vector<int>> t(size_t(h), std::vector<int>(size_t(w), 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t[size_t(y)][size_t(x)] = int(image->pixels(y)[x] & 0xFF);
    return t;
}

} // namespace

TEST(GradientImage, LineAndCircle) {
    auto line = positions(dCreateColor2GradLine, 8, 4, dPoint(1, 1), dPoint(6, 1));
    // The points are five pixels apart, so t grows by 255 / 5 = 51 per column and is clamped
    // before the first point and after the second. Rows are equal because the line is horizontal.
    for (const auto& row : line)
        EXPECT_EQ(row, (std::vector<int>{0, 0, 51, 102, 153, 204, 255, 255}));

    // The second point sets the radius, 4, and t grows with the squared distance: 255 * 1 / 16 =
    // 15 at one pixel, 255 * 4 / 16 = 63 at two. Beyond the radius it stays 255.
    auto circle = positions(dCreateColor2GradCircle, 9, 5, dPoint(2, 2), dPoint(6, 2));
    EXPECT_EQ(circle[2][2], 0);
    EXPECT_EQ(circle[2][3], 15);
    EXPECT_EQ(circle[2][4], 63);
    EXPECT_EQ(circle[2][6], 255);
    EXPECT_EQ(circle[2][8], 255);
}

TEST(GradientImage, Square) {
    // The rectangle is 7 wide and 5 high with its centre in pixel (5, 4). One step up or down is a
    // larger share of the way to the edge than one step sideways, hence 21 against 8.
    auto t = positions(dCreateColor2GradSquare, 12, 10, dPoint(2, 2), dPoint(9, 7));
    EXPECT_EQ(t[4][5], 0);
    EXPECT_EQ(t[4][4], 8);
    EXPECT_EQ(t[4][6], 8);
    EXPECT_EQ(t[3][5], 21);
    EXPECT_EQ(t[5][5], 21);
    EXPECT_EQ(t[4][2], 167);
    // The right and bottom edges are exclusive: column 9 and row 7 already count as outside.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            if (y < 2 || y >= 7 || x < 2 || x >= 9) {
                EXPECT_EQ(t[size_t(y)][size_t(x)], 255) << x << "," << y;
            }
}

TEST(GradientImage, Frame) {
    auto t = positions(dCreateColor2GradFrame, 12, 10, dPoint(4, 3), dPoint(7, 5));
    // Left of the rectangle t falls over 4 pixels, 255 * 3 / 4 = 191 at column 1. To the right it
    // rises over 5, by 51 a column, and stops at 204 because the full 255 belongs to column 12,
    // just past the image.
    EXPECT_EQ(t[4], (std::vector<int>{255, 191, 127, 63, 0, 0, 0, 0, 51, 102, 153, 204}));
    // The larger of the two directions counts: 3/4 of the way horizontally gives 191, 2/3
    // vertically only 170.
    EXPECT_EQ(t[1][1], 191);
    for (int y = 3; y <= 5; ++y)
        for (int x = 4; x <= 7; ++x)
            EXPECT_EQ(t[size_t(y)][size_t(x)], 0);
}

TEST(GradientImage, DegenerateGeometryGivesSoundValues) {
    // Equal points and a rectangle touching the image's corner divide by zero in the plain
    // formulas: each gives a defined position instead.
    auto line = positions(dCreateColor2GradLine, 4, 2, dPoint(1, 1), dPoint(1, 1));
    EXPECT_EQ(line[0], (std::vector<int>{0, 0, 0, 0}));
    auto circle = positions(dCreateColor2GradCircle, 4, 2, dPoint(1, 1), dPoint(1, 1));
    // With radius 0 the centre alone is 0 and the other pixels count as beyond the circle.
    EXPECT_EQ(circle[1], (std::vector<int>{255, 0, 255, 255}));
    auto flat = positions(dCreateColor2GradSquare, 5, 3, dPoint(0, 1), dPoint(4, 1));
    EXPECT_EQ(flat[1][2], 0);
    EXPECT_EQ(flat[0][2], 255);
    auto corner = positions(dCreateColor2GradFrame, 6, 4, dPoint(0, 0), dPoint(6, 4));
    EXPECT_EQ(corner[0], (std::vector<int>{0, 0, 0, 0, 0, 0}));
    // Points at the ends of the 32-bit range: the products exceed 64 bits, the position not.
    auto wide = positions(dCreateColor2GradLine, 2, 1, dPoint(INT32_MIN, 0), dPoint(INT32_MAX, 0));
    // Both pixels lie about halfway along a span of 2^32 - 1, and 127.5 is truncated to 127.
    EXPECT_EQ(wide[0], (std::vector<int>{127, 127}));
}

TEST(GradientImage, ModesFadeAlphaOrColour) {
    struct Case {
        int mode;
        uint32_t want;
    };
    // t = 255 everywhere beyond a circle of radius 1; the pixel starts at 0x80402010.
    const Case cases[] = {
        {3, 0x00402010}, {4, 0x80402010}, {5, 0x80000000}, {6, 0x80402010}, {0, 0xFF0000FF}};
    for (const Case& c : cases) {
        auto image = solid_image(4, 1, 0x80402010);
        ASSERT_EQ(dCreateColor2GradCircle(image.get(), dPoint(0, 0), ARGB(255, 0, 0), dPoint(1, 0),
                                          ARGB(0, 0, 255), c.mode),
                  0);
        EXPECT_EQ(image->pixels(0)[3], c.want) << "mode " << c.mode;
    }
    auto image = solid_image(3, 1, 0x80402010);
    // The call returns 0 and yet the pixel is unchanged, so a zero return does not prove that
    // something was drawn.
    EXPECT_EQ(dCreateColor2Image(image.get(), dPoint(0, 0), ARGB(), dPoint(2, 0), ARGB(), 4, 0), 0);
    EXPECT_EQ(image->pixels(0)[1], 0x80402010u);
}

TEST(GradientImage, ProgressCancelAndStatus) {
    auto image = solid_image(3, 4, 0);
    image->set_error(-2020);
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    image->set_monitor_arg(&arg);
    ASSERT_EQ(dCreateColor2GradLine(image.get(), dPoint(0, 0), ARGB(), dPoint(2, 0), ARGB(), 0), 0);
    EXPECT_EQ(image->error(), -2020); // the status is not cleared on entry
    EXPECT_EQ(rec.calls.back().id, 13901);
    // The total is one more than the image's 4 rows, and the last report reaches it.
    EXPECT_EQ(rec.calls.back().total, 5);
    EXPECT_EQ(rec.calls.back().current, 5);
    rec.calls.clear();
    rec.cancel_at = 2;
    // A cancelled gradient still returns 0 here; the cancellation shows only in the image's error,
    // which a caller has to read.
    EXPECT_EQ(dCreateColor2Image(image.get(), dPoint(0, 0), ARGB(), dPoint(2, 0), ARGB(), 1, 0), 0);
    EXPECT_EQ(image->error(), -3000);
    EXPECT_EQ(dCreateColor2GradFrame(nullptr, dPoint(0, 0), ARGB(), dPoint(2, 0), ARGB(), 0),
              -1110);
}
