#include <gtest/gtest.h>

#include <omp.h>

#include <thread>

#include "core/parallel/quiet_wait.h"
#include "support/thread_counts.h"

namespace {

TEST(QuietWait, TheLibrarysTeamsSleepWhenIdleUnderARuntimeThatReadsItsSettingsLate) {
#ifndef KMP_VERSION_MAJOR
    GTEST_SKIP() << "GCC's runtime settles its wait when it loads: the programs choose it";
#else
    if (dThreadWaitChosen()) GTEST_SKIP() << "the environment chose the wait";
    // A thread that has not started a team yet: its teams' idle threads sleep at once.
    int blocktime = -1;
    std::thread caller([&] {
        ThreadCountScope scope(3);
        dParallelRows(8, [](int, int) {});
        blocktime = kmp_get_blocktime();
    });
    caller.join();
    EXPECT_EQ(blocktime, 0);
#endif
}

} // namespace
