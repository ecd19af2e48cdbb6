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

QUOR_API_END
