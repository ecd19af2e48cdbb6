#pragma once
// The composer's two standard progress callbacks for the image library's monitors. Loading,
// saving, document files, object rendering and strokes report with `ReportProgress`; effects
// report with `ReportProgressEsc`, which also lets the main window poll the Escape key. Both
// take the address of `ProgressCancelFlag` as their user data and tell the main window the
// percent done (WM_COM_PROGRESS).

#include <cstdint>

#include "core/model/monitor.h"

/// The program-wide cancel flag of long operations: callers set it to 0 before they start,
/// the main window sets it when the user cancels.
extern int ProgressCancelFlag;

/// current x 100 / total in 0..100 (integer division, computed without overflow); 0 when
/// total is not positive.
int ProgressPercent(int64_t current, int64_t total);

/// When the flag that `cancel_flag` points at is set: sends WM_COM_PROGRESS "cancelled" to
/// the main window and answers 0 (stop). Otherwise sends the percent (high word of lParam,
/// low word 0) and answers 1.
int ReportProgress(const dMonitorCallData* data, void* cancel_flag);
/// As `ReportProgress` with 1 in the low word of lParam, so that Escape may cancel.
int ReportProgressEsc(const dMonitorCallData* data, void* cancel_flag);
