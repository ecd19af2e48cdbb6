/*
 * Draws grids onto small images filled with one known colour and compares the set of changed
 * pixels with the expected points, then checks snapping of single points. Comparing whole sets
 * catches pixels drawn outside the rectangle as well as missing ones.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "composer/canvas/canvas_grid.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"

namespace {

// The alpha of 0x11 keeps the paper distinct from the opaque grid pixels.
constexpr uint32_t kPaper = 0x11223344;

struct Canvas {
    explicit Canvas(int32_t w, int32_t h) : image(dCreateDirectImage()) {
        image->set_dimension(w, h, nullptr);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                image->pixels(y)[x] = kPaper;
    }
    // The image is created in the constructor and released here, so it lives as long as the
    // Canvas.
    ~Canvas() { dDestroyDirectImage(image); }
    std::set<std::pair<int, int>> drawn() const {
        std::set<std::pair<int, int>> points;
        for (int32_t y = 0; y < image->height(); ++y)
            for (int32_t x = 0; x < image->width(); ++x)
                if (image->pixels(y)[x] != kPaper) points.insert({x, y});
        return points;
    }
    dDirectImage* image;
};

TEST(CanvasGrid, DottedLinesDrawThreePixelsOfEveryFive) {
    Canvas canvas(20, 20);
    const RECT all{0, 0, 20, 20};
    DrawGrid(canvas.image, &all, {0x00FF8040, 10, kGridDotted, kGridShow});
    std::set<std::pair<int, int>> expected;
    for (int y : {0, 10})
        for (int x : {0, 1, 2, 5, 6, 7, 10, 11, 12, 15, 16, 17})
            expected.insert({x, y});
    // Rows 0 and 10 are already in the set from the horizontal lines. Down each column y 1, 2, 5,
    // 6 and 7 are drawn, while 3, 4, 8 and 9 stay paper.
    for (int x : {0, 10})
        for (int y = 0; y < 20; ++y)
            if (y % 10 != 0 && y % 5 <= 2) expected.insert({x, y});
    EXPECT_EQ(canvas.drawn(), expected);
    // COLORREF 0x00BBGGRR becomes an opaque 0xAARRGGBB pixel.
    EXPECT_EQ(canvas.image->pixels(0)[0], 0xFF4080FFu);
}

TEST(CanvasGrid, SolidLinesAndCrossingsStayInsideTheRectangle) {
    Canvas solid(12, 12);
    const RECT part{3, 3, 12, 12};
    // Lines count from the image's origin, not from the rectangle's corner: with spacing 5 they
    // lie at 5 and 10, not at 3 and 8. The right and bottom edges are exclusive.
    DrawGrid(solid.image, &part, {0xFF, 5, kGridSolid, 0});
    std::set<std::pair<int, int>> expected;
    for (int y = 3; y < 12; ++y)
        for (int x = 3; x < 12; ++x)
            if (x % 5 == 0 || y % 5 == 0) expected.insert({x, y});
    EXPECT_EQ(solid.drawn(), expected);

    Canvas dots(12, 12);
    const RECT beyond{-4, -4, 40, 40}; // clipped to the image
    // Style 7 is neither dotted nor solid and marks only the crossings.
    DrawGrid(dots.image, &beyond, {0xFF, 5, 7, 0});
    EXPECT_EQ(dots.drawn(),
              (std::set<std::pair<int, int>>{
                  {0, 0}, {5, 0}, {10, 0}, {0, 5}, {5, 5}, {10, 5}, {0, 10}, {5, 10}, {10, 10}}));

    Canvas untouched(4, 4);
    DrawGrid(untouched.image, &beyond, {0xFF, 0, kGridSolid, 0}); // no spacing: nothing
    DrawGrid(untouched.image, nullptr, {0xFF, 5, kGridSolid, 0});
    DrawGrid(nullptr, &beyond, {0xFF, 5, kGridSolid, 0});
    EXPECT_TRUE(untouched.drawn().empty());
}

TEST(CanvasGrid, SnapRoundsHalfTheSpacingDown) {
    // A remainder of 5 stays down and 6 goes up, so 15 gives 10 and 16 gives 20. Below zero the
    // value moves towards zero: -16 gives -10.
    const std::pair<int32_t, int32_t> cases[] = {{14, 10}, {15, 10},   {16, 20}, {0, 0},
                                                 {29, 30}, {-16, -10}, {7, 10}};
    for (auto [from, to] : cases) {
        dPoint p(from, from);
        SnapToGrid(p, 10);
        EXPECT_EQ(p.x, to) << from;
        EXPECT_EQ(p.y, to) << from;
    }
    dPoint odd(5, 6); // spacing 11: half is 5, so 5 stays at 0 and 6 goes up
    SnapToGrid(odd, 11);
    EXPECT_EQ(odd.x, 0);
    EXPECT_EQ(odd.y, 11);
}

} // namespace
