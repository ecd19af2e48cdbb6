#include <gtest/gtest.h>

#include "edges/deriv_cache.h"
#include "edges/dp_costs.h"
#include "support/image_fixtures.h"

namespace {

// Dark columns 0..4, bright from column 5.
DirectPtr vertical_step() {
    return make_direct(10, 8, [](int x, int) { return x < 5 ? 0xFF000000u : 0xFFFFFFFFu; });
}

struct Term {
    const char* name;
    int rule;
    dPoint p;
    int i;
    float zero, magnitude, direction;
};

} // namespace

TEST(DPCosts, TermsOnAFlatImageAndAVerticalStep) {
    const auto flat = make_direct(6, 6, [](int, int) { return 0xFF808080u; });
    dDerivative d;
    ASSERT_EQ(d.create(flat.get(), dRectangle(), 1, 2, dDerivGrey), 0);
    dDPCostFns fns;
    ASSERT_TRUE(dSelectDPCosts(dDerivGrey, 0, fns));
    const dPoint p(2, 2);
    EXPECT_FLOAT_EQ(fns.zero_crossing(&d, p, dPoint(2, 3), 4), 1.0f);
    EXPECT_FLOAT_EQ(fns.direction(&d, p, dPoint(2, 3), 4), 1.0f); // no gradient: 0.5 each end
    EXPECT_NEAR(fns.magnitude(&d, p, dPoint(2, 3), 4), 0.70710678f, 1e-6);
    EXPECT_FLOAT_EQ(fns.magnitude(&d, p, dPoint(3, 3), 3), 1.0f);

    const auto step = vertical_step();
    ASSERT_EQ(d.create(step.get(), dRectangle(), 1, 2, dDerivGrey), 0);
    const float strong = (1 - 255 * 0.0027729678f) * 0.70710678f;
    const Term terms[] = {
        // Down column 4 runs along the edge; across to column 5 runs against it. Column 4
        // has Laplacian +765, column 5 -765: equal magnitudes are no crossing for rule 0.
        {"along, rule 0", 0, dPoint(4, 3), 4, 1.0f, strong, 0.0f},
        {"across, rule 0", 0, dPoint(4, 3), 2, 1.0f, strong, 1.0f},
        {"across, rule 1", 1, dPoint(4, 3), 2, 0.0f, strong, 1.0f},
        {"along, rule 2", 2, dPoint(4, 3), 4, 0.0f, strong, 0.0f},
        {"along, rule 1", 1, dPoint(4, 3), 4, 1.0f, strong, 0.0f},
    };
    for (const Term& t : terms) {
        ASSERT_TRUE(dSelectDPCosts(dDerivGrey, t.rule, fns));
        const dPoint q(t.p.x + (t.i == 2), t.p.y + (t.i == 4));
        EXPECT_FLOAT_EQ(fns.zero_crossing(&d, t.p, q, t.i), t.zero) << t.name;
        EXPECT_NEAR(fns.magnitude(&d, t.p, q, t.i), t.magnitude, 1e-6) << t.name;
        EXPECT_NEAR(fns.direction(&d, t.p, q, t.i), t.direction, 1e-3)
            << t.name; // acos(8191 k) is almost 0
    }
    EXPECT_FALSE(dSelectDPCosts(3, 0, fns));
    EXPECT_FALSE(dSelectDPCosts(0, -1, fns));
    EXPECT_FLOAT_EQ(dDPArcCos(0), 0.5f);
    EXPECT_NEAR(dDPArcCos(4096), 0.3333f, 1e-3); // acos(1/2) / pi
}

// Laplacians outside the derivative's rectangle count as 0, so a crossing against a pixel
// beyond a cache's edge is not seen.
TEST(DPCosts, ValuesOutsideTheDerivativeRectangleCountAsZero) {
    const auto step = vertical_step();
    dDPCostFns fns;
    ASSERT_TRUE(dSelectDPCosts(dDerivGrey, 1, fns));
    dDerivCache whole, right;
    ASSERT_EQ(whole.create(step.get(), dRectangle(0, 0, 10, 8), 1, 2, dDerivGrey), 0);
    ASSERT_EQ(right.create(step.get(), dRectangle(5, 0, 5, 8), 1, 2, dDerivGrey), 0);
    const dPoint p(6, 3), q(5, 3);
    EXPECT_FLOAT_EQ(fns.zero_crossing(&whole, p, q, 6), 0.0f);
    EXPECT_FLOAT_EQ(fns.zero_crossing(&right, p, q, 6), 1.0f);
}
