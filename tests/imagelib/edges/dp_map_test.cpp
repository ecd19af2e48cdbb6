/*
 * Tests dDPMap, the path search behind a live wire, on small drawn and noise images. The usual
 * course is create on a derivative, set_seed_point, process_DP toward a target (or null for the
 * whole rectangle), then track_path, which lists the points from the end back to the seed.
 * LiveWire bundles these steps. link_cost, best_cost and path_cost price links outside the map, so
 * its paths can be held against a separate search.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <vector>

#include "edges/deriv_cache.h"
#include "edges/dp_map.h"
#include "edges/neighbours.h"
#include "support/image_fixtures.h"

namespace {

constexpr uint32_t kDark = 0xFF000000u, kBright = 0xFFFFFFFFu;

// A search bound to its own derivative over the whole image.
struct LiveWire {
    explicit LiveWire(const dDirectImage* image, int rule = 0, int channel = dDerivGrey) {
        // GoogleTest's ASSERT macros return from a void function, so a constructor or a helper
        // with a result has to use EXPECT and carry on.
        EXPECT_EQ(
            deriv.create(image, dRectangle(0, 0, image->width(), image->height()), 1, 2, channel),
            0);
        EXPECT_EQ(map.create(&deriv, dRectangle(0, 0, image->width(), image->height()), rule), 0);
    }
    std::vector<dPoint> path(const dPoint& from, const dPoint& to) {
        EXPECT_EQ(map.set_seed_point(from), 0);
        EXPECT_EQ(map.process_DP(&to), 0);
        return read(to);
    }
    std::vector<dPoint> read(const dPoint& to) {
        // The largest image here is 40 by 30, so a path that visits no pixel twice has at most
        // 1200 points and fits.
        std::vector<dPoint> out(4096);
        const int n = map.track_path(out.data(), int(out.size()), to);
        EXPECT_GT(n, 0);
        // An error code such as -1 becomes an empty vector, so callers check for that before using
        // back() or path_cost.
        out.resize(std::max(n, 0));
        return out;
    }
    // Declared before map, which is created on its address, so it is destroyed after map.
    dDerivCache deriv;
    dDPMap map;
};

// The link cost as the search prices it.
float link_cost(dDerivative* d, const dDPCostFns& fns, const dPoint& p, const dPoint& q, int i) {
    // The weights add up to 1. On a flat image the terms are 1, 0.5 and 0.7071 for an axial link,
    // giving 0.645 + 0.099 = 0.744; a diagonal link has magnitude term 1 and costs 0.785.
    return 0.43f * (fns.zero_crossing(d, p, q, i) + fns.direction(d, p, q, i)) +
           0.14f * fns.magnitude(d, p, q, i);
}

// An independent shortest-path search over the same link costs.
double best_cost(dDerivative* d, const dDPCostFns& fns, int w, int h, dPoint from, dPoint to) {
    // Dijkstra's algorithm over pixel indices y * w + x, with 1e30 standing for not reached. It
    // relies on link costs not being negative.
    std::vector<double> cost(size_t(w * h), 1e30);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    cost[from.y * w + from.x] = 0;
    open.push({0, from.y * w + from.x});
    while (!open.empty()) {
        auto [c, at] = open.top();
        open.pop();
        // A pixel is pushed again whenever it gets cheaper, so older entries stay queued; those
        // now dearer than the stored cost are skipped.
        if (c > cost[at]) continue;
        // Undoes the index: with w = 17, pixel (2, 3) is 53, and 53 % 17 = 2, 53 / 17 = 3.
        const dPoint p(at % w, at / w);
        for (int i = 0; i < 8; ++i) {
            const dPoint q = dNeighbour(p, i);
            if (q.x < 0 || q.y < 0 || q.x >= w || q.y >= h) continue;
            const double next = c + link_cost(d, fns, p, q, i);
            if (next < cost[q.y * w + q.x]) {
                cost[q.y * w + q.x] = next;
                open.push({next, q.y * w + q.x});
            }
        }
    }
    return cost[to.y * w + to.x];
}

// Sums a path's links in the direction best_cost prices them, from seed to end, so it walks the
// list backwards. The path must not be empty, or size() - 1 wraps around.
double path_cost(dDerivative* d, const dDPCostFns& fns, const std::vector<dPoint>& path) {
    double sum = 0;
    for (size_t k = path.size() - 1; k > 0; --k) { // from the seed toward the end
        const dPoint p = path[k], q = path[k - 1];
        int i = 0;
        // Finds the link number leading from p to q. Successive points must be neighbours, since a
        // match is what ends the loop.
        while (dNeighbour(p, i).x != q.x || dNeighbour(p, i).y != q.y)
            ++i;
        sum += link_cost(d, fns, p, q, i);
    }
    return sum;
}

} // namespace

TEST(DPMap, PathAlongABrightLineFollowsItsEdge) {
    const auto image = make_direct(
        30, 20, [](int x, int y) { return y == 10 && x >= 2 && x <= 27 ? kBright : kDark; });
    LiveWire wire(image.get());
    const auto path = wire.path(dPoint(3, 9), dPoint(26, 9));
    // Columns 3 to 26 make 24 points, the fewest possible with one column per link.
    ASSERT_EQ(path.size(), 24u);
    for (size_t k = 0; k < path.size(); ++k)
        EXPECT_TRUE(path[k].x == 26 - int(k) && path[k].y == 9) << k;
    EXPECT_EQ(wire.map.state(), 1);
}

TEST(DPMap, PathAroundASquareKeepsToItsBorder) {
    const auto image = make_direct(30, 30, [](int x, int y) {
        return x >= 10 && x < 20 && y >= 10 && y < 20 ? kBright : kDark;
    });
    LiveWire wire(image.get(), 1); // rule 1: the crossings lie on the square's own pixels
    // The straight diagonal would take 6 links and the way round the corner takes 12, so the
    // border wins only if its links are much cheaper.
    const auto path = wire.path(dPoint(16, 10), dPoint(10, 16));
    ASSERT_FALSE(path.empty());
    bool corner = false;
    for (const dPoint& p : path) {
        EXPECT_TRUE(p.x == 10 || p.y == 10) << p.x << "," << p.y;
        // The border test alone would accept the diagonal link from (11, 10) to (10, 11), which
        // skips the corner pixel.
        corner = corner || (p.x == 10 && p.y == 10);
    }
    EXPECT_TRUE(corner);
}

TEST(DPMap, PathBridgesAGapInALine) {
    const auto image = make_direct(30, 20, [](int x, int y) {
        return y == 10 && x >= 2 && x <= 27 && (x < 13 || x > 16) ? kBright : kDark;
    });
    LiveWire wire(image.get());
    const auto path = wire.path(dPoint(3, 9), dPoint(26, 9));
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.back().x == 3 && path.back().y == 9);
    // Crossing straight over the gap at columns 13 to 16 gives 24 points; this allows three more.
    EXPECT_LE(path.size(), 27u);
    for (const dPoint& p : path)
        EXPECT_NEAR(p.y, 9, 1) << p.x;
}

// On noise, in colour, the path found costs what an independent search finds cheapest.
TEST(DPMap, PathsAreShortestUnderTheLinkCosts) {
    const auto image = noise_direct(17, 13, 21);
    for (int channel = 0; channel < 3; ++channel)
        for (int rule = 0; rule < 3; ++rule) {
            LiveWire wire(image.get(), rule, channel);
            dDPCostFns fns;
            ASSERT_TRUE(dSelectDPCosts(channel, rule, fns));
            ASSERT_EQ(wire.map.set_seed_point(dPoint(2, 3)), 0);
            // With no target the whole rectangle is settled, so one search serves all three end
            // points below.
            ASSERT_EQ(wire.map.process_DP(nullptr), 0);
            EXPECT_EQ(wire.map.state(), 2);
            EXPECT_EQ(wire.map.num_processed(), 17 * 13);
            for (dPoint to : {dPoint(16, 12), dPoint(0, 0), dPoint(9, 6)}) {
                const auto path = wire.read(to);
                ASSERT_FALSE(path.empty());
                // Costs are compared instead of points, because different paths may be equally
                // cheap.
                EXPECT_NEAR(path_cost(&wire.deriv, fns, path),
                            best_cost(&wire.deriv, fns, 17, 13, dPoint(2, 3), to), 1e-3)
                    << channel << " " << rule;
            }
        }
}

TEST(DPMap, BandedSearchKeepsNearTheLine) {
    const auto image = noise_direct(40, 30, 4);
    LiveWire banded(image.get()), full(image.get());
    ASSERT_EQ(banded.map.set_seed_point(dPoint(2, 5)), 0);
    const dPoint target(37, 20);
    // The second argument limits the search to a band of pixels around the line from seed to
    // target.
    ASSERT_EQ(banded.map.process_DP(&target, 200), 0);
    const auto narrow = banded.read(target);
    ASSERT_FALSE(narrow.empty());
    for (const dPoint& p : narrow) // the line y = 5 + 3 (x - 2) / 7, half-width 3
        EXPECT_LE(std::abs(p.y - (5 + 3 * (p.x - 2) / 7.0)), 4.5) << p.x << "," << p.y;
    EXPECT_LT(banded.map.num_processed(), 40 * 30 / 2);

    // A limit that covers the rectangle is no band at all.
    ASSERT_EQ(banded.map.set_seed_point(dPoint(2, 5)), 0);
    ASSERT_EQ(banded.map.process_DP(&target, 40 * 30), 0);
    const auto wide = full.path(dPoint(2, 5), target);
    const auto unbounded = banded.read(target);
    ASSERT_EQ(wide.size(), unbounded.size());
    for (size_t k = 0; k < wide.size(); ++k)
        EXPECT_TRUE(wide[k].x == unbounded[k].x && wide[k].y == unbounded[k].y);
    // The banded map has run two searches and the full one a single search, so equal counts also
    // show that a new seed restarts the count.
    EXPECT_EQ(banded.map.num_processed(), full.map.num_processed());
}

TEST(DPMap, TrackPathCountsBeyondTheArrayAndContinuesSearches) {
    const auto image = make_direct(
        30, 20, [](int x, int y) { return y == 10 && x >= 2 && x <= 27 ? kBright : kDark; });
    LiveWire wire(image.get());
    ASSERT_EQ(wire.map.set_seed_point(dPoint(3, 9)), 0);
    const dPoint near(12, 9), far(26, 9);
    ASSERT_EQ(wire.map.process_DP(&near), 0);
    EXPECT_EQ(wire.map.state(), 1);
    dPoint one[2] = {{-7, -7}, {-7, -7}};
    // The return value is the whole length, columns 3 to 12, though the array takes one point; the
    // second element keeps its marker -7.
    EXPECT_EQ(wire.map.track_path(one, 1, near), 10);
    EXPECT_TRUE(one[0].x == 12 && one[0].y == 9 && one[1].x == -7);
    POINT seed[1];
    EXPECT_EQ(wire.map.track_path(seed, 1, dPoint(3, 9)), 1);
    EXPECT_TRUE(seed[0].x == 3 && seed[0].y == 9);
    EXPECT_EQ(wire.map.track_path(one, 1, far), -1); // not reached yet

    const int before = wire.map.num_processed();
    ASSERT_EQ(wire.map.process_DP(&near), 0); // final already
    EXPECT_EQ(wire.map.num_processed(), before);
    ASSERT_EQ(wire.map.process_DP(&far), 0); // goes on from the queue
    EXPECT_GT(wire.map.num_processed(), before);
    EXPECT_EQ(wire.read(far).size(), 24u);

    // The cast picks the dPoint overload; track_path also takes POINT, so a bare nullptr would be
    // ambiguous.
    EXPECT_EQ(wire.map.track_path(static_cast<dPoint*>(nullptr), 4, far), dErrInvalidArg);
    EXPECT_EQ(wire.map.track_path(one, 0, far), dErrInvalidArg);
    EXPECT_EQ(wire.map.track_path(one, 2, dPoint(30, 0)), dErrInvalidArg);
}

TEST(DPMap, OnePixelRectangle) {
    const auto image = noise_direct(5, 5);
    dDerivative deriv;
    ASSERT_EQ(deriv.create(image.get(), dRectangle(), 1, 2, 0), 0);
    dDPMap map;
    // The rectangle is clipped to the 5 by 5 image, which leaves just pixel (4, 4).
    ASSERT_EQ(map.create(&deriv, dRectangle(4, 4, 3, 3), 0), 0);
    EXPECT_EQ(map.rect().w, 1);
    ASSERT_EQ(map.set_seed_point(dPoint(4, 4)), 0);
    ASSERT_EQ(map.process_DP(nullptr), 0);
    EXPECT_EQ(map.state(), 2);
    EXPECT_EQ(map.num_processed(), 1);
    const dPoint self(4, 4);
    EXPECT_EQ(map.process_DP(&self, 10), dErrInvalidArg);
}

TEST(DPMap, RejectsWhatItCannotSearch) {
    const auto image = noise_direct(6, 6);
    dDPMap map;
    const dPoint target(1, 1);
    EXPECT_EQ(map.process_DP(&target), dErrInvalidArg);
    EXPECT_EQ(map.set_seed_point(target), dErrInvalidArg);
    EXPECT_EQ(map.create(nullptr, dRectangle(0, 0, 6, 6), 0), dErrInvalidArg);
    dDerivative empty;
    EXPECT_EQ(map.create(&empty, dRectangle(0, 0, 6, 6), 0), dErrInvalidArg);

    dDerivative deriv;
    ASSERT_EQ(deriv.create(image.get(), dRectangle(), 1, 2, 3), 0); // channel mode 3
    EXPECT_EQ(map.create(&deriv, dRectangle(0, 0, 6, 6), 0), dErrInvalidArg);
    EXPECT_EQ(map.process_DP(&target), dErrInvalidArg);
    ASSERT_EQ(deriv.create(image.get(), dRectangle(), 1, 2, 0), 0);
    EXPECT_EQ(map.create(&deriv, dRectangle(0, 0, 6, 6), 3), dErrInvalidArg); // rule 3
    // Starts one past the last column, 5, so nothing is left after clipping.
    EXPECT_EQ(map.create(&deriv, dRectangle(6, 0, 6, 6), 0), dErrInvalidArg);
    // Clipping leaves columns and rows 0 to 2, hence 9 nodes.
    EXPECT_EQ(map.create(&deriv, dRectangle(-3, -3, 6, 6), 0), 0);
    EXPECT_EQ(map.map_size(), 9);
    EXPECT_EQ(map.create(&deriv, dRectangle(0, 0, 6, 6), 0), 0);
    EXPECT_EQ(map.map_size(), 36);
    // map_size tells the nodes held, not those in use: this rectangle needs 4, yet the 36 remain.
    EXPECT_EQ(map.create(&deriv, dRectangle(1, 1, 2, 2), 0), 0);
    EXPECT_EQ(map.map_size(), 36); // reused
    // A limit needs a target, as the band runs between seed and target.
    EXPECT_EQ(map.process_DP(nullptr, 10), dErrInvalidArg);
    // Inside the image but outside the map's current rectangle, which starts at (1, 1).
    EXPECT_EQ(map.set_seed_point(dPoint(0, 0)), dErrInvalidArg);
    map.destroy();
    EXPECT_EQ(map.map_size(), 0);
    EXPECT_EQ(map.process_DP(&target), dErrInvalidArg);
    dPoint out[4];
    EXPECT_EQ(map.track_path(out, 4, dPoint(1, 1)), dErrInvalidArg);
}

// On a flat image (2, 1) costs one axial and one diagonal link either way round; the
// later of the two equal offers, from (1, 1), becomes its predecessor.
TEST(DPMap, EqualCostsGoToTheLaterLink) {
    const auto image = make_direct(4, 3, [](int, int) { return 0xFF808080u; });
    LiveWire wire(image.get());
    const auto path = wire.path(dPoint(0, 0), dPoint(2, 1));
    ASSERT_EQ(path.size(), 3u);
    EXPECT_TRUE(path[1].x == 1 && path[1].y == 1);
}
