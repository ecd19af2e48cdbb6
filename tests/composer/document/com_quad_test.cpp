/*
 * Pins down the integer corner arithmetic of CComQuad, whose four corners name the outermost
 * pixels themselves, while its bounding RECT ends one past them. Each test builds a quad, changes
 * it in place and compares all eight coordinates through quad_coords, so the order of the corners
 * is checked along with the shape. The last test covers the free rounding and length functions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "composer/document/com_quad.h"

namespace {

std::vector<int32_t> quad_coords(const CComQuad& q) {
    std::vector<int32_t> out;
    for (const dPoint& p : q.corner)
        out.insert(out.end(), {p.x, p.y});
    return out;
}

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(ComQuad, ConstructionAndBoundingRectangle) {
    // A single pixel has all four corners on one point; the bounding rectangle adds one to the
    // right and bottom, giving 11 and 21.
    const CComQuad pixel(10, 20, 1, 1);
    EXPECT_EQ(quad_coords(pixel), (std::vector<int32_t>{10, 20, 10, 20, 10, 20, 10, 20}));
    EXPECT_TRUE(same_rect(pixel.GetBoundRect(), RECT{10, 20, 11, 21}));

    const RECT r{-3, 4, 7, 9};
    const CComQuad from_rect(r);
    EXPECT_EQ(quad_coords(from_rect), (std::vector<int32_t>{-3, 4, 6, 4, 6, 8, -3, 8}));
    EXPECT_TRUE(same_rect(from_rect.GetBoundRect(), r));
    EXPECT_EQ(from_rect, CComQuad(-3, 4, 10, 5));
    EXPECT_EQ(from_rect.GetCenter().x, 2);
    EXPECT_EQ(from_rect.GetCenter().y, 6);

    // The four corners are what the warp takes as its four points.
    const dPoint* points = from_rect;
    EXPECT_EQ(points[2].x, 6);
    EXPECT_EQ(points[3].y, 8);

    // The closing point is only ever written by Close.
    CComQuad q(0, 0, 2, 2);
    q.Close();
    // The corners move to (10, 20) while closing.x still reads 0, so an outline needs another
    // Close after an assignment.
    q = pixel;
    EXPECT_EQ(q.closing.x, 0);
    EXPECT_NE(q, -q);
    EXPECT_EQ(quad_coords(-q), (std::vector<int32_t>{-10, -20, -10, -20, -10, -20, -10, -20}));
    q.MoveTo(-5, 7);
    EXPECT_EQ(q, CComQuad(-5, 7, 1, 1));
}

TEST(ComQuad, Scale) {
    CComQuad same(10, 20, 6, 4);
    same.corner[1].x = 14; // warped: the factor is still exactly 1 for the box size
    CComQuad scaled = same;
    scaled.Scale(6, 4);
    EXPECT_EQ(scaled, same);

    CComQuad rect(10, 20, 6, 4);
    rect.Scale(3, 9);
    EXPECT_EQ(rect, CComQuad(10, 20, 3, 9));

    CComQuad thin(5, 5, 1, 3);
    // One pixel wide means no distance between left and right corners, so a factor has nothing to
    // multiply; the 5 pixels asked for must still give a distance of 4.
    thin.Scale(5, 3);
    EXPECT_EQ(thin.corner[1].x - thin.corner[0].x, 4);
    EXPECT_EQ(thin.corner[2].x - thin.corner[3].x, 4);

    // A negative width mirrors about the left edge.
    CComQuad mirrored(10, 20, 5, 3);
    mirrored.Scale(-5, 3);
    EXPECT_EQ(quad_coords(mirrored), (std::vector<int32_t>{10, 20, 6, 20, 6, 22, 10, 22}));

    // Halves round away from zero: x 3 x 0.5 = 1.5 gives 2, x 1 x 0.5 gives 1.
    CComQuad warped(0, 0, 4, 0, 3, 2, 1, 2);
    // The box is 5 wide, so the x factor is (3 - 1) / (5 - 1) = 0.5; the height stays 3.
    warped.Scale(3, 3);
    EXPECT_EQ(quad_coords(warped), (std::vector<int32_t>{0, 0, 2, 0, 2, 2, 1, 2}));
}

TEST(ComQuad, StretchEdgesKeepsTheShapeFromCorner0) {
    CComQuad parallelogram(0, 0, 9, 2, 9, 6, 0, 4);
    // Factors are (19 - 1) / (10 - 1) = 2 and (9 - 1) / (5 - 1) = 2, so corner (9, 6) goes to (18,
    // 12).
    parallelogram.StretchEdges(10, 5, 19, 9);
    EXPECT_EQ(quad_coords(parallelogram), (std::vector<int32_t>{0, 0, 18, 4, 18, 12, 0, 8}));

    CComQuad column(5, 5, 1, 3);
    column.StretchEdges(1, 3, 4, 3);
    EXPECT_EQ(column, CComQuad(5, 5, 4, 3));
}

TEST(ComQuad, RotationsAndFlips) {
    const CComQuad rect(0, 0, 10, 4);

    CComQuad q = rect;
    // The sine comes first, then the cosine.
    q.Rotate(0.0, 1.0);
    EXPECT_EQ(q, rect);

    q.Rotate(1.0, 0.0); // a quarter turn counter-clockwise about (4.5, 1.5)
    EXPECT_EQ(quad_coords(q), (std::vector<int32_t>{3, 6, 3, -3, 6, -3, 6, 6}));

    q = rect;
    // Quarter turns pivot on the rounded centre (5, 2), not (4.5, 1.5): corner (0, 0) goes to (5 +
    // 2, 2 - 5) = (7, -3).
    q.Rotate90Right();
    EXPECT_EQ(quad_coords(q), (std::vector<int32_t>{7, -3, 7, 6, 4, 6, 4, -3}));
    q = rect;
    q.Rotate90Left();
    EXPECT_EQ(quad_coords(q), (std::vector<int32_t>{3, 7, 3, -2, 6, -2, 6, 7}));

    q = CComQuad(10, 20, 5, 3);
    q.FlipHorizontal();
    EXPECT_EQ(quad_coords(q), (std::vector<int32_t>{14, 20, 10, 20, 10, 22, 14, 22}));
    q.FlipHorizontal();
    EXPECT_EQ(q, CComQuad(10, 20, 5, 3));
    q.FlipVertical();
    EXPECT_EQ(quad_coords(q), (std::vector<int32_t>{10, 22, 14, 22, 14, 20, 10, 20}));
    q = CComQuad(10, 20, 5, 3);
    q.Rotate180();
    EXPECT_EQ(quad_coords(q), (std::vector<int32_t>{14, 22, 10, 22, 10, 20, 14, 20}));
}

TEST(ComQuad, RoundingAndEdgeLength) {
    struct Case {
        double v;
        int32_t rounded;
    };
    for (const Case& c : {Case{0.5, 1}, Case{-0.5, -1}, Case{0.0, 0}, Case{2.4, 2}, Case{-2.6, -3},
                          Case{1e20, INT32_MAX}, Case{-1e20, INT32_MIN}})
        EXPECT_EQ(RoundHalfAway(c.v), c.rounded) << c.v;

    // Both end pixels count: offsets 2 and 3 become sides 3 and 4, hence length 5, and a point has
    // length 1.
    EXPECT_EQ(EdgeLength(0, 0, 0, 0), 1);
    EXPECT_EQ(EdgeLength(0, 0, 2, 3), 5);
    EXPECT_EQ(EdgeLength(0, 0, -2, -3), 5);
    EXPECT_EQ(EdgeLength(3, 0, 0, 0), 4); // sqrt(17)
}
