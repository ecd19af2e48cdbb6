/*
 * Checks two overlays that fade a colour into a picture: a frame that is strongest at the border,
 * and a half that is strongest in the corner or row farthest above a given line. Small grey
 * pictures pin the ends of each fade exactly and its middle by comparison. A tall translucent
 * picture is then held to recorded digests, so a change to the blending that alters its bytes
 * shows up.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "effects/frame_overlay.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

const ARGB kRed(0xFF, 0xFF, 0, 0);

// Opaque middle grey: under a red overlay its red channel can only rise and its blue only fall,
// which is what the fade checks read.
DirectPtr grey(int w, int h) {
    return make_direct(w, h, [](int, int) { return 0xFF808080u; });
}

} // namespace

TEST(FrameImage, FadesInTowardsTheBorder) {
    auto src = grey(10, 10);
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    // A frame of 4 on each side of 10 pixels leaves columns and rows 4 and 5 untouched, the 2 x 2
    // centre checked below.
    DirectPtr out(dFrameImage(src.get(), 4, 4, kRed, 255));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixels(0)[0], 0xFFFF0000u);
    EXPECT_GT((out->pixels(9)[5] >> 16) & 0xFF, 0xE0u);
    EXPECT_EQ(out->pixels(4)[4], 0xFF808080u);
    EXPECT_EQ(out->pixels(5)[5], 0xFF808080u);
    // Between, red rises and the grey falls.
    const uint32_t mid = out->pixels(5)[2];
    EXPECT_GT((mid >> 16) & 0xFF, 0x80u);
    EXPECT_LT(mid & 0xFF, 0x80u);

    ASSERT_FALSE(rec.calls.empty());
    for (const auto& call : rec.calls) {
        EXPECT_EQ(call.id, dFrameProgressId);
        // The total does not follow the picture's size: the 701 rows of the tall picture end at
        // 512 too.
        EXPECT_EQ(call.total, 512);
    }
    EXPECT_EQ(rec.calls.front().current, 0);
    EXPECT_EQ(rec.calls.back().current, 512);
}

TEST(FrameImage, SizeLimitsAndErrors) {
    auto src = grey(10, 10);
    auto dst = grey(10, 10);
    EXPECT_EQ(dFrameImage(dst.get(), src.get(), 4, 4, kRed, 128), 0);
    // Two borders of 5 would use up all 10 pixels; 4 is the largest that leaves something inside.
    EXPECT_EQ(dFrameImage(dst.get(), src.get(), 5, 4, kRed, 128), -1100);
    EXPECT_EQ(src->error(), -1100);
    EXPECT_EQ(dFrameImage(dst.get(), src.get(), 4, 5, kRed, 128), -1100);
    // A negative width is accepted, unlike one that is too large.
    EXPECT_EQ(dFrameImage(dst.get(), src.get(), -7, 0, kRed, 128), 0);
    EXPECT_EQ(dFrameImage(dst.get(), nullptr, 1, 1, kRed, 128), -1110);
    EXPECT_EQ(dFrameImage(nullptr, src.get(), 1, 1, kRed, 128), -1110);
    EXPECT_EQ(src->error(), -1110);
    auto small = grey(9, 10);
    EXPECT_EQ(dFrameImage(small.get(), src.get(), 1, 1, kRed, 128), -1110);

    ProgressRecorder rec;
    rec.cancel_at = 2;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    EXPECT_EQ(dFrameImage(src.get(), 1, 1, kRed, 128), nullptr);
    EXPECT_EQ(src->error(), -3000);
}

TEST(HalfNDImage, HorizontalLineFadesDownToItsRow) {
    auto src = grey(10, 10);
    DirectPtr out(dHalfNDImage(src.get(), {0, 5}, {9, 5}, kRed, 255));
    ASSERT_TRUE(out);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(out->pixels(0)[x], 0xFFFF0000u) << x;
        for (int y = 5; y < 10; ++y)
            EXPECT_EQ(out->pixels(y)[x], 0xFF808080u) << x << "," << y;
    }
    for (int y = 1; y < 5; ++y) {
        // Blue is 0 in the overlay and 0x80 in the grey, so blue rising from row to row means the
        // colour is fading. The last step compares row 4 with the untouched row 5.
        EXPECT_LT(out->pixels(y)[3] & 0xFF, out->pixels(y + 1)[3] & 0xFF) << y;
        // Along a level line the strength depends on the row alone.
        EXPECT_EQ(out->pixels(y)[3], out->pixels(y)[7]) << y;
    }

    // A line through the top row leaves nothing to fade over.
    DirectPtr copied(dHalfNDImage(src.get(), {2, 0}, {9, 0}, kRed, 255));
    EXPECT_EQ(pixels_of(*copied), pixels_of(*src));
}

TEST(HalfNDImage, SlantedLineStartsAtTheCornerAboveIt) {
    // A line rising to the right: full colour at the top-left corner, none below the line.
    auto src = grey(10, 10);
    // The line passes 8 rows below the top-left corner but only 2 below the top-right one, so the
    // fade is at full strength on the left.
    DirectPtr out(dHalfNDImage(src.get(), {0, 8}, {9, 2}, kRed, 255));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixels(0)[0], 0xFFFF0000u);
    EXPECT_EQ(out->pixels(9)[9], 0xFF808080u);
    // Falling to the right: the top-right corner.
    DirectPtr mirrored(dHalfNDImage(src.get(), {0, 2}, {9, 8}, kRed, 255));
    EXPECT_EQ(mirrored->pixels(0)[9], 0xFFFF0000u);
    EXPECT_EQ(mirrored->pixels(9)[0], 0xFF808080u);
}

TEST(HalfNDImage, Errors) {
    auto src = grey(6, 6);
    auto dst = grey(6, 6);
    // A vertical line has no side above it and is refused as a bad argument, not as a bad image.
    EXPECT_EQ(dHalfNDImage(dst.get(), src.get(), {3, 1}, {3, 5}, kRed, 255), -1100);
    EXPECT_EQ(src->error(), -1100);
    EXPECT_EQ(dHalfNDImage(nullptr, src.get(), {0, 1}, {3, 5}, kRed, 255), -1110);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dHalfNDImage(empty.get(), {0, 1}, {3, 5}, kRed, 255), nullptr);
    EXPECT_EQ(empty->error(), -1110);
}

namespace {

// Folds the pixels in reading order, so moved pixels change the result as well as altered ones.
// Overflow wraps, as unsigned arithmetic defines. The recorded values hold only for these
// constants and this order.
uint64_t digest(const dDirectImage& image) {
    uint64_t hash = 1469598103934665603ULL;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            hash = (hash ^ image.pixels(y)[x]) * 1099511628211ULL;
    return hash;
}

} // namespace

// A picture taller than the rows the overlay is drawn in at a time, with a translucent
// colour over a translucent pattern at part opacity: the recorded bytes of the overlay
// drawn whole, and progress that only rises to its end.
TEST(HalfNDImage, TallPicturesKeepTheRecordedBytes) {
    // All four channels vary: the pixel at (1, 0) is 0x0725051D. Alpha is made unsigned before the
    // shift, since values above 127 would not fit a signed int.
    auto src = make_direct(97, 701, [](int x, int y) {
        return uint32_t((x * 7 + y * 3) % 256) << 24 | (uint32_t(x * 37 + y * 11) & 0xFFu) << 16 |
               (uint32_t(x * 5 + y * 53) & 0xFFu) << 8 | (uint32_t((x ^ y) * 29) & 0xFFu);
    });
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
    const ARGB colour(0xC0, 0x20, 0x90, 0xF0);
    // A level line, one rising to the right and one falling to the right.
    const struct {
        dPoint p1, p2;
        uint64_t digest;
    } cases[] = {
        {{0, 600}, {96, 600}, 11811877625006926307ULL},
        {{0, 650}, {96, 120}, 4844793363170763234ULL},
        {{0, 30}, {96, 690}, 14491982256320768740ULL},
    };
    for (const auto& c : cases) {
        // The recorder is shared by all cases; calls left from the previous one would end at 512
        // and break the rising order.
        rec.calls.clear();
        DirectPtr out(dHalfNDImage(src.get(), c.p1, c.p2, colour, 200));
        ASSERT_TRUE(out);
        EXPECT_EQ(digest(*out), c.digest) << c.p1.y << " " << c.p2.y;
        ASSERT_FALSE(rec.calls.empty());
        EXPECT_EQ(rec.calls.front().current, 0);
        EXPECT_EQ(rec.calls.back().current, 512);
        for (size_t i = 1; i < rec.calls.size(); ++i)
            EXPECT_LE(rec.calls[i - 1].current, rec.calls[i].current);
    }
    DirectPtr border(dFrameImage(src.get(), 20, 150, colour, 180));
    ASSERT_TRUE(border);
    EXPECT_EQ(digest(*border), 13205221639158778064ULL);
}
