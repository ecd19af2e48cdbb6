/*
 * Tests two functions that produce images: one marks the zero crossings of the Laplacian, the
 * other plots a list of points. Both report failure through a return value and through the status
 * of an image. The plotting test also installs record as a progress callback, to follow the steps
 * and to cancel a drawing midway.
 */
#include <gtest/gtest.h>

#include <vector>

#include "edges/draw_points_image.h"
#include "edges/zero_crossing_image.h"
#include "support/image_fixtures.h"

namespace {

int record(const dMonitorCallData* data, void* user) {
    auto* seen = static_cast<std::vector<int>*>(user);
    seen->push_back(data->current);
    // A nonzero result lets the work go on and 0 cancels it.
    return data->total == 100 ? data->current < 1 : 1; // a total of 100 cancels early
}

} // namespace

TEST(ZeroCrossingImage, MarksWhereTheLaplacianTurnsPositive) {
    const auto flat = make_direct(4, 3, [](int, int) { return 0x7F336699u; });
    // This overload returns a new image, which DirectPtr takes over; the one with two images fills
    // an existing image and returns an error code.
    DirectPtr black(dLaplacianZeroCrossingImage(flat.get()));
    ASSERT_NE(black, nullptr);
    for (uint32_t px : pixels_of(*black))
        EXPECT_EQ(px, 0x7F000000u);

    // A bright dot: its own Laplacian is negative beside positive neighbours.
    const auto dot = make_direct(
        5, 5, [](int x, int y) { return x == 2 && y == 2 ? 0xFFFFFFFFu : 0xFF000000u; });
    auto out = make_direct(5, 5, [](int, int) { return 0u; });
    ASSERT_EQ(dLaplacianZeroCrossingImage(out.get(), dot.get()), 0);
    // Just the negative side of a crossing is marked, so the dot gives one white pixel and no ring
    // around it.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(out->pixels(y)[x], x == 2 && y == 2 ? 0xFFFFFFFFu : 0xFF000000u);

    auto small = make_direct(4, 5, [](int, int) { return 0u; });
    EXPECT_EQ(dLaplacianZeroCrossingImage(small.get(), dot.get()), dErrNoImage);
    // The size mismatch is recorded on the source image, not on the target.
    EXPECT_EQ(dot->status()->error(), dErrNoImage);
    EXPECT_EQ(dLaplacianZeroCrossingImage(small.get(), nullptr), dErrNoImage);
    dDirectImage empty;
    EXPECT_EQ(dLaplacianZeroCrossingImage(&empty), nullptr);
    EXPECT_EQ(empty.status()->error(), dErrNoImage);
}

TEST(DrawPointsImage, PlotsThePointsInsideWithProgressByPoint) {
    auto image = make_direct(4, 4, [](int, int) { return 0u; });
    std::vector<int> seen;
    const dMonitorArg monitor(record, &seen);
    image->set_monitor_arg(&monitor);
    const dPoint points[] = {{0, 0}, {9, 1}, {3, 3}, {-1, 2}};
    ASSERT_EQ(dDrawPointsImage(image.get(), points, 4, ARGB(0x80, 1, 2, 3)), 0);
    EXPECT_EQ(image->pixels(0)[0], 0x80010203u);
    EXPECT_EQ(image->pixels(3)[3], 0x80010203u);
    EXPECT_EQ(pixels_of(*image)[1], 0u);
    // Four points give six reports, a start, one for each point and an end; the two points outside
    // the image are counted too.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    std::vector<dPoint> many(99, dPoint(1, 1));
    many[1] = dPoint(2, 2);
    // 99 points make a total of 100, so record cancels at step 1: the first point is already drawn
    // and the second, (2, 2), is not.
    EXPECT_EQ(dDrawPointsImage(image.get(), many.data(), 99, ARGB(9, 9, 9)), dErrCancelled);
    EXPECT_EQ(image->status()->error(), dErrCancelled);
    EXPECT_EQ(image->pixels(1)[1], 0xFF090909u);
    EXPECT_EQ(image->pixels(2)[2], 0u);

    EXPECT_EQ(dDrawPointsImage(nullptr, points, 4, ARGB()), dErrNoImage);
    dDirectImage empty;
    EXPECT_EQ(dDrawPointsImage(&empty, points, 4, ARGB()), dErrNoImage);
    EXPECT_EQ(empty.status()->error(), dErrNoImage);
}
