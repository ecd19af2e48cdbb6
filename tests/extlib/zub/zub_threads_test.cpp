// Every command that runs over row bands gives the bytes of the plain loop for 1, 2, 3 and
// 8 threads, on an image of odd size split into uneven bands.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/thread_sanitizer.h"
#include "zub/zub_job.h"
#include "zub/zub_rows.h"
#include "zub_test_image.h"

namespace {

struct Progress {
    std::vector<int> currents;
    int total = 0;
    static int callback(const ZUB_CallData* data, void* user) {
        static_cast<Progress*>(user)->currents.push_back(data->current);
        static_cast<Progress*>(user)->total = data->total;
        return 1;
    }
};

/// Whether thread `tid` of this process waits in the kernel now.
bool ThreadSleeps(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(stat), {}};
    const size_t name_end = text.rfind(')');
    return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'S';
}

} // namespace

TEST(ZubThreads, EveryThreadCountGivesThePlainBytes) {
    // Large enough for eight threads (64K pixels each).
    const ZubTestImage src = zub_pattern(523, 1003);
    ZubTestImage other = zub_pattern(523, 1003);
    for (size_t i = 0; i < other.bytes.size(); ++i)
        other.bytes[i] = uint8_t(other.bytes[i] * 7 + 3);
    const char* commands[] = {
        "Pinch 0.1 -0.2 0.5 45 0.8 0 0",
        "Turbulence 0.2 1 1 10 0.8 0 0",
        "Kscope 0 0 10 0 1 6 0 0.8 2 0",
        "Ripple 0.1 0.1 0.3 0.2 0 0.8 0 0",
        "Emboss 0.5 2 3 1",
        "Edge 0 0 1",
        "Add_Noise 0 0.3 0 1",
        "Convolve 3 3 7 1 2 1 0 0 0 -1 -2 -1 0 0 0 0 0 0 0",
        "BlurMotionFilter 0.01 30 0 2",
        "BlurMotionFilter 0.3 100 1 1",
        "BlurMotionFilter 0.05 -20 0 1",
        "BlurFilter 0.02 0.03 2 2",
        "Sharpen 1 3 0 1",
        "Add",
    };
    for (const char* command : commands) {
        ZUB_SetThreadCount(1);
        int rc = 0;
        const ZubTestImage plain = zub_run(command, src, &rc, &other);
        ASSERT_EQ(rc, ZUB_OK) << command;
        for (int threads : {2, 3, 8}) {
            ZUB_SetThreadCount(threads);
            Progress progress;
            const ZUB_Progress record{&Progress::callback, &progress};
            EXPECT_TRUE(zub_run(command, src, &rc, &other, &record) == plain)
                << command << " with " << threads << " threads";
            // The reports are the plain loop's: 0, then one per row up to the total.
            ASSERT_FALSE(progress.currents.empty());
            EXPECT_EQ(progress.currents.back(), progress.total) << command;
            EXPECT_EQ(int(progress.currents.size()), progress.total + 1) << command;
        }
    }
    ZUB_SetThreadCount(0);
}

// The streamed blur on a wide picture, whose blocks are short and whose rings wrap several
// times: items down strips of columns and across rows taken as they are ready, the column
// kernel shorter and longer than a block, on thread counts that split the strips unevenly.
TEST(ZubThreads, TheStreamedBlurGivesThePlainBytesOnEveryThreadCount) {
    const ZubTestImage src = zub_pattern(2051, 517);
    for (const char* command : {"BlurFilter 0.007 0.01 2 2", "BlurFilter 0.003 0.05 1 1"}) {
        ZUB_SetThreadCount(1);
        int rc = 0;
        const ZubTestImage plain = zub_run(command, src, &rc);
        ASSERT_EQ(rc, ZUB_OK) << command;
        for (int threads : {2, 3, 8, 13}) {
            ZUB_SetThreadCount(threads);
            EXPECT_TRUE(zub_run(command, src, &rc) == plain)
                << command << " with " << threads << " threads";
        }
    }
    ZUB_SetThreadCount(0);
}

// Streamed blurs started on several threads at once, each over threads of its own: the
// rings one blur leaves for the next are never handed to two blurs that run together.
TEST(ZubThreads, BlursRunningAtOnceEachGiveThePlainBytes) {
    const ZubTestImage src = zub_pattern(1031, 263);
    const char* const command = "BlurFilter 0.01 0.02 2 1";
    ZUB_SetThreadCount(1);
    int rc = 0;
    const ZubTestImage plain = zub_run(command, src, &rc);
    ASSERT_EQ(rc, ZUB_OK);
    ZUB_SetThreadCount(2);
    constexpr int kCallers = 4, kRounds = 3;
    std::vector<int> same(kCallers, 0);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.emplace_back([&, i] {
            for (int round = 0; round < kRounds; ++round) {
                int code = 0;
                same[size_t(i)] += zub_run(command, src, &code) == plain && code == ZUB_OK;
            }
        });
    for (std::thread& t : callers)
        t.join();
    ZUB_SetThreadCount(0);
    for (int i = 0; i < kCallers; ++i)
        EXPECT_EQ(same[size_t(i)], kRounds) << "caller " << i;
}

TEST(ZubThreads, AStopAnswerStopsEveryThread) {
    const ZubTestImage src = zub_pattern(523, 1003);
    // The row loop, and the stepped loop of the streamed blur.
    for (const char* command : {"Turbulence 0.2 1 3 10 0.8 0 0", "BlurFilter 0.02 0.03 2 2"})
        for (int threads : {1, 3, 8}) {
            ZUB_SetThreadCount(threads);
            struct Stop {
                int calls = 0;
                static int callback(const ZUB_CallData*, void* user) {
                    return ++static_cast<Stop*>(user)->calls < 5;
                }
            } stop;
            const ZUB_Progress record{&Stop::callback, &stop};
            int rc = 0;
            zub_run(command, src, &rc, nullptr, &record);
            EXPECT_EQ(rc, ZUB_ERROR_CANCELLED) << command;
            EXPECT_EQ(stop.calls, 5) << command << ": no report after the stop answer";
        }
    ZUB_SetThreadCount(0);
}

