/*
 * Turns progress inside one weighted step into a percent of the whole operation and sends it to
 * the main window, until the shared cancel flag stops the reports and makes the monitor callback
 * answer 0.
 */
#include "composer/document/com_progress.h"

#include <algorithm>

#include "composer/progress/report_progress.h"
#include "composer/res/com_messages.h"
#include "platform/messages/main_window.h"

void CComProgress::Reset(int32_t units) {
    ProgressCancelFlag = 0;
    total = units;
    accumulated = 0;
    step_weight = 0;
}

void CComProgress::Report(int32_t done_in_step) const {
    // A report after the cancel would show the gauge again and clear the flag.
    if (ProgressCancelFlag) return;
    // With 40 units finished, a step weight of 30 and 45 reported, the step counts as 30, giving
    // 70 of 100.
    const int percent =
        ProgressPercent(int64_t(std::min(step_weight, done_in_step)) + accumulated, total);
    platform::SendMessage(platform::GetMainWindow(), WM_COM_PROGRESS, kProgressStep,
                          platform::MakeLParam(1, percent));
}

int32_t CComProgress::EndStep() {
    // Must come before the weight is added below, or the step would count twice.
    Report(step_weight);
    accumulated += step_weight;
    step_weight = 0;
    return accumulated;
}

void EndProgress() {
    platform::SendMessage(platform::GetMainWindow(), WM_COM_PROGRESS, kProgressDone, 0);
}

int ProgressMonitorCallback(const dMonitorCallData* data, void* tracker) {
    if (ProgressCancelFlag) {
        platform::SendMessage(platform::GetMainWindow(), WM_COM_PROGRESS, kProgressCancelled, 0);
        return 0;
    }
    auto* progress = static_cast<const CComProgress*>(tracker);
    if (!progress || !data) return 1;
    // Item 50 of 200 in a step of 30 gives 7 units.
    const int64_t units =
        data->total > 0 ? int64_t(data->current) * progress->step_weight / data->total : 0;
    progress->Report(int32_t(std::clamp<int64_t>(units, INT32_MIN, INT32_MAX)));
    return 1;
}
