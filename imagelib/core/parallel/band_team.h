#pragma once
// The row-band loop's team: the shared worker threads (extlib/team) with the caller's
// progress stepped once per settled row.

#include "core/model/progress.h"

/// A band body: fills rows [y0, y1) on the thread numbered slot (0 .. the loop's thread
/// count - 1; the calling thread is 0).
using dRowBandFn = void (*)(void* context, int slot, int y0, int y1);

/// Runs fn over bands of `band` rows that cover [0, rows) once each, on the calling thread
/// (slot 0) and up to threads - 1 workers (slots 1 .. threads - 1, one thread each), bands
/// handed out in row order. With progress, the calling thread steps it once per finished
/// row; a step that answers "cancel" stops every band before its next band starts and makes
/// the call return false. Returns once no band runs any more.
bool dRunTeamBands(int rows, int band, int threads, dRowBandFn fn, void* context,
                   dProgress* progress);

/// Whether the calling thread is within a band of a loop (a loop in a band runs plain).
bool dInsideTeamBand();
