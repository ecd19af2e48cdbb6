#pragma once
// Weighted progress of long document operations (writing a document file, rendering a
// logo): the operation is split into steps whose weights add up to a total, and the
// progress inside the current step becomes an overall percent for the main window's status
// bar (WM_COM_PROGRESS). Escape may cancel: the main window then sets the program-wide
// cancel flag, the tracker stops reporting and its monitor callback stops the image-library
// operation, whose failure ends the document operation.

#include <cstdint>

#include "core/model/monitor.h"

struct CComProgress {
    /// Units of the whole operation (100 in every use).
    int32_t total = 0;
    /// Units of the steps already finished.
    int32_t accumulated = 0;
    /// Units of the step in progress; callers assign it before the step starts.
    int32_t step_weight = 0;

    /// All three 0.
    void Clear() { total = accumulated = step_weight = 0; }
    /// A new operation of `units` units; clears the program-wide cancel flag.
    void Reset(int32_t units);
    /// Sends the percent of the finished steps plus `done_in_step` (at most the step's
    /// weight; never above 100, and 0 while the total is not positive), with Escape
    /// allowed to cancel. Nothing once the operation was cancelled.
    void Report(int32_t done_in_step) const;
    /// Reports the step as done, adds its weight to the finished units and starts no new
    /// step (weight 0); returns the finished units.
    int32_t EndStep();
};

/// Tells the main window that the operation is over (also after a failure).
void EndProgress();

/// Monitor callback over a tracker (the user data): an image-library operation of any
/// length fills exactly the tracker's current step. Answers 1 (go on), or 0 (stop) once the
/// cancel flag is set, after telling the main window (WM_COM_PROGRESS cancelled).
int ProgressMonitorCallback(const dMonitorCallData* data, void* tracker);
