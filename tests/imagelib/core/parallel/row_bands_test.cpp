/*
 * Checks the loops that split rows into bands and share them among threads, and the rules that
 * choose how many threads there are. Most tests run a loop whose body marks its rows in a Visits,
 * then check the marks after the loop has returned. Some bodies wait on purpose until another
 * thread or caller reaches a certain point, so a loop that shares its work wrongly hangs instead
 * of failing a check. The thread count comes from dSetThreadCount, then from QUOR_THREADS, then
 * from a fallback.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/parallel/row_bands.h"
#include "support/progress_recorder.h"
#include "support/row_band_watch.h"
#include "support/thread_counts.h"
#include "support/thread_sanitizer.h"

namespace {

/// How often each row was visited, and on which threads.
struct Visits {
    // Atomics can be neither copied nor moved, so the vector gets its full size here and cannot
    // grow later; all counts start at 0.
    explicit Visits(int rows) : count(size_t(rows)) {}
    std::vector<std::atomic<int>> count;
    std::mutex lock;
    std::set<std::thread::id> threads;

    void band(int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            count[size_t(y)].fetch_add(1);
        // The lock covers only the set of ids. A thread is entered after its rows are counted, and
        // bodies that poll thread_count() rely on this entry to be released.
        std::lock_guard guard(lock);
        threads.insert(std::this_thread::get_id());
    }
    size_t thread_count() {
        std::lock_guard guard(lock);
        return threads.size();
    }
    // Counts rows reached at least once; a row visited twice does not show here, so tests for
    // exactly one visit read count itself.
    int visited() const {
        int n = 0;
        for (const auto& c : count)
            n += c.load() > 0;
        return n;
    }
};

// Gives the row loops a status object to write to; the cancel test reads the error code back from
// it.
struct Carrier : dStatusBase {};

/// Restores QUOR_THREADS as it was.
class EnvironmentScope {
  public:
    explicit EnvironmentScope(const char* value) {
        // The old value is copied because the pointer from getenv may become invalid once the
        // variable is changed below. had_ tells a variable set to empty text from one that was not
        // set.
        if (const char* old = std::getenv("QUOR_THREADS")) saved_ = old, had_ = true;
        if (value)
            setenv("QUOR_THREADS", value, 1);
        else
            unsetenv("QUOR_THREADS");
    }
    ~EnvironmentScope() {
        if (had_)
            setenv("QUOR_THREADS", saved_.c_str(), 1);
        else
            unsetenv("QUOR_THREADS");
    }

  private:
    std::string saved_;
    bool had_ = false;
};

} // namespace

TEST(RowBands, EveryRowOnceForEveryThreadCount) {
    for (int threads : {1, 2, 3, 8}) {
        ThreadCountScope scope(threads);
        // 0 rows must succeed without a visit, 1, 2 and 7 are fewer than the 8 threads, and 97 and
        // 1001 do not divide evenly by 2, 3 or 8.
        for (int rows : {0, 1, 2, 7, 97, 1001}) {
            Visits visits(rows);
            EXPECT_TRUE(dParallelRows(rows, [&](int y0, int y1) { visits.band(y0, y1); }));
            for (int y = 0; y < rows; ++y)
                ASSERT_EQ(visits.count[size_t(y)].load(), 1)
                    << "row " << y << " of " << rows << ", " << threads << " threads";
        }
    }
}

TEST(RowBands, OneThreadIsOnePlainCallOnTheCaller) {
    ThreadCountScope scope(1);
    std::vector<std::pair<int, int>> bands;
    std::thread::id where;
    // The body writes to the vector and the id without a lock, which is correct only while the
    // loop stays on the calling thread.
    dParallelRows(50, [&](int y0, int y1) {
        bands.emplace_back(y0, y1);
        where = std::this_thread::get_id();
    });
    EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, 50}}));
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(RowBands, SeveralThreadsShareTheWork) {
    ThreadCountScope scope(3);
    RowBandRecorder recorder;
    Visits visits(600);
    // The bands come from a shared queue, so on a busy machine the calling thread could run
    // them all before the team's other threads are scheduled: each band holds until a second
    // thread has taken one, however long that takes. A loop that ran on one thread, or whose
    // bands waited on each other, never gets there.
    dParallelRows(600, [&](int y0, int y1) {
        visits.band(y0, y1);
        // The band has already entered its own thread, so the count reaches 2 as soon as one other
        // thread has started a band.
        while (visits.thread_count() < 2)
            std::this_thread::yield();
    });
    EXPECT_GT(visits.threads.size(), 1u);
    EXPECT_LE(visits.threads.size(), 3u);
    const std::vector<WatchedLoop> loops = recorder.loops();
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].plan.threads, 3);
    EXPECT_EQ(loops[0].plan.band_units, 16);
    // 600 rows make 37 full bands of 16, which cover 592 rows, and a last band of 8.
    EXPECT_EQ(loops[0].bands, 600 / 16 + 1);
    EXPECT_TRUE(loops[0].every_unit_once());
    EXPECT_FALSE(loops[0].slot_outside_team);
}

TEST(RowBands, LoopsOfSeveralCallersAtOnceEachVisitEveryRowOnce) {
    ThreadCountScope scope(3);
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int loop = 0; loop < 20; ++loop) {
                // Each loop has its own counts, so a row that is lost shows as 0 and a row run
                // twice as 2, even while the other three callers' loops run.
                Visits visits(997);
                dParallelRows(997, [&](int y0, int y1) { visits.band(y0, y1); });
                for (const auto& count : visits.count)
                    wrong += count.load() != 1;
            }
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(RowBands, ALoopEndsWhileTheWorkersAreHeldInAnotherCallersBand) {
    ThreadCountScope scope(2);
    std::atomic<bool> held{false}, released{false};
    const auto wait_for = [&](const std::atomic<bool>& flag) {
        while (!flag)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // The other caller's worker holds its band until this caller's loop has ended: a loop
    // that waited for the held worker would never end, and the test's time limit fails it.
    std::thread other([&] {
        const std::thread::id caller = std::this_thread::get_id();
        dParallelRows(2, [&](int, int) {
            // The caller's own band waits until the worker has entered the other one; without this
            // the caller could take both rows and no worker would be held.
            if (std::this_thread::get_id() == caller) return wait_for(held);
            held = true;
            wait_for(released);
        });
    });
    // The second loop may start only once the worker is known to be held, or it would prove
    // nothing.
    wait_for(held);
    Visits visits(600);
    EXPECT_TRUE(dParallelRows(600, [&](int y0, int y1) { visits.band(y0, y1); }));
    // The release must come after the loop above has returned and before the join, since the other
    // thread cannot end until its worker is let go.
    released = true;
    other.join();
    EXPECT_TRUE(held.load());
    EXPECT_EQ(visits.visited(), 600);
}

TEST(RowBands, AChildOfForkSharesItsLoopsWithWorkersOfItsOwn) {
    if (UNDER_THREAD_SANITIZER) GTEST_SKIP() << "the thread sanitizer ends such a child";
    ThreadCountScope scope(3);
    // The parent's workers are started; a child of fork has none of them.
    dParallelRows(600, [](int, int) {});
    const pid_t child = ::fork();
    // The child reports through its exit status, as a failed check in its memory would not reach
    // the parent. It leaves by _exit so that it neither returns into the test runner nor runs the
    // parent's exit handlers.
    if (child == 0) {
        // Each band holds until a second thread has taken one: a child that counted the
        // parent's workers as its own would hold forever, and the test's time limit fails it.
        Visits visits(600);
        dParallelRows(600, [&](int y0, int y1) {
            visits.band(y0, y1);
            while (visits.thread_count() < 2)
                std::this_thread::yield();
        });
        ::_exit(visits.visited() == 600 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(RowBands, SmallWorkRunsPlainOnTheCallerWithTheDefaultShare) {
    ThreadCountScope scope(8);
    dSetWorkPerThread(dDefaultWorkPerThread);
    struct Case {
        int rows;
        int64_t row_work;
    };
    // The first two cases have too few rows to split, though a row work of 0 counts as costly. The
    // other two have enough rows but too little work: 40 * 100 = 4000, and 255 * 256 = 65280, just
    // under one share of 65536.
    for (const Case& c : {Case{7, 0}, Case{15, 0}, Case{40, 100}, Case{255, 256}}) {
        std::vector<std::pair<int, int>> bands;
        dRunRowBands(
            c.rows,
            [](void* context, int, int y0, int y1) {
                // The vector is filled without a lock, as the loop is expected to stay on the
                // caller; a split loop would show up as more than one pair.
                static_cast<std::vector<std::pair<int, int>>*>(context)->emplace_back(y0, y1);
            },
            &bands, nullptr, c.row_work);
        EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, c.rows}}))
            << c.rows << " rows of " << c.row_work;
    }
    // Enough work for the team: 600 costly rows, or 600 rows of 4000 pixels, are worth more
    // than eight shares, and 600 rows make more bands than threads. Four shares' work gets
    // four threads.
    struct Team {
        int rows;
        int64_t row_work;
        int threads;
    };
    // 600 * 4000 = 2400000 is over 36 shares of 65536, so the 8 threads are the limit; 256 * 1024
    // = 262144 is exactly 4 shares.
    for (const Team& t : {Team{600, 0, 8}, Team{600, 4000, 8}, Team{256, 1024, 4}}) {
        RowBandRecorder recorder;
        Visits visits(t.rows);
        dParallelRows(
            t.rows, [&](int y0, int y1) { visits.band(y0, y1); }, nullptr, t.row_work);
        const std::vector<WatchedLoop> loops = recorder.loops();
        ASSERT_EQ(loops.size(), 1u);
        EXPECT_EQ(loops[0].plan.threads, t.threads) << t.rows << " rows of " << t.row_work;
        EXPECT_GE(loops[0].bands, t.threads) << t.rows << " rows of " << t.row_work;
        EXPECT_TRUE(loops[0].every_unit_once());
        EXPECT_EQ(visits.visited(), t.rows);
    }
    dSetWorkPerThread(0);
}

TEST(RowBands, ProgressStepsEveryRowOnTheCallingThread) {
    for (int threads : {1, 2, 3, 8}) {
        ThreadCountScope scope(threads);
        const std::thread::id caller = std::this_thread::get_id();
        struct Reports {
            std::thread::id caller;
            std::vector<int> currents;
            bool elsewhere = false;
        } reports{caller, {}, false};
        // The callback appends without a lock, which relies on the rule under test: reports come
        // only from the thread that called the loop. elsewhere stays true once any report breaks
        // it.
        dMonitorArg monitor(
            [](const dMonitorCallData* data, void* user) {
                auto* r = static_cast<Reports*>(user);
                r->currents.push_back(data->current);
                r->elsewhere |= std::this_thread::get_id() != r->caller;
                return 1;
            },
            &reports);
        Carrier carrier;
        Visits visits(101);
        EXPECT_EQ(dParallelForEachRow(&carrier, &monitor, 7, 102, 0, 101,
                                      [&](int y) { visits.band(y, y + 1); }),
                  dOk);
        EXPECT_EQ(visits.visited(), 101);
        std::vector<int> expected;
        for (int i = 0; i <= 101; ++i)
            expected.push_back(i);
        // 0 is the begin report and 1 to 101 are the rows; the total was given as 102, one more
        // than the rows, so the finish is a report of its own.
        expected.push_back(102);
        EXPECT_EQ(reports.currents, expected) << threads << " threads";
        EXPECT_FALSE(reports.elsewhere);
    }
}

TEST(RowBands, CancelStopsEveryBand) {
    for (int threads : {1, 2, 3, 8}) {
        ThreadCountScope scope(threads);
        // The other threads hold their first band until the caller has cancelled, so what
        // runs after the cancel is exactly the bands in hand.
        struct Cancel {
            ProgressRecorder recorder;
            std::atomic<bool> done{false};
        } cancel;
        cancel.recorder.cancel_at = 3; // the report after the third row
        dMonitorArg monitor(
            [](const dMonitorCallData* data, void* user) {
                auto* c = static_cast<Cancel*>(user);
                int go_on = ProgressRecorder::callback(data, &c->recorder);
                // The flag is set only after the recorder has answered 0, so the waiting threads
                // go on only when the cancel has been decided.
                if (!go_on) c->done = true;
                return go_on;
            },
            &cancel);
        Carrier carrier;
        // With 16 rows to a band, 4000 rows make 250 bands, so the caller still finds one while up
        // to seven other threads each hold theirs.
        const int rows = 4000;
        const std::thread::id caller = std::this_thread::get_id();
        Visits visits(rows);
        int rc = dParallelForEachRow(&carrier, &monitor, 1, rows, 0, rows, [&](int y) {
            visits.band(y, y + 1);
            while (std::this_thread::get_id() != caller && !cancel.done)
                std::this_thread::yield();
        });
        EXPECT_EQ(rc, dErrCancelled);
        EXPECT_EQ(carrier.error(), dErrCancelled);
        // The reports are 0, 1, 2 and 3; a cancelled loop sends no finish report.
        EXPECT_EQ(cancel.recorder.calls.size(), 4u);
        // Alone, the caller stops right after its third row. In a team each thread may still
        // complete the band it holds, at most 16 rows.
        if (threads == 1)
            EXPECT_EQ(visits.visited(), 3);
        else
            EXPECT_LE(visits.visited(), threads * 16) << threads << " threads";
    }
}

TEST(RowBands, EachThreadKeepsItsScratchAcrossItsBands) {
    for (int threads : {1, 2, 3, 8}) {
        ThreadCountScope scope(threads);
        struct Scratch {
            std::thread::id owner;
            int bands = 0;
        };
        Visits visits(997);
        std::atomic<int> shared_scratch{0}, bands{0};
        dParallelRowsWithScratch<Scratch>(997, [&](Scratch& scratch, int y0, int y1) {
            // The first band run with a scratch records its thread, and each later band must find
            // the same one. The scratch is used without a lock, so two threads sharing one would
            // be a data race.
            if (scratch.bands++ == 0) scratch.owner = std::this_thread::get_id();
            if (scratch.owner != std::this_thread::get_id()) ++shared_scratch;
            ++bands;
            visits.band(y0, y1);
        });
        EXPECT_EQ(shared_scratch.load(), 0) << threads << " threads";
        EXPECT_EQ(visits.visited(), 997);
        if (threads == 1) {
            EXPECT_EQ(bands.load(), 1); // the plain loop: one call, one scratch
        }
    }
}

TEST(RowBands, FirstRowOffsetsTheRows) {
    ThreadCountScope scope(3);
    Carrier carrier;
    Visits visits(40);
    // The arguments after the id are the total 30, the first row 10 and the row count 30, so the
    // body gets rows 10 to 39 and not 0 to 29. Without a monitor the loop simply runs through.
    dParallelForEachRow(&carrier, nullptr, 1, 30, 10, 30, [&](int y) { visits.band(y, y + 1); });
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(visits.count[size_t(y)].load(), y >= 10 ? 1 : 0) << y;
}

TEST(RowBands, NestedLoopsRunPlainInsideABand) {
    ThreadCountScope scope(4);
    // One count for each pair of outer row y and inner row x, at y * 64 + x, so no two inner loops
    // share an entry.
    Visits visits(64 * 64);
    dParallelRows(64, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            dParallelRows(64, [&](int x0, int x1) { visits.band(y * 64 + x0, y * 64 + x1); });
    });
    EXPECT_EQ(visits.visited(), 64 * 64);
}

TEST(ThreadCount, CallThenEnvironmentThenProcessors) {
    {
        EnvironmentScope env(nullptr);
        EXPECT_GE(dThreadCount(), 1);
        dSetThreadCount(5);
        EXPECT_EQ(dThreadCount(), 5);
        // 0 withdraws the count set by the call, so the environment decides again; leaving the 5
        // in place would hide the "3" set below.
        dSetThreadCount(0);
    }
    EnvironmentScope env("3");
    EXPECT_EQ(dThreadCount(), 3);
    dSetThreadCount(2);
    EXPECT_EQ(dThreadCount(), 2); // the call wins over the environment
    dSetThreadCount(0);
    EXPECT_EQ(dThreadCount(), 3);
}

TEST(ThreadCount, BadEnvironmentValuesFallBack) {
    int fallback = 0;
    {
        EnvironmentScope env(nullptr);
        // The count with the variable unset is the reference, as it depends on the machine.
        fallback = dThreadCount();
    }
    // Each must be refused as a whole: "4x" does not count as 4, and "100000" is not cut down to
    // some upper limit.
    for (const char* bad : {"", "0", "-2", "x", "4x", "100000"}) {
        EnvironmentScope env(bad);
        EXPECT_EQ(dThreadCount(), fallback) << '"' << bad << '"';
    }
}

TEST(ThreadCount, EnvironmentOneRunsPlainOnTheCaller) {
    EnvironmentScope env("1");
    Visits visits(300);
    dParallelRows(300, [&](int y0, int y1) { visits.band(y0, y1); });
    // No count is set by a call in this test, so the "1" decides, and the caller must be the only
    // thread seen.
    EXPECT_EQ(visits.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}
