#include "core/parallel/band_team.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel waits on the int that std::atomic<int> holds.
static_assert(sizeof(std::atomic<int>) == sizeof(int));

constexpr int kMaxWorkers = 255;

thread_local bool inside_band = false;

void futex_wait(std::atomic<int>& word, int value) {
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr,
            0);
}

void futex_wake(std::atomic<int>& word, int count) {
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr,
            0);
}

/// One loop, shared by its caller and the workers that join it. A worker keeps it alive
/// as long as it looks at it: a worker late for the loop finds no band left and touches
/// nothing of the caller's.
struct TeamLoop {
    dRowBandFn fn = nullptr;
    void* context = nullptr;
    int rows = 0;
    int band = 1;
    int threads = 1;
    std::atomic<int64_t> next{0};     // the first row of the next band to hand out
    std::atomic<int> settled{0};      // rows whose band ran, or was dropped after a stop
    std::atomic<int> slots{1};        // the slot of the next worker to join
    std::atomic<int> caller_waits{0}; // the caller sleeps on settled, or is about to
    std::atomic<bool> stop{false};

    /// Takes the next band; false when every band is taken.
    bool take(int& y0, int& y1) {
        const int64_t first = next.fetch_add(band, std::memory_order_relaxed);
        if (first >= rows) return false;
        y0 = int(first);
        y1 = int(std::min<int64_t>(rows, first + band));
        return true;
    }

    /// Runs a band taken (unless the loop stopped) and counts its rows settled, waking the
    /// caller if it sleeps.
    void run(int slot, int y0, int y1) {
        if (!stop.load(std::memory_order_relaxed)) {
            inside_band = true;
            fn(context, slot, y0, y1);
            inside_band = false;
        }
        settled.fetch_add(y1 - y0, std::memory_order_seq_cst);
        if (caller_waits.load(std::memory_order_seq_cst)) futex_wake(settled, 1);
    }

    /// A worker's part: bands until none is left.
    void work(int slot) {
        int y0 = 0, y1 = 0;
        while (take(y0, y1))
            run(slot, y0, y1);
    }

    /// The caller's wait for bands other threads hold: returns the rows settled, once more
    /// than seen are.
    int wait_beyond(int seen) {
        caller_waits.store(1, std::memory_order_seq_cst);
        if (settled.load(std::memory_order_seq_cst) == seen) futex_wait(settled, seen);
        caller_waits.store(0, std::memory_order_relaxed);
        return settled.load(std::memory_order_acquire);
    }
};

/// The workers, never ended (they sleep in the kernel while no loop wants them), and the
/// loop they join next.
class Workers {
  public:
    /// Offers loop to loop.threads - 1 workers, starting those not yet started.
    void offer(const std::shared_ptr<TeamLoop>& loop) {
        const int wanted = std::min(loop->threads - 1, kMaxWorkers);
        {
            std::lock_guard guard(lock_);
            start(wanted);
            loop_ = loop;
            offers_.fetch_add(1, std::memory_order_release);
        }
        futex_wake(offers_, wanted);
    }

    /// Around a fork: the lock is held across it, so that the child never inherits it held
    /// by a worker; the child, which has none of the workers, starts its own when it needs
    /// them.
    void before_fork() { lock_.lock(); }
    void after_fork_in_parent() { lock_.unlock(); }
    void after_fork_in_child() {
        started_ = 0;
        loop_.reset();
        lock_.unlock();
    }

  private:
    /// Starts workers up to count; fewer when the system has no more threads to give.
    void start(int count) {
        for (; started_ < count; ++started_) {
            try {
                std::thread([this] { serve(); }).detach();
            } catch (const std::system_error&) {
                return;
            }
        }
    }

    /// A worker's life: joins each loop offered while it still has a free slot.
    void serve() {
        for (int seen = 0;;) {
            const int offers = offers_.load(std::memory_order_acquire);
            if (offers == seen) {
                futex_wait(offers_, offers);
                continue;
            }
            seen = offers;
            std::shared_ptr<TeamLoop> loop;
            {
                std::lock_guard guard(lock_);
                loop = loop_;
            }
            const int slot = loop->slots.fetch_add(1, std::memory_order_relaxed);
            if (slot < loop->threads) loop->work(slot);
        }
    }

    std::mutex lock_;
    std::shared_ptr<TeamLoop> loop_; // the loop offered last
    std::atomic<int> offers_{0};     // counts the loops offered, for the sleeping workers
    int started_ = 0;
};

Workers& workers() {
    // Left to the end of the process: the workers sleep on it.
    static Workers* const all = [] {
        auto* made = new Workers;
        ::pthread_atfork([] { workers().before_fork(); }, [] { workers().after_fork_in_parent(); },
                         [] { workers().after_fork_in_child(); });
        return made;
    }();
    return *all;
}

/// Steps the progress for the rows settled since the last report; false when a step
/// cancelled.
bool catch_up(dProgress* progress, int settled, int& reported) {
    for (; reported < settled; ++reported)
        if (!progress->step()) return false;
    return true;
}

} // namespace

bool dRunTeamBands(int rows, int band, int threads, dRowBandFn fn, void* context,
                   dProgress* progress) {
    auto loop = std::make_shared<TeamLoop>();
    loop->fn = fn;
    loop->context = context;
    loop->rows = rows;
    loop->band = std::max(1, band);
    loop->threads = threads;
    workers().offer(loop);
    int reported = 0;
    bool cancelled = false;
    int y0 = 0, y1 = 0;
    while (loop->take(y0, y1)) {
        loop->run(0, y0, y1);
        if (progress && !cancelled &&
            !catch_up(progress, loop->settled.load(std::memory_order_acquire), reported)) {
            cancelled = true;
            loop->stop.store(true, std::memory_order_relaxed);
        }
    }
    // Every band is taken: wait for those the workers hold, stepping the progress.
    for (int settled = loop->settled.load(std::memory_order_acquire); settled < rows;
         settled = loop->wait_beyond(settled))
        if (progress && !cancelled && !catch_up(progress, settled, reported)) {
            cancelled = true;
            loop->stop.store(true, std::memory_order_relaxed);
        }
    return !cancelled && (!progress || catch_up(progress, rows, reported));
}

bool dInsideTeamBand() {
    return inside_band;
}
