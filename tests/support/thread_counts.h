#pragma once
// Runs a computation under the thread counts the row-band loop must agree on, and expects
// every result equal, byte for byte, to the one thread's.

#include <gtest/gtest.h>

#include "core/parallel/row_bands.h"
#include "core/parallel/thread_count.h"

/// Sets the library's thread count for a scope; the default comes back at its end. Within
/// the scope every loop of two rows or more starts its team, however small the image, so
/// that small test images take the threaded path.
class ThreadCountScope {
  public:
    explicit ThreadCountScope(int count) {
        dSetThreadCount(count);
        dSetWorkPerThread(0);
    }
    ~ThreadCountScope() {
        dSetThreadCount(0);
        dSetWorkPerThread(dDefaultWorkPerThread);
    }
    ThreadCountScope(const ThreadCountScope&) = delete;
    ThreadCountScope& operator=(const ThreadCountScope&) = delete;
};

inline constexpr int kThreadCounts[] = {1, 2, 3, 8};

/// run() under 1, 2, 3 and 8 threads; every result must equal the one thread's (results
/// compare with ==, e.g. vectors of pixels).
template <class Run> void expect_same_for_thread_counts(Run run) {
    decltype(run()) plain;
    {
        ThreadCountScope scope(1);
        plain = run();
    }
    for (int count : kThreadCounts) {
        ThreadCountScope scope(count);
        EXPECT_TRUE(run() == plain) << "differs with " << count << " threads";
    }
}
