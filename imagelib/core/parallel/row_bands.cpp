#include "core/parallel/row_bands.h"

#include <algorithm>
#include <atomic>

#include "core/parallel/band_loop.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// Bands are small enough that a cancel reaches every thread within a band's time, and
// many enough per thread that uneven rows still share out.
constexpr int bands_per_thread = 8;
constexpr int max_band_rows = 16;
std::atomic<int64_t> work_per_thread{dDefaultWorkPerThread};
std::atomic<const dRowBandWatch*> row_band_watch{nullptr};

int band_height(int rows, int threads) {
    return std::clamp(rows / (threads * bands_per_thread), 1, max_band_rows);
}

/// The plain loop on the calling thread: the whole range at once without progress, else
/// row by row with a step after each.
bool run_plain(int rows, dRowBandFn fn, void* context, dProgress* progress) {
    if (!progress) {
        if (rows > 0) fn(context, 0, 0, rows);
        return true;
    }
    for (int y = 0; y < rows; ++y) {
        fn(context, 0, y, y + 1);
        if (!progress->step()) return false;
    }
    return true;
}

/// Within a band of this loop, or of an OpenMP loop of another library's.
bool inside_parallel_loop() {
#ifdef _OPENMP
    if (omp_in_parallel()) return true;
#endif
    return dInsideTeamBand();
}

/// The thread count the loop's work is worth: 1 (the plain loop) below one thread's share.
int threads_for_work(int threads, int rows, int64_t row_work) {
    const int64_t share = work_per_thread.load(std::memory_order_relaxed);
    if (share <= 0) return threads;
    const int64_t work = int64_t(rows) * (row_work > 0 ? row_work : dUnknownRowWork);
    return int(std::min<int64_t>(threads, work / share));
}

/// The loop's decision: the plain loop (one thread) for one row, for little work or inside
/// another loop's band; else a team of at most one thread per share of the work, and no more
/// threads than bands.
dRowBandPlan plan_loop(int rows, int64_t row_work, int threads) {
    if (threads <= 0) threads = dThreadCount();
    threads = threads_for_work(threads, rows, row_work);
    if (rows > 1 && threads > 1 && !inside_parallel_loop()) {
        const int band = band_height(rows, threads);
        return {rows, band, std::min(threads, (rows + band - 1) / band)};
    }
    return {rows, rows, 1};
}

/// Runs the plan's bands: the plain loop, or the team taking bands in row order until none
/// are left or the calling thread's progress cancelled.
bool run_plan(const dRowBandPlan& plan, dRowBandFn fn, void* context, dProgress* progress) {
    if (plan.threads <= 1) return run_plain(plan.units, fn, context, progress);
    return dRunTeamBands(plan.units, plan.band_units, plan.threads, fn, context, progress);
}

/// A band body with the watch told of each band after it.
struct WatchedBody {
    dRowBandFn fn;
    void* context;
    const dRowBandWatch* watch;
};

void run_watched_band(void* body, int slot, int y0, int y1) {
    const auto* watched = static_cast<const WatchedBody*>(body);
    watched->fn(watched->context, slot, y0, y1);
    watched->watch->band(watched->watch->context, slot, y0, y1);
}

} // namespace

void dWatchRowBands(const dRowBandWatch* watch) {
    row_band_watch.store(watch, std::memory_order_release);
}

void dSetWorkPerThread(int64_t units) {
    work_per_thread.store(units > 0 ? units : 0, std::memory_order_relaxed);
}

int64_t dWorkPerThread() {
    return work_per_thread.load(std::memory_order_relaxed);
}

bool dRunRowBands(int rows, dRowBandFn fn, void* context, dProgress* progress, int64_t row_work,
                  int threads) {
    const dRowBandPlan plan = plan_loop(rows, row_work, threads);
    const dRowBandWatch* watch = row_band_watch.load(std::memory_order_acquire);
    if (!watch || inside_parallel_loop()) return run_plan(plan, fn, context, progress);
    watch->planned(watch->context, plan);
    WatchedBody watched{fn, context, watch};
    return run_plan(plan, run_watched_band, &watched, progress);
}