// libzub's loops run on worker threads that a child of fork does not have: the child starts
// its own. Each band of the child's loop holds until a second thread has taken one, so a
// child that counted the parent's workers as its own would hold until the test's time
// limit; the stepped loop must finish every item there too.
TEST(ZubThreads, AChildOfForkRunsItsLoopsOnWorkersOfItsOwn) {
    if (UNDER_THREAD_SANITIZER) GTEST_SKIP() << "the thread sanitizer ends such a child";
    ZUB_SetThreadCount(3);
    // The parent's workers are started.
    zub::for_row_bands(
        600, [](int, int) {}, nullptr, 1 << 20);
    const pid_t child = ::fork();
    if (child == 0) {
        std::mutex lock;
        std::set<std::thread::id> threads;
        std::atomic<int> rows{0};
        zub::for_row_bands(
            600,
            [&](int y0, int y1) {
                rows += y1 - y0;
                for (;;) {
                    {
                        std::lock_guard guard(lock);
                        threads.insert(std::this_thread::get_id());
                        if (threads.size() >= 2) break;
                    }
                    std::this_thread::yield();
                }
            },
            nullptr, 1 << 20);
        const zub::LoopStep steps[2] = {{5, 0, {-1, -1, -1, -1}, {-1, -1}},
                                        {5, 0, {0, -1, -1, -1}, {-1, -1}}};
        std::atomic<int> items{0};
        zub::for_steps(
            steps, 2, [&](int, int) { ++items; }, nullptr, 1 << 20);
        ::_exit(rows == 600 && items == 10 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ZUB_SetThreadCount(0);
}

// On one thread with progress the loop hands out bands of rows, as the threads get them:
// a band per row made every band's set-up (its buffers, the line it reads ahead) cost as
// much as its work, ten times the two-thread time of the motion blur.
TEST(ZubThreads, OneThreadRunsBandsOfRows) {
    ZUB_SetThreadCount(1);
    Progress reports;
    const ZUB_Progress record{&Progress::callback, &reports};
    zub::Progress progress(&record, 1);
    ASSERT_TRUE(progress.begin(1000));
    std::vector<int> rows(1000, 0);
    int bands = 0;
    const auto band = [&](int y0, int y1) {
        ++bands;
        for (int y = y0; y < y1; ++y)
            ++rows[std::size_t(y)];
    };
    EXPECT_TRUE(zub::for_row_bands(1000, band, &progress, 1 << 20));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 1), 1000) << "every row once";
    EXPECT_LE(bands, 1000 / 16 + 1);
    EXPECT_EQ(int(reports.currents.size()), 1001) << "still one report a row";
    ZUB_SetThreadCount(0);
}

// The stepped loop steps the progress only for steps whose items have all finished, so the
// bar never runs ahead of the work: a Cancel pressed while the last items run is asked for
// by the steps that come after them, and the loop answers it. The items that other threads
// take finish only once the calling thread, which steps the progress, has gone to sleep
// for want of work: whatever it stepped by then, it stepped while they still ran.
TEST(ZubThreads, TheSteppedLoopsProgressFollowsTheFinishedSteps) {
    constexpr int kSteps = 6, kItems = 5;
    zub::LoopStep steps[kSteps];
    long long units_before[kSteps + 1] = {0};
    for (int s = 0; s < kSteps; ++s) {
        steps[s].items = kItems;
        steps[s].units = 1 + s % 3;
        if (s > 0) steps[s].after[0] = s - 1;
        units_before[s + 1] = units_before[s] + steps[s].units;
    }
    struct Watch {
        std::atomic<int> finished_items{0};
        std::atomic<bool> cancel{false};
        const long long* units_before = nullptr;
        int ahead = 0;
        // The units due once the items counted finished are: whole steps only.
        static int callback(const ZUB_CallData* data, void* user) {
            auto* watch = static_cast<Watch*>(user);
            const int whole = watch->finished_items.load() / kItems;
            if (data->current > watch->units_before[whole]) ++watch->ahead;
            return watch->cancel.load() ? 0 : 1;
        }
    };
    for (int threads : {1, 3, 8})
        for (bool cancel_at_end : {false, true}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, cancel " << cancel_at_end);
            ZUB_SetThreadCount(threads);
            Watch watch;
            watch.units_before = units_before;
            const ZUB_Progress record{&Watch::callback, &watch};
            zub::Progress progress(&record, 1);
            ASSERT_TRUE(progress.begin(units_before[kSteps]));
            // The Cancel comes within the item that finishes last, after the bar would be
            // full if it ran ahead.
            const pid_t caller = ::gettid();
            const auto item = [&](int, int) {
                if (::gettid() != caller) {
                    while (!ThreadSleeps(caller))
                        std::this_thread::yield();
                }
                const int finished = watch.finished_items.fetch_add(1) + 1;
                if (cancel_at_end && finished == kSteps * kItems) watch.cancel.store(true);
            };
            const bool done = zub::for_steps(steps, kSteps, item, &progress, 1 << 20);
            EXPECT_EQ(watch.ahead, 0) << "units stepped before their steps finished";
            EXPECT_EQ(watch.finished_items.load(), kSteps * kItems);
            EXPECT_EQ(done, !cancel_at_end);
        }
    ZUB_SetThreadCount(0);
}
