/*
 * Checks dPolarizeImage in both directions, mostly with images whose pixels encode their own
 * coordinates, so that an output value tells which source pixel was read. Some positions are
 * worked out by hand, and a smooth gradient goes through both directions in turn. The remaining
 * tests cover error codes, cancelling and thread counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/polarize_effect.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

// Pixel values that name their own position.
uint32_t at(int x, int y) {
    // at(2, 4) is 0xFF000402; x must stay below 256 or it would run into the bits of y.
    return 0xFF000000u | uint32_t(y << 8 | x);
}

} // namespace

TEST(PolarizeImage, RingsTakeTheirColumnFromTheAngleAndTheirRowFromTheRadius) {
    auto src = make_direct(5, 5, at);
    DirectPtr out(dPolarizeImage(src.get(), dPolarizeToPolar));
    ASSERT_TRUE(out);
    struct Case {
        int x, y;
        uint32_t want;
    };
    // Centre: angle 90, radius 0. Straight up: angle 0; left 90, down just short of 180 (the
    // 1e-8 in the cosine's divisor), right 270; all at radius 1, which is the last row.
    const Case cases[] = {
        {2, 2, at(1, 0)}, {2, 0, at(0, 4)}, {0, 2, at(1, 4)}, {2, 4, at(2, 4)}, {4, 2, at(4, 4)}};
    // The columns fit trunc(angle / 360 x 5 + 0.5): 90 degrees gives 1.75, column 1, and 270 gives
    // 4.25, column 4. Exactly 180 would give column 3, so being just short of it matters.
    for (const auto& c : cases)
        EXPECT_EQ(out->pixels(c.y)[c.x], c.want) << c.x << "," << c.y;

    auto wide = make_direct(41, 9, at);
    DirectPtr centre(dPolarizeImage(wide.get(), dPolarizeToPolar));
    EXPECT_EQ(centre->pixels(4)[20], at(10, 0)); // trunc(41 / 4 + 0.5)
}

TEST(PolarizeImage, UnwrappingStartsEveryColumnAtTheCentre) {
    auto src = make_direct(9, 7, at);
    DirectPtr out(dPolarizeImage(src.get(), dPolarizeToRectangular));
    ASSERT_TRUE(out);
    // Row 0 is radius 0, where the angle makes no difference.
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(out->pixels(0)[x], at(4, 3)) << x;
    // Angle 0 runs straight up from the centre.
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(out->pixels(y)[0] & 0xFF, 4u) << y;
}

TEST(PolarizeImage, WrappingThenUnwrappingComesBackNearTheStart) {
    // A smooth picture survives the nearest-pixel round trip away from the centre.
    auto src = make_direct(61, 61, [](int x, int y) { return 0xFF000000u | uint32_t(x + y); });
    DirectPtr polar(dPolarizeImage(src.get(), dPolarizeToPolar));
    DirectPtr back(dPolarizeImage(polar.get(), dPolarizeToRectangular));
    // The low byte holds the whole value, since x + y peaks at 120. Of the 3050 pixels compared,
    // more than 2745 must be within 4 levels.
    int close = 0;
    for (int y = 5; y < 55; ++y)
        for (int x = 0; x < 61; ++x)
            close += std::abs(int(back->pixels(y)[x] & 0xFF) - int(src->pixels(y)[x] & 0xFF)) <= 4;
    EXPECT_GT(close, 50 * 61 * 9 / 10);
}

TEST(PolarizeImage, CodesOfMissingSmallAndMismatchedImagesAndCancel) {
    // One thread: the rows after the cancelled one stay as they were.
    ThreadCountScope one_thread(1);
    auto src = noise_direct(5, 4);
    auto other = noise_direct(4, 5);
    EXPECT_EQ(dPolarizeImage(other.get(), nullptr, 0), -1200);
    EXPECT_EQ(dPolarizeImage(nullptr, src.get(), 0), -1200);
    EXPECT_EQ(src->error(), -1200);
    EXPECT_EQ(dPolarizeImage(other.get(), src.get(), 0), -1120);
    // Each of these sizes has at least one side below 3, which is enough to be refused.
    for (auto [w, h] : {std::pair{2, 2}, {1, 9}, {9, 1}, {9, 2}}) {
        auto small = noise_direct(w, h);
        EXPECT_EQ(dPolarizeImage(small.get(), 0), nullptr);
        EXPECT_EQ(small->error(), -1120) << w << "x" << h;
    }
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dPolarizeImage(empty.get(), 1), nullptr);
    EXPECT_EQ(empty->error(), -1120);

    ProgressRecorder progress;
    progress.cancel_at = 1;
    auto arg = progress.arg();
    src->set_monitor_arg(&arg);
    // Starting from zeros makes a row that was not written recognisable after the cancel.
    auto dst = make_direct(5, 4, [](int, int) { return 0u; });
    EXPECT_EQ(dPolarizeImage(dst.get(), src.get(), 1), -3000);
    EXPECT_EQ(src->error(), -3000);
    EXPECT_EQ(progress.calls[0].id, dPolarizeProgressId);
    EXPECT_EQ(progress.calls[0].total, 5);
    EXPECT_EQ(dst->pixels(1)[0], 0u);
}

TEST(PolarizeImage, ThreadCountsGiveTheSameBytes) {
    const auto src = noise_direct(43, 31, 6);
    // Both directions go into one byte list, so a difference in either one fails the comparison.
    expect_same_for_thread_counts([&] {
        DirectPtr polar(dPolarizeImage(src.get(), dPolarizeToPolar));
        DirectPtr back(dPolarizeImage(src.get(), dPolarizeToRectangular));
        auto bytes = pixels_of(*polar);
        const auto more = pixels_of(*back);
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    });
}
