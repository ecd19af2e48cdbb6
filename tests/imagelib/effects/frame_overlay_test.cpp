#include <gtest/gtest.h>

#include <cstdint>

#include "effects/frame_overlay.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"

namespace {

const ARGB kRed(0xFF, 0xFF, 0, 0);

DirectPtr grey(int w, int h) {
    return make_direct(w, h, [](int, int) { return 0xFF808080u; });
}

} // namespace

TEST(FrameImage, FadesInTowardsTheBorder) {
    auto src = grey(10, 10);
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    src->set_monitor_arg(&arg);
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
        EXPECT_EQ(call.total, 512);
    }
    EXPECT_EQ(rec.calls.front().current, 0);
    EXPECT_EQ(rec.calls.back().current, 512);
}

TEST(FrameImage, SizeLimitsAndErrors) {
    auto src = grey(10, 10);
    auto dst = grey(10, 10);
    EXPECT_EQ(dFrameImage(dst.get(), src.get(), 4, 4, kRed, 128), 0);
    EXPECT_EQ(dFrameImage(dst.get(), src.get(), 5, 4, kRed, 128), -1100);
    EXPECT_EQ(src->error(), -1100);
    EXPECT_EQ(dFrameImage(dst.get(), src.get(), 4, 5, kRed, 128), -1100);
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
        EXPECT_LT(out->pixels(y)[3] & 0xFF, out->pixels(y + 1)[3] & 0xFF) << y;
        EXPECT_EQ(out->pixels(y)[3], out->pixels(y)[7]) << y;
    }

    // A line through the top row leaves nothing to fade over.
    DirectPtr copied(dHalfNDImage(src.get(), {2, 0}, {9, 0}, kRed, 255));
    EXPECT_EQ(pixels_of(*copied), pixels_of(*src));
}

TEST(HalfNDImage, SlantedLineStartsAtTheCornerAboveIt) {
    // A line rising to the right: full colour at the top-left corner, none below the line.
    auto src = grey(10, 10);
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
    EXPECT_EQ(dHalfNDImage(dst.get(), src.get(), {3, 1}, {3, 5}, kRed, 255), -1100);
    EXPECT_EQ(src->error(), -1100);
    EXPECT_EQ(dHalfNDImage(nullptr, src.get(), {0, 1}, {3, 5}, kRed, 255), -1110);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dHalfNDImage(empty.get(), {0, 1}, {3, 5}, kRed, 255), nullptr);
    EXPECT_EQ(empty->error(), -1110);
}
