/*
 * Renders lines, rectangles and ellipses into images and checks where they lie and which pixels
 * they colour. Each shape is made from settings holding its start point, is given its opposite
 * corner by SetEndPoint, and is then measured or rendered. Render returns an image of the part
 * inside the clip and reports through its second argument where that part lies in the document.
 * The tests use pixel_at to go from document points to image pixels.
 */
#include <gtest/gtest.h>

#include "composer/paint/brush_tips.h"
#include "composer/paint/com_paint_shape.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"

namespace {

constexpr uint32_t kOutline = 0x0000FF;
constexpr uint32_t kInside = 0xFF0000;
// Larger than the shapes rendered with it, margins included, so the clip cuts nothing off.
constexpr RECT kWide = {-100, -100, 100, 100};

CComPaintSettings shape_settings(uint32_t type, int32_t size, int32_t x, int32_t y) {
    CComPaintSettings settings;
    settings.type = type;
    settings.size = size;
    settings.x = x;
    settings.y = y;
    settings.primary = kOutline;
    settings.secondary = kInside;
    // A range test: it relies on the round rectangle types being numbered next to each other, from
    // kPaintRoundRect to kPaintRoundRectInside.
    settings.round = type >= kPaintRoundRect && type <= kPaintRoundRectInside;
    return settings;
}

/// The pixel of the rendered shape at document point (x, y); 0 outside its image.
uint32_t pixel_at(const dDirectImage& image, const RECT& where, int x, int y) {
    // The image may hold just a part of the shape, so a point outside it must not reach the row
    // access below. Right and bottom are exclusive.
    if (x < where.left || y < where.top || x >= where.right || y >= where.bottom) return 0;
    return image.pixels(y - where.top)[x - where.left];
}

} // namespace

TEST(PaintShapes, BoundsHoldThePointsWithAMargin) {
    auto line = CreatePaintShape(shape_settings(kPaintLine, 0, 10, 20));
    // The end lies left of the start, yet the bounds come out ordered: x runs from 4 to 10, so
    // left is 4 - 5 = -1 and the width 6 + 2 x 5 = 16. In y, 20 to 30 gives top 15 and height 20.
    line->SetEndPoint(4, 30);
    // Width 0 still gets a margin of 5.
    EXPECT_EQ(line->left, -1);
    EXPECT_EQ(line->top, 15);
    EXPECT_EQ(line->width, 16);
    EXPECT_EQ(line->height, 20);
    auto rect = CreatePaintShape(shape_settings(kPaintRect, 3, 0, 0));
    rect->SetEndPoint(10, 10);
    EXPECT_EQ(rect->left, -7); // ceil(1.5) + 5
    EXPECT_EQ(RoundCorner(0, 0, 80, 20), 5);
}

TEST(PaintShapes, RectangleModesColourOutlineAndInside) {
    struct Case {
        uint32_t type;
        uint32_t edge, middle;
    };
    const uint32_t outline = TipPixel(kOutline, 255);
    const uint32_t inside = TipPixel(kInside, 255);
    for (Case c : {Case{kPaintRect, outline, 0}, Case{kPaintFilledRect, outline, inside},
                   Case{kPaintRectInside, inside, inside}}) {
        // The inside-only rectangle has no outline, so it is tested with width 0. The other two
        // get an outline of one pixel.
        const int32_t size = c.type == kPaintRectInside ? 0 : 1;
        auto shape = CreatePaintShape(shape_settings(c.type, size, 2, 2));
        shape->SetEndPoint(12, 8);
        RECT where;
        dDirectImagePtr image(shape->Render(kWide, where));
        ASSERT_TRUE(image) << c.type;
        EXPECT_EQ(pixel_at(*image, where, 2, 2), c.edge) << c.type;
        // The end point is exclusive: a rectangle from (2, 2) to (12, 8) has (11, 7) as its last
        // pixel, and (12, 8) stays clear.
        EXPECT_EQ(pixel_at(*image, where, 11, 7), c.edge) << c.type;
        EXPECT_EQ(pixel_at(*image, where, 6, 5), c.middle) << c.type;
        EXPECT_EQ(pixel_at(*image, where, 12, 8), 0u) << c.type;
        EXPECT_EQ(pixel_at(*image, where, 1, 2), 0u) << c.type;
    }
}

TEST(PaintShapes, EllipseAndRoundRectangleLeaveTheCornersOut) {
    for (uint32_t type : {kPaintEllipseInside, kPaintRoundRectInside}) {
        auto shape = CreatePaintShape(shape_settings(type, 0, 0, 0));
        shape->SetEndPoint(40, 40);
        RECT where;
        dDirectImagePtr image(shape->Render(kWide, where));
        ASSERT_TRUE(image);
        EXPECT_EQ(pixel_at(*image, where, 0, 0), 0u) << type;
        EXPECT_EQ(pixel_at(*image, where, 20, 20), TipPixel(kInside, 255)) << type;
        // One row below the top in the middle is filled, so the clear pixel at (0, 0) comes from
        // the corner and not from a shape that is too small.
        EXPECT_EQ(pixel_at(*image, where, 20, 1), TipPixel(kInside, 255)) << type;
    }
}

TEST(PaintShapes, LineHasItsWidthAndTransparency) {
    CComPaintSettings settings = shape_settings(kPaintLine, 5, 10, 10);
    settings.transparency = 50;
    auto line = CreatePaintShape(settings);
    line->SetEndPoint(30, 10);
    RECT where;
    dDirectImagePtr image(line->Render(kWide, where));
    ASSERT_TRUE(image);
    const uint32_t half = TipPixel(kOutline, 127);
    // Width 5 around y = 10 covers rows 8 to 12, so 7 and 13 are clear. Transparency 50 gives
    // alpha 127.
    EXPECT_EQ(pixel_at(*image, where, 20, 8), half);
    EXPECT_EQ(pixel_at(*image, where, 20, 12), half);
    EXPECT_EQ(pixel_at(*image, where, 20, 13), 0u);
    EXPECT_EQ(pixel_at(*image, where, 20, 7), 0u);
}

TEST(PaintShapes, RenderIsCutAtTheClip) {
    auto shape = CreatePaintShape(shape_settings(kPaintRectInside, 0, 5, 5));
    shape->SetEndPoint(30, 30);
    const RECT clip = {10, 0, 20, 100};
    RECT where;
    dDirectImagePtr image(shape->Render(clip, where));
    ASSERT_TRUE(image);
    EXPECT_EQ(where.left, 10);
    EXPECT_EQ(where.right, 20);
    // The top is the shape's bound, 5 less the margin of 5, which here equals the clip's top. Left
    // and right come from the clip, so the image is 20 - 10 = 10 wide.
    EXPECT_EQ(where.top, 0);
    EXPECT_EQ(image->width(), 10);
    EXPECT_EQ(pixel_at(*image, where, 10, 5), TipPixel(kInside, 255));

    const RECT away = {200, 200, 300, 300};
    // With no overlap there is no image at all, so callers must expect null.
    EXPECT_EQ(shape->Render(away, where), nullptr);
}
