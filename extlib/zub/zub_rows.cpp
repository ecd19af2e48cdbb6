#include "zub/zub_rows.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "team/band_team.h"
#include "zub/zub.h"
#include "zub/zub_job.h"

namespace zub {
namespace {

constexpr int kMaxThreads = 256;
// Bands of at most 16 rows, about eight per thread: a stop reaches every thread within a
// band's time, and uneven rows still share out.
constexpr int kBandsPerThread = 8;
constexpr int kMaxBandRows = 16;
constexpr long long kPixelsPerThread = 1 << 16;

std::atomic<int> set_count{0};

int environment_count() {
    const char* text = std::getenv("QUOR_THREADS");
    if (!text || !*text) return 0;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || *end || value < 1 || value > kMaxThreads) return 0;
    return int(value);
}

int processor_count() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::clamp(CPU_COUNT(&set), 1, kMaxThreads);
}

/// The progress of one loop: the units due once rows of the loop's rows are finished.
class LoopProgress {
  public:
    LoopProgress(Progress* progress, int rows, long long steps)
        : progress_(progress), rows_(rows), steps_(steps < 0 ? rows : steps) {}
    /// Steps up to the units due for finished rows; false when a step answered stop.
    bool reach(int finished) {
        if (!progress_) return true;
        const long long due = rows_ > 0 ? finished * steps_ / rows_ : steps_;
        for (; reported_ < due; ++reported_)
            if (!progress_->step()) return false;
        return true;
    }

  private:
    Progress* progress_;
    long long rows_;
    long long steps_;
    long long reported_ = 0;
};

/// The loop on the calling thread: the whole range in one call without progress, else
/// bands of the threads' size, so that a band's set-up (its buffers, the lines it reads
/// ahead) costs no more on one thread than on many, and a stop still comes within a band.
bool run_plain(int rows, RowBandFn fn, void* context, LoopProgress& progress, bool whole) {
    const int band = whole ? rows : kMaxBandRows;
    for (int y0 = 0; y0 < rows; y0 += band) {
        const int y1 = std::min(rows, y0 + band);
        fn(context, y0, y1);
        if (!progress.reach(y1)) return false;
    }
    return progress.reach(rows);
}

// Pauses a thread that found no item ready spins for before it sleeps until an item ends.
constexpr int kSpins = 256;
// Steps a free thread looks through for a ready item, from the first step not yet done:
// the rings the blurs stream through let a few blocks of every pass run ahead, no more.
constexpr int kWindowSteps = 128;

// The kernel waits on the int that std::atomic<int> holds.
static_assert(sizeof(std::atomic<int>) == sizeof(int));

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

/// The shared state of one run_steps loop.
class StepLoop {
  public:
    StepLoop(const LoopStep* steps, int count, StepItemFn fn, void* context, Progress* progress)
        : steps_(steps), count_(count), fn_(fn), context_(context), progress_(progress),
          first_(std::size_t(count) + 1, 0), left_(std::size_t(count)),
          unclaimed_(std::size_t(count)) {
        for (int s = 0; s < count; ++s) {
            first_[std::size_t(s) + 1] = first_[std::size_t(s)] + steps[s].items;
            left_[std::size_t(s)].store(steps[s].items, std::memory_order_relaxed);
            unclaimed_[std::size_t(s)].store(steps[s].items, std::memory_order_relaxed);
        }
        states_ = std::vector<std::atomic<uint8_t>>(std::size_t(first_.back()));
    }

    /// One thread's part: ready items until every item is taken or the loop stopped, first
    /// those dealt to slot of threads. The caller alone steps the progress, also while it
    /// waits, and at the end waits for every item.
    void work(int slot, int threads, bool caller) {
        for (int spin = 0;;) {
            const int ends = ends_.load(std::memory_order_acquire);
            if (caller && !report()) return;
            if (stopped()) return;
            int step = 0, item = 0;
            if (claim(slot, threads, step, item)) {
                run(step, item);
                spin = 0;
                continue;
            }
            if (claimed_.load(std::memory_order_acquire) == first_.back()) break;
            idle(ends, spin);
        }
        if (!caller) return;
        for (int spin = 0;;) {
            const int ends = ends_.load(std::memory_order_acquire);
            if (!report() || stopped() || all_done()) return;
            idle(ends, spin);
        }
    }

    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

