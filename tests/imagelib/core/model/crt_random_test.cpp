/*
 * Checks that the generator repeats the C run-time sequence and that its state can jump ahead
 * without drawing the numbers between.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/model/crt_random.h"

TEST(CrtRandom, ClassicSequence) {
    // The well-known first numbers of the run-time generator after seeding with 1.
    dSrand(1);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(dRand());
    EXPECT_EQ(got, (std::vector<int>{41, 18467, 6334, 26500, 19169}));

    dFixTimeSeed(1);
    dSrandTime();
    EXPECT_EQ(dRand(), 41);
    // Lifts the fixed time seed again so that it does not reach later tests.
    dFixTimeSeed(-1);
}

TEST(CrtRandom, AdvancingTheStateSkipsThatManyNumbers) {
    for (uint64_t steps : {0ull, 1ull, 2ull, 7ull, 1000ull, 123457ull}) {
        dSrand(99);
        for (uint64_t i = 0; i < steps; ++i)
            dRand();
        EXPECT_EQ(dRandState(), dRandAdvance(99, steps)) << steps;
    }
}
