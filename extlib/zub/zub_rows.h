#pragma once
// libzub's row-band loop: the rows of an effect over the shared worker threads
// (extlib/team), the progress and its stop answer on the calling thread. Every effect
// writes each destination row from the source planes alone, so any split gives the bytes
// of the plain loop.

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

/// One step of a stepped loop: items [0, items) that may run in any order on any thread,
/// once every item of the earlier steps it names in after has finished, and item i once
/// item i of the earlier steps it names in along (steps of as many items: a strip of the
/// picture each step carries on) has finished; -1 names none. Units of progress once the
/// step and every step before it are done.
struct LoopStep {
    int items = 0;
    long long units = 0;
    int after[4] = {-1, -1, -1, -1};
    int along[2] = {-1, -1};
};

/// An item body: item of step.
using StepItemFn = void (*)(void* context, int step, int item);

/// Runs the items of steps [0, count) over threads within one thread loop. A thread that
/// comes free takes the first item, in step order, whose steps and items it waits for have
/// finished, first among its own (each step's items dealt out in runs of neighbours, so
/// that item i of every step runs on one core as long as that core keeps up), so that a thread the
/// machine holds back in an item delays only the items that need it, while the others take what is
/// ready further on. Steps the progress on the calling thread; false when a step answered stop.
/// item_pixels keeps small work on fewer threads, as run_row_bands's.
bool run_steps(const LoopStep* steps, int count, StepItemFn fn, void* context, Progress* progress,
               long long item_pixels);

/// run_steps for any callable item(step, item).
template <class Item>
bool for_steps(const LoopStep* steps, int count, Item&& item, Progress* progress,
               long long item_pixels) {
    using Body = std::remove_reference_t<Item>;
    const auto call = [](void* context, int step, int i) {
        (*static_cast<Body*>(context))(step, i);
    };
    return run_steps(steps, count, call, const_cast<void*>(static_cast<const void*>(&item)),
                     progress, item_pixels);
}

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