  private:
    enum : uint8_t { kFree, kClaimed, kDone };

    std::atomic<uint8_t>& state(int step, int item) {
        return states_[std::size_t(first_[std::size_t(step)] + item)];
    }
    bool done(int step) const {
        return step < 0 || left_[std::size_t(step)].load(std::memory_order_acquire) == 0;
    }
    bool all_done() const {
        for (int s = count_ - 1; s >= 0; --s)
            if (!done(s)) return false;
        return true;
    }

    /// Whether the steps step names in after are done.
    bool ready(int step) const {
        for (int after : steps_[step].after)
            if (!done(after)) return false;
        return true;
    }

    /// Whether item's own items of the steps step names in along are done.
    bool ready(int step, int item) {
        for (int along : steps_[step].along)
            if (along >= 0 && state(along, item).load(std::memory_order_acquire) != kDone)
                return false;
        return true;
    }

    /// Takes the first ready item within the window from the first step not done that
    /// thread slot of threads owns, else the first ready item; false when none is.
    bool claim(int slot, int threads, int& step, int& item) {
        int low = low_.load(std::memory_order_relaxed);
        const int start = low;
        while (low < count_ && done(low))
            ++low;
        if (low != start) low_.store(low, std::memory_order_relaxed);
        const int end = std::min(count_, low + kWindowSteps);
        return claim_in(low, end, slot, threads, step, item) ||
               claim_in(low, end, -1, threads, step, item);
    }

    /// The first ready item of steps [low, end) that thread slot owns (any item when slot is
    /// -1): a step's items go to the threads in runs of neighbours, so that the items that
    /// carry on a strip of the picture run on one core and find what their strip's item
    /// before left in its cache.
    bool claim_in(int low, int end, int slot, int threads, int& step, int& item) {
        for (int s = low; s < end; ++s) {
            if (unclaimed_[std::size_t(s)].load(std::memory_order_relaxed) == 0 || !ready(s))
                continue;
            const int items = steps_[s].items;
            const int i0 = slot < 0 ? 0 : int((long long)slot * items / threads);
            const int i1 = slot < 0 ? items : int((long long)(slot + 1) * items / threads);
            for (int i = i0; i < i1; ++i) {
                std::atomic<uint8_t>& slot = state(s, i);
                uint8_t expected = kFree;
                if (slot.load(std::memory_order_relaxed) != kFree || !ready(s, i) ||
                    !slot.compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel))
                    continue;
                unclaimed_[std::size_t(s)].fetch_sub(1, std::memory_order_relaxed);
                claimed_.fetch_add(1, std::memory_order_release);
                step = s, item = i;
                return true;
            }
        }
        return false;
    }

    /// Runs an item and marks it done: a step's last item wakes every sleeper (the steps
    /// after it may all be ready), another item one (the item that carries on its strip).
    void run(int step, int item) {
        fn_(context_, step, item);
        state(step, item).store(kDone, std::memory_order_release);
        const bool last = left_[std::size_t(step)].fetch_sub(1, std::memory_order_acq_rel) == 1;
        end_item(last);
    }

    /// Waits for the next item to end (spinning a while first), unless one ended since
    /// ends was read. The sleep is the kernel's wait on ends_ itself: std::atomic's wait
    /// yields the processor four times before it sleeps, and beside a busy program each
    /// yield hands that program a whole time slice, during which the item that ends may be
    /// the one this thread was to take next.
    void idle(int ends, int& spin) {
        if (spin++ < kSpins) {
            pause();
            return;
        }
        // Counted before ends_ is read again: an item ending after that read sees the
        // sleeper and wakes it, and one ending before it makes the kernel's wait return.
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        if (ends_.load(std::memory_order_seq_cst) == ends)
            syscall(SYS_futex, reinterpret_cast<int*>(&ends_), FUTEX_WAIT_PRIVATE, ends, nullptr,
                    nullptr, 0);
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }

    /// Counts an item ended (or the stop) and wakes one sleeper, or every one.
    void end_item(bool all) {
        ends_.fetch_add(1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
        syscall(SYS_futex, reinterpret_cast<int*>(&ends_), FUTEX_WAKE_PRIVATE, all ? INT32_MAX : 1,
                nullptr, nullptr, 0);
    }

    /// Steps the units of the steps done in order from the first; false (stopping every
    /// thread) when a step answered stop.
    bool report() {
        if (!progress_) return true;
        for (; reported_ < count_ && done(reported_); ++reported_)
            for (long long unit = 0; unit < steps_[reported_].units; ++unit)
                if (!progress_->step()) {
                    stopped_.store(true, std::memory_order_relaxed);
                    end_item(true);
                    return false;
                }
        return true;
    }

    const LoopStep* steps_;
    const int count_;
    const StepItemFn fn_;
    void* const context_;
    Progress* const progress_;
    std::vector<long long> first_;             // the first item of each step, over the loop
    std::vector<std::atomic<int>> left_;       // the items of each step not yet finished
    std::vector<std::atomic<int>> unclaimed_;  // the items of each step no thread took yet
    std::vector<std::atomic<uint8_t>> states_; // every item: free, claimed or done
    std::atomic<long long> claimed_{0};
    std::atomic<int> low_{0};      // no step before it is left undone (a hint)
    std::atomic<int> ends_{0};     // counts the items ended (and the stop), for the sleepers
    std::atomic<int> sleepers_{0}; // threads in the kernel's wait on ends_, or about to be
    std::atomic<bool> stopped_{false};
    int reported_ = 0; // steps whose units the caller stepped
};

} // namespace

