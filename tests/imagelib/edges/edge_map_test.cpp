/*
 * Tests the search for a strong edge near a point or along a line, and dEdgeMap, which pulls a
 * rough closed outline onto the edges of an image. A map is used in the order create, find_edge,
 * track_edge; each step depends on the one before and returns an error when that is absent.
 * Measured supplies the image and derivative that both parts read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "edges/derivative.h"
#include "edges/edge_map.h"
#include "edges/find_edge.h"
#include "support/image_fixtures.h"

namespace {

constexpr uint32_t kMapDark = 0xFF000000u, kMapBright = 0xFFFFFFFFu;

bool same(const dPoint& a, const dPoint& b) {
    return a.x == b.x && a.y == b.y;
}

struct Measured {
    explicit Measured(DirectPtr img, int channel = dDerivRGB) : image(std::move(img)) {
        // Reads the member, because img has been emptied by the move.
        EXPECT_EQ(deriv.create(image.get(), dRectangle(), 1, 2, channel), 0);
    }
    // Declared before deriv, so the image outlives the derivative made from it.
    DirectPtr image;
    dDerivative deriv;
};

Measured vertical_step_map() {
    return Measured(make_direct(20, 12, [](int x, int) { return x < 10 ? kMapDark : kMapBright; }));
}

} // namespace

TEST(FindEdge, AlongALineStopsAtTheStrongestEdge) {
    Measured m = vertical_step_map();
    // No point meets a threshold of -1, so the whole line is scanned. Columns 9 and 10 on either
    // side of the step are equally strong, and the one met first wins.
    EXPECT_TRUE(same(dFindEdge(&m.deriv, dPoint(2, 5), dPoint(18, 5), -1.0f), dPoint(9, 5)));
    // Coming from the right, column 10 is met first. There the line is at y = 3 + 6 * 7 / 16 =
    // 5.6, which rounds to 6.
    EXPECT_TRUE(same(dFindEdge(&m.deriv, dPoint(17, 3), dPoint(1, 9), -1.0f), dPoint(10, 6)));
    // A threshold every point meets stops at the first point inside the image.
    EXPECT_TRUE(same(dFindEdge(&m.deriv, dPoint(-3, 5), dPoint(18, 5), 1.0f), dPoint(0, 5)));
    EXPECT_TRUE(same(dFindEdge(&m.deriv, dPoint(4, 4), dPoint(4, 4), -1.0f), dPoint(4, 4)));
    EXPECT_TRUE(same(dFindEdge(nullptr, dPoint(4, 4), dPoint(15, 4), 0), dPoint(4, 4)));

    dDerivative no_costs;
    ASSERT_EQ(no_costs.create(m.image.get(), dRectangle(), 1, 2, 3), 0);
    // Channel mode 3 provides no costs to compare, so the start point comes back, as it does for a
    // null derivative.
    EXPECT_TRUE(same(dFindEdge(&no_costs, dPoint(2, 5), dPoint(18, 5), -1.0f), dPoint(2, 5)));
}

TEST(FindEdge, InASquareWeighsTheEdgeAgainstTheDistance) {
    Measured m = vertical_step_map();
    // The square spans columns 1 to 11 and holds both sides of the step; column 9 is 3 pixels away
    // and column 10 is 4, so the nearer one wins.
    EXPECT_TRUE(same(dFindEdge(&m.deriv, dPoint(6, 5), 5, -1.0f), dPoint(9, 5)));
    EXPECT_TRUE(same(dFindEdge(&m.deriv, dPoint(6, 5), 0, -1.0f), dPoint(6, 5)));
    EXPECT_TRUE(same(dFindEdge(&m.deriv, dPoint(6, 5), -2, -1.0f), dPoint(6, 5)));
    EXPECT_TRUE(same(dFindEdge(nullptr, dPoint(6, 5), 3, -1.0f), dPoint(6, 5)));
    // Far outside the image nothing is found.
    EXPECT_TRUE(same(dFindEdge(&m.deriv, dPoint(60, 60), 3, -1.0f), dPoint(60, 60)));
}

TEST(EdgeMap, CreateChecksTheOutline) {
    Measured m(make_direct(100, 100, [](int, int) { return 0xFF808080u; }));
    dEdgeMap map;
    const dPoint two[] = {{10, 10}, {50, 50}};
    EXPECT_EQ(map.create(&m.deriv, two, 2, 40, 0.5f), dErrInvalidArg);
    // All three points lie on one row and enclose no area.
    const dPoint row[] = {{10, 10}, {50, 10}, {80, 10}};
    EXPECT_EQ(map.create(&m.deriv, row, 3, 40, 0.5f), dErrInvalidArg);
    EXPECT_EQ(map.create(nullptr, row, 3, 40, 0.5f), dErrInvalidArg);
    EXPECT_EQ(map.create(&m.deriv, nullptr, 3, 40, 0.5f), dErrInvalidArg);
    // (2, 0) is the outline's own centre: no scan can start there.
    const dPoint through_centre[] = {{0, 0}, {4, 0}, {2, 2}, {2, -2}, {2, 0}};
    // The points average to (10 / 5, 0 / 5) = (2, 0), the last point itself. The failed create
    // leaves no ring behind, so the later steps return -1.
    EXPECT_EQ(map.create(&m.deriv, through_centre, 5, 40, 0.5f), dErrNoMemory);
    EXPECT_EQ(map.head(), nullptr);
    EXPECT_EQ(map.find_edge(), -1);
    EXPECT_EQ(map.track_edge(nullptr, 0), -1);

    const dPoint long_box[] = {{0, 0}, {100, 0}, {100, 20}, {0, 20}};
    ASSERT_EQ(map.create(&m.deriv, long_box, 4, 40, 0.5f), 0);
    EXPECT_TRUE(map.elongated());
    // The axis ends lie half the short side, 10 pixels, in from each end of the box.
    EXPECT_TRUE(same(map.axis_start(), dPoint(10, 10)) && same(map.axis_end(), dPoint(90, 10)));
    // In an elongated outline a node is scanned from a point on the axis; the first corner, (0,
    // 0), gets the axis start instead of the centroid (50, 10).
    EXPECT_EQ(map.head()->centre.x, 10);
    const dPoint wide_box[] = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
    ASSERT_EQ(map.create(&m.deriv, wide_box, 4, 40, 0.5f), 0); // replaces the first ring
    EXPECT_FALSE(map.elongated());
    EXPECT_TRUE(same(map.centroid(), dPoint(50, 30)));
    // The step is a quarter of the spacing: 40 / 4 = 10.
    EXPECT_EQ(map.step(), 10);
}

TEST(EdgeMap, FlatImageKeepsTheOutlineAndSpacesItOut) {
    Measured m(make_direct(100, 100, [](int, int) { return 0xFF808080u; }));
    const dPoint square[] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
    dEdgeMap map;
    // A spacing of 1000 exceeds every side, so no points are added between the corners.
    ASSERT_EQ(map.create(&m.deriv, square, 4, 1000, 0.5f), 0);
    EXPECT_EQ(map.track_edge(nullptr, 0), -1); // before find_edge
    ASSERT_EQ(map.find_edge(), 0);
    for (const dEdgeNode* node = map.head(); node; node = node->next)
        EXPECT_EQ(node->candidate_count, 1);
    std::vector<dPoint> out(8, dPoint(-1, -1));
    // With room for 0 points the count is still returned and nothing is written, which the -1
    // filling shows.
    EXPECT_EQ(map.track_edge(out.data(), 0), 4);
    EXPECT_EQ(out[0].x, -1);
    EXPECT_EQ(map.track_edge(out.data(), 8), 4);
    // The ring comes out in the opposite direction to the outline passed in. Its first point is
    // repeated at the end when there is room, but the count of 4 leaves that out.
    const dPoint ring[] = {{20, 20}, {20, 60}, {60, 60}, {60, 20}, {20, 20}};
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(same(out[k], ring[k])) << k;

    // Spacing 20: nodes every 5 pixels, and one extra point 15 pixels into each side.
    ASSERT_EQ(map.create(&m.deriv, square, 4, 20, 0.5f), 0);
    ASSERT_EQ(map.find_edge(), 0);
    // Four corners and four extra points fill the array exactly, leaving no room for the closing
    // point.
    ASSERT_EQ(map.track_edge(out.data(), 8), 8);
    const dPoint spaced[] = {{20, 20}, {20, 35}, {20, 60}, {35, 60},
                             {60, 60}, {60, 45}, {60, 20}, {45, 20}};
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(same(out[k], spaced[k])) << k << ": " << out[k].x << "," << out[k].y;
}

TEST(EdgeMap, RoughOutlineSnapsOntoASquare) {
    Measured m(make_direct(100, 100, [](int x, int y) {
        return x >= 30 && x < 70 && y >= 30 && y < 70 ? kMapBright : kMapDark;
    }));
    const dPoint rough[] = {{12, 15}, {50, 10}, {86, 14}, {88, 50},
                            {85, 86}, {50, 90}, {14, 84}, {10, 50}};
    dEdgeMap map;
    ASSERT_EQ(map.create(&m.deriv, rough, 8, 30, 0.7f), 0);
    ASSERT_EQ(map.find_edge(), 0);
    std::vector<dPoint> out(64);
    const int n = map.track_edge(out.data(), 64);
    ASSERT_GE(n, 8);
    for (int k = 0; k < n; ++k) {
        const dPoint p = out[k];
        // How far the point lies outside the square, 0 when within its columns or rows: x = 27
        // gives 3.
        const int off_x = std::max({30 - p.x, p.x - 69, 0}),
                  off_y = std::max({30 - p.y, p.y - 69, 0});
        // Depth from the nearest side, negative outside the square. Together the two limits keep a
        // point within 3 pixels of the border: (33, 50) has depth 3 and passes, (34, 50) fails.
        const int inside = std::min({p.x - 30, 69 - p.x, p.y - 30, 69 - p.y});
        EXPECT_TRUE(std::max(off_x, off_y) <= 3 && inside <= 3) << p.x << "," << p.y;
    }
}
