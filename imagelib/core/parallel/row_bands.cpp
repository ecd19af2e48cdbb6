#include "core/parallel/row_bands.h"

#include <algorithm>
#include <atomic>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// Bands are small enough that a cancel reaches every thread within a band's time, and
// many enough per thread that uneven rows still share out.
constexpr int bands_per_thread = 8;
constexpr int max_band_rows = 16;
std::atomic<int64_t> work_per_thread{dDefaultWorkPerThread};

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

} // namespace

void dSetWorkPerThread(int64_t units) {
    work_per_thread.store(units > 0 ? units : 0, std::memory_order_relaxed);
}

int64_t dWorkPerThread() {
    return work_per_thread.load(std::memory_order_relaxed);
}

bool dRunRowBands(int rows, dRowBandFn fn, void* context, dProgress* progress, int64_t row_work,
                  int threads) {
    if (threads <= 0) threads = dThreadCount();
    threads = threads_for_work(threads, rows, row_work);
    if (rows <= 1 || threads <= 1 || inside_parallel_loop())
        return run_plain(rows, fn, context, progress);
    const int band = band_height(rows, threads);
    threads = std::min(threads, (rows + band - 1) / band);
    return dRunTeamBands(rows, band, threads, fn, context, progress);
}
