/*
 * Gates a stage's progress tracker behind `active_`: each step runs from `Begin` through row
 * reports or monitored library calls to `End`.
 */
#include "composer/document/logo_stage_progress.h"

void LogoStageProgress::Start() {
    progress_.Reset(100);
    active_ = true;
}

void LogoStageProgress::Finish() {
    if (!active_) return;
    active_ = false;
    EndProgress();
}

void LogoStageProgress::Begin(int32_t weight) {
    if (active_) progress_.step_weight = weight;
}

void LogoStageProgress::ReportRows(int32_t y, int32_t rows, int32_t every) const {
    // The product is widened to 64 bits before the division; weight 40 at row 50 of 200 reports
    // 10.
    if (active_ && rows > 0 && every > 0 && y % every == 0)
        progress_.Report(int32_t(int64_t(progress_.step_weight) * y / rows));
}

void LogoStageProgress::End() {
    if (active_) progress_.EndStep();
}

dMonitorArg LogoStageProgress::Monitor() {
    return active_ ? dMonitorArg{&ProgressMonitorCallback, &progress_} : dMonitorArg{};
}
