// The work plane that calls in a row take over from one another.

#include <gtest/gtest.h>

#include "zub/zub_planes.h"

namespace zub_planes_test {

// The plane left by the last call is the next one's when large enough; planes alive together
// are each their own, and the larger of two left at once is the one kept.
TEST(KeptPlane, TheNextCallTakesThePlaneLeftAndLivePlanesAreTheirOwn) {
    float* left = nullptr;
    {
        zub::KeptPlane first(1000);
        left = first.data();
    }
    {
        zub::KeptPlane taken(800);
        zub::KeptPlane fresh(800);
        EXPECT_EQ(taken.data(), left);
        EXPECT_NE(fresh.data(), left);
        taken.data()[799] = 1.0f;
        fresh.data()[799] = 2.0f;
        EXPECT_EQ(taken.data()[799], 1.0f);
    }
    zub::KeptPlane again(1000);
    EXPECT_EQ(again.data(), left);
}

} // namespace zub_planes_test
