#pragma once
// The library's row-band loop for the programs' own work: independent units (strips of a
// picture, say) shared out over the library's threads, as the library shares its rows.

#include <cstdint>

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// A body: does units [first, end) on the thread numbered slot (0 .. the loop's thread
/// count - 1; the calling thread is 0).
using dBandFn = void (*)(void* context, int slot, int first, int end);

/// Runs fn over ranges that cover [0, units) once each, as the library's row-band loop
/// runs rows: units x unit_work (in pixels of the cheapest kernels) decides how many
/// threads the work is worth, at most `threads` (0: dThreadCount()); little work runs on
/// the calling thread alone. A body writes only what its units own.
void dRunBands(int units, dBandFn fn, void* context, int64_t unit_work, int threads);

/// What a loop (this one or the library's own over rows) decided before its first band: the
/// units it covers, the units of each band it hands out and the threads of its team. One
/// thread is the plain loop on the calling thread: one band of all units, or with progress
/// a band a unit.
struct dRowBandPlan {
    int units;
    int band_units;
    int threads;
};

/// Watches the loops that threads start outside a band (a loop inside a band runs plain
/// and unwatched), for tests that check how an operation cuts and hands out its work:
/// planned(context, plan) on the calling thread before the first band, then band(context,
/// slot, first, end) on the thread that ran each band, after it. One watch serves the whole
/// process; it is set and cleared with no loop running.
struct dRowBandWatch {
    void (*planned)(void* context, const dRowBandPlan& plan);
    void (*band)(void* context, int slot, int first, int end);
    void* context;
};

/// Sets the watch of every loop from now on (null, the default: none). The watch must
/// outlive the loops it sees.
void dWatchRowBands(const dRowBandWatch* watch);

QUOR_API_END
