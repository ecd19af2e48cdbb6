/*
 * Checks the conversions between document, logical and client coordinates, with zoom counted in
 * twelfths so that 12 is actual size. A point is scaled first, then moved by the offset, and for
 * client coordinates the scroll is taken off as well. Rectangles scale their corner and size
 * separately, and quads follow their bounding box.
 */
#include <gtest/gtest.h>

#include "composer/canvas/view_coordinates.h"
#include "composer/document/com_quad.h"
#include "composer/document/com_rect.h"

namespace {

struct PointCase {
    int32_t zoom;
    dPoint doc;
    dPoint client; ///< with offset (80, 10) and scroll (5, 7)
};

TEST(ViewCoordinates, PointsAtEveryZoomTruncateTowardZero) {
    // Each expected value is offset plus scaled point minus scroll. At zoom 3, 10 * 3 / 12 = 2.5
    // becomes 2, so x is 80 + 2 - 5 = 77. In the last row -5 * 3 / 12 = -1.25 becomes -1, not -2.
    const PointCase cases[] = {
        {3, {10, 7}, {80 + 2 - 5, 10 + 1 - 7}},    {4, {10, 7}, {80 + 3 - 5, 10 + 2 - 7}},
        {6, {11, 7}, {80 + 5 - 5, 10 + 3 - 7}},    {12, {10, 7}, {80 + 10 - 5, 10 + 7 - 7}},
        {24, {10, 7}, {80 + 20 - 5, 10 + 14 - 7}}, {36, {10, 7}, {80 + 30 - 5, 10 + 21 - 7}},
        {48, {10, 7}, {80 + 40 - 5, 10 + 28 - 7}}, {3, {-5, -3}, {80 - 1 - 5, 10 + 0 - 7}},
    };
    for (const PointCase& c : cases) {
        const ViewCoordinates view{c.zoom, 80, 10, 5, 7};
        dPoint p = c.doc;
        view.DocToClientPoint(p);
        EXPECT_EQ(p.x, c.client.x) << "zoom " << c.zoom;
        EXPECT_EQ(p.y, c.client.y) << "zoom " << c.zoom;
        dPoint logical = c.doc;
        view.DocToLogicalPoint(logical);
        EXPECT_EQ(logical.x, c.client.x + 5);
        EXPECT_EQ(logical.y, c.client.y + 7);
        // Back to the document: exact at and above 1:1, truncated below.
        view.ClientToDocPoint(p);
        view.LogicalToDocPoint(logical);
        EXPECT_EQ(p.x, logical.x);
        if (c.zoom >= 12 && c.doc.x >= 0) {
            EXPECT_EQ(p.x, c.doc.x);
            EXPECT_EQ(p.y, c.doc.y);
        }
    }
    dPoint p(3, 3); // a client point below 1:1 loses its remainder
    ViewCoordinates{4, 0, 0, 0, 0}.ClientToDocPoint(p);
    EXPECT_EQ(p.x, 9);
}

TEST(ViewCoordinates, ScaleIsZoomTimesAFloatTwelfth) {
    // The comparison is exact, so the scale must be this very float product.
    for (int32_t zoom : kZoomLevels)
        EXPECT_EQ(ViewCoordinates{zoom}.GetScale(), float(zoom) * 0.083333336f);
    EXPECT_FALSE(IsZoomLevel(5));
    EXPECT_TRUE(IsZoomLevel(36));
}

TEST(ViewCoordinates, RectanglesScaleTheirSizeApartFromTheirCorner) {
    // At 1/4 the corner 1 becomes 0 and the width 7 becomes 1: right is 1, not 8 / 4 = 2.
    RECT r{1, 2, 8, 10};
    ViewCoordinates{3, 100, 50, 4, 0}.DocToClientRect(r);
    EXPECT_EQ(r, (RECT{0 + 96, 0 + 50, 1 + 96, 2 + 50}));

    // The way back multiplies by 4: the corner (1, 2) becomes (4, 8) and the size 7 x 8 becomes 28
    // x 32.
    RECT c{96 + 1, 50 + 2, 96 + 8, 50 + 10};
    ViewCoordinates{3, 100, 50, 4, 0}.ClientToDocRect(c);
    EXPECT_EQ(c, (RECT{4, 8, 4 + 28, 8 + 32}));

    RECT same{5, 6, 9, 9};
    ViewCoordinates{12, 10, 20, 1, 2}.DocToClientRect(same);
    EXPECT_EQ(same, (RECT{14, 24, 18, 27}));
}

TEST(ViewCoordinates, QuadsFollowTheirScaledBoundingBox) {
    const ViewCoordinates view{24, 10, 0, 0, 4};
    // At zoom 24 the box doubles to (4, 6, 12, 10), then moves right by the offset 10 and up by
    // the scroll 4.
    CComQuad quad(RECT{2, 3, 6, 5}); // 4 x 2 at (2, 3)
    view.DocToClientQuad(quad);
    EXPECT_EQ(quad.GetBoundRect(), (RECT{4 + 10, 6 - 4, 12 + 10, 10 - 4}));
    view.ClientToDocQuad(quad);
    EXPECT_EQ(quad, CComQuad(RECT{2, 3, 6, 5}));
}

} // namespace