int thread_count() {
    if (int count = set_count.load(std::memory_order_relaxed)) return count;
    if (int count = environment_count()) return count;
    return processor_count();
}

bool run_row_bands(int rows, RowBandFn fn, void* context, Progress* progress, long long row_pixels,
                   long long steps) {
    int threads = int(std::min<long long>(thread_count(), rows * row_pixels / kPixelsPerThread));
    LoopProgress loop(progress, rows, steps);
    if (rows <= 1 || threads <= 1 || team::inside_band())
        return run_plain(rows, fn, context, loop, !progress);
    const int band = std::clamp(rows / (threads * kBandsPerThread), 1, kMaxBandRows);
    threads = std::min(threads, (rows + band - 1) / band);
    // The calling thread (slot 0) alone steps the progress, for the rows finished by any
    // thread.
    struct Body {
        RowBandFn fn;
        void* context;
    } body{fn, context};
    const auto run = [](void* c, int, int y0, int y1) {
        const Body& b = *static_cast<const Body*>(c);
        b.fn(b.context, y0, y1);
    };
    const auto reach = [](void* c, int finished) {
        return static_cast<LoopProgress*>(c)->reach(finished);
    };
    return team::run_bands(rows, band, threads, run, &body, reach, &loop);
}

bool run_steps(const LoopStep* steps, int count, StepItemFn fn, void* context, Progress* progress,
               long long item_pixels) {
    StepLoop loop(steps, count, fn, context, progress);
    long long items = 0;
    for (int s = 0; s < count; ++s)
        items += steps[s].items;
    int threads = int(std::min<long long>(thread_count(), items * item_pixels / kPixelsPerThread));
    if (threads > 1 && !team::inside_band()) {
        // Each band is one thread's part; its first unit names the items dealt to it. A
        // band a late worker would have taken finds every item taken. Where workers took
        // every band, the calling thread's part (the progress) runs once they are done.
        struct Team {
            StepLoop* loop;
            int threads;
            bool caller_ran;
        } team_part{&loop, threads, false};
        const auto part = [](void* c, int slot, int first, int) {
            Team& t = *static_cast<Team*>(c);
            if (slot == 0) t.caller_ran = true;
            t.loop->work(first, t.threads, slot == 0);
        };
        team::run_bands(threads, 1, threads, part, &team_part, nullptr, nullptr);
        if (!team_part.caller_ran) loop.work(0, threads, true);
        return !loop.stopped();
    }
    loop.work(0, 1, true);
    return !loop.stopped();
}

} // namespace zub

extern "C" __attribute__((visibility("default"))) void ZUB_SetThreadCount(int count) {
    zub::set_count.store(std::clamp(count, 0, zub::kMaxThreads), std::memory_order_relaxed);
}
