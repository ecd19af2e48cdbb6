#pragma once
// The library's one parallel loop: row-independent work (filters, effects, colour
// operations, compositing, resizing, warps) runs over bands of rows on the library's
// worker threads (band_team.h).
//
// Rules for a body: it writes only the rows of its band and reads nothing another band
// writes, so the result is byte for byte the plain loop's for any thread count. The body
// may run on any thread, several bands at once; progress reports and the cancel check
// stay on the calling thread. Nothing of a caller's images is shared with another caller:
// the threads work for one call and are done when it returns.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/model/progress.h"
#include "core/parallel/band_team.h"
#include "core/parallel/thread_count.h"
#include "core/status/status.h"

/// The work units (pixels of the cheapest kernels) a thread must have before the loop
/// starts it: a thread's start costs about as much as 64K of them on an idle machine, and
/// far more on a loaded one.
inline constexpr int64_t dDefaultWorkPerThread = int64_t(1) << 16;
/// What one row counts when its caller gives no row work: a row of a costly kernel.
inline constexpr int64_t dUnknownRowWork = 4096;

/// Sets the work per thread of the loops that start from now on (dDefaultWorkPerThread
/// when never set; 0 starts the team for any loop of two rows or more, as the tests that
/// compare thread counts on small images need).
void dSetWorkPerThread(int64_t units);
/// The work per thread the next loop uses.
int64_t dWorkPerThread();

/// Runs fn over bands that cover [0, rows) once each. With progress, the calling thread
/// steps it once per finished row (in the plain loop, after each row); a step that answers
/// "cancel" stops every band before its next band starts and makes the call return false.
/// The caller reports begin and finish itself. row_work, the pixels (or like units) one row
/// costs: rows x row_work below dWorkPerThread() runs the plain loop, and more work gets
/// one thread per dWorkPerThread() units; 0 counts a row as dUnknownRowWork. threads
/// bounds the thread count (0: dThreadCount()).
bool dRunRowBands(int rows, dRowBandFn fn, void* context, dProgress* progress, int64_t row_work = 0,
                  int threads = 0);

/// dRunRowBands for any callable band(y0, y1).
template <class Band>
bool dParallelRows(int rows, Band&& band, dProgress* progress = nullptr, int64_t row_work = 0) {
    using Body = std::remove_reference_t<Band>;
    auto call = [](void* context, int, int y0, int y1) { (*static_cast<Body*>(context))(y0, y1); };
    void* context = const_cast<void*>(static_cast<const void*>(&band));
    return dRunRowBands(rows, call, context, progress, row_work);
}

/// dParallelRows with state of its own on each thread: band(scratch, y0, y1), where a
/// thread's Scratch (default-constructed) lives across all its bands, as one Scratch lives
/// across every row of the plain loop. Memory a band takes for it must not throw out of the
/// band: catch and record the failure. threads as for dRunRowBands (1: the plain loop).
template <class Scratch, class Band>
bool dParallelRowsWithScratch(int rows, Band&& band, dProgress* progress = nullptr,
                              int64_t row_work = 0, int threads = 0) {
    struct Context {
        Band& band;
        std::vector<Scratch> scratch;
    } context{band, std::vector<Scratch>(std::size_t(threads > 0 ? threads : dThreadCount()))};
    auto call = [](void* c, int slot, int y0, int y1) {
        auto* self = static_cast<Context*>(c);
        self->band(self->scratch[std::size_t(slot)], y0, y1);
    };
    return dRunRowBands(rows, call, &context, progress, row_work, int(context.scratch.size()));
}

/// The parallel form of dForEachRow (core/model/operation_frame.h), with its progress
/// protocol: row(y) for y = first .. first + count - 1, one report of current 0, a step per
/// finished row, a last report of current = total; a cancel records dErrCancelled in the
/// carrier's status. row must follow the band rules above; row_work as for dRunRowBands.
template <class RowFn>
int dParallelForEachRow(const dStatusBase* carrier, const dMonitorArg* monitor, int id, int total,
                        int first, int count, RowFn&& row, int64_t row_work = 0) {
    dProgress progress(id, total, monitor);
    progress.begin();
    auto band = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            row(first + y);
    };
    if (!dParallelRows(count, band, progress.active() ? &progress : nullptr, row_work))
        return carrier->set_error(dErrCancelled);
    progress.finish();
    return dOk;
}
