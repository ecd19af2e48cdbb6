#include "team/band_team.h"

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

namespace team {
namespace {

// The kernel waits on the int that std::atomic<int> holds.
static_assert(sizeof(std::atomic<int>) == sizeof(int));

constexpr int kMaxWorkers = 255;

thread_local bool in_band = false;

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
    BandFn fn = nullptr;
    void* context = nullptr;
    int units = 0;
    int band = 1;
    int threads = 1;
    std::atomic<int64_t> next{0};     // the first unit of the next band to hand out
    std::atomic<int> settled{0};      // units whose band ran, or was dropped after a stop
    std::atomic<int> slots{1};        // the slot of the next worker to join
    std::atomic<int> caller_waits{0}; // the caller sleeps on settled, or is about to
    std::atomic<bool> stop{false};

    /// Takes the next band; false when every band is taken.
    bool take(int& first, int& end) {
        const int64_t start = next.fetch_add(band, std::memory_order_relaxed);
        if (start >= units) return false;
        first = int(start);
        end = int(std::min<int64_t>(units, start + band));
        return true;
    }

    /// Runs a band taken (unless the loop stopped) and counts its units settled, waking the
    /// caller if it sleeps.
    void run(int slot, int first, int end) {
        if (!stop.load(std::memory_order_relaxed)) {
            in_band = true;
            fn(context, slot, first, end);
            in_band = false;
        }
        settled.fetch_add(end - first, std::memory_order_seq_cst);
        if (caller_waits.load(std::memory_order_seq_cst)) futex_wake(settled, 1);
    }

    /// A worker's part: bands until none is left.
    void work(int slot) {
        int first = 0, end = 0;
        while (take(first, end))
            run(slot, first, end);
    }

    /// The caller's wait for bands other threads hold: returns the units settled, once more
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

/// The calling thread's reports of one loop: a false report stops the loop's bands.
class Reports {
  public:
    Reports(TeamLoop& loop, SettledFn settled, void* context)
        : loop_(loop), settled_(settled), context_(context) {}

    void report(int settled) {
        if (!settled_ || stopped_ || settled_(context_, settled)) return;
        stopped_ = true;
        loop_.stop.store(true, std::memory_order_relaxed);
    }
    bool stopped() const { return stopped_; }

  private:
    TeamLoop& loop_;
    const SettledFn settled_;
    void* const context_;
    bool stopped_ = false;
};

} // namespace

bool run_bands(int units, int band, int threads, BandFn fn, void* context, SettledFn settled,
               void* settled_context) {
    auto loop = std::make_shared<TeamLoop>();
    loop->fn = fn;
    loop->context = context;
    loop->units = units;
    loop->band = std::max(1, band);
    loop->threads = threads;
    workers().offer(loop);
    Reports reports(*loop, settled, settled_context);
    int first = 0, end = 0;
    while (loop->take(first, end)) {
        loop->run(0, first, end);
        reports.report(loop->settled.load(std::memory_order_acquire));
    }
    // Every band is taken: wait for those the workers hold, reporting as they end.
    for (int done = loop->settled.load(std::memory_order_acquire); done < units;
         done = loop->wait_beyond(done))
        reports.report(done);
    reports.report(units);
    return !reports.stopped();
}

bool inside_band() {
    return in_band;
}

} // namespace team
