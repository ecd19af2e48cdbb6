#pragma once
// The progress of one stage of a logo's rendering (its outline or its effect): between
// `Start` and `Finish` the stage owns a tracker of 100 units and spends it in weighted steps;
// outside them (a stage run on its own) every call does nothing.

#include <cstdint>

#include "composer/document/com_progress.h"
#include "core/model/monitor.h"

class LogoStageProgress {
  public:
    /// A new tracker of 100 units.
    void Start();
    /// Tells the main window the stage is over.
    void Finish();
    /// The next step spends `weight` units.
    void Begin(int32_t weight);
    /// Reports row `y` of `rows` when y is a multiple of `every`.
    void ReportRows(int32_t y, int32_t rows, int32_t every) const;
    void End();
    /// The monitor of image-library calls inside the current step; empty when not started.
    dMonitorArg Monitor();

  private:
    CComProgress progress_;
    bool active_ = false;
};
