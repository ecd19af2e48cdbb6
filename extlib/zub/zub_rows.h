#pragma once
// libzub's row-band loop: the rows of an effect over OpenMP threads, the progress and its
// stop answer on the calling thread. Every effect writes each destination row from the
// source planes alone, so any split gives the bytes of the plain loop.

#include <type_traits>

namespace zub {

class Progress;

/// A band body: rows [y0, y1).
using RowBandFn = void (*)(void* context, int y0, int y1);

/// The thread count of the next loop: ZUB_SetThreadCount's, else "QUOR_THREADS", else the
/// processors of the process's affinity mask; 1 is the plain loop on the calling thread.
int thread_count();

/// Runs fn over bands covering [0, rows) once each, stepping progress on the calling
/// thread: steps units over the whole loop (one per row when steps < 0), handed out as the
/// rows finish; false when a step answered stop (every thread stops before its next band).
/// Without progress the loop cannot stop. row_pixels keeps small images on fewer threads:
/// a thread's start costs about as much as 64K pixels of the cheapest commands.
bool run_row_bands(int rows, RowBandFn fn, void* context, Progress* progress, long long row_pixels,
                   long long steps = -1);

/// run_row_bands for any callable band(y0, y1).
template <class Band>
bool for_row_bands(int rows, Band&& band, Progress* progress, long long row_pixels,
                   long long steps = -1) {
    using Body = std::remove_reference_t<Band>;
    const auto call = [](void* context, int y0, int y1) { (*static_cast<Body*>(context))(y0, y1); };
    return run_row_bands(rows, call, const_cast<void*>(static_cast<const void*>(&band)), progress,
                         row_pixels, steps);
}

} // namespace zub
