/*
 * Hands the bands to the shared team and turns its count of settled rows into single progress
 * steps.
 */
#include "core/parallel/band_team.h"

#include "team/band_team.h"

namespace {

/// The caller's progress, stepped up to the rows settled.
struct RowSteps {
    dProgress* progress;
    int reported = 0;
};

bool step_to(void* context, int settled) {
    RowSteps& steps = *static_cast<RowSteps*>(context);
    // reported lasts across calls: at 3 with 7 settled, four steps follow. A refused step is not
    // counted.
    for (; steps.reported < settled; ++steps.reported)
        if (!steps.progress->step()) return false;
    return true;
}

} // namespace

bool dRunTeamBands(int rows, int band, int threads, dRowBandFn fn, void* context,
                   dProgress* progress) {
    RowSteps steps{progress};
    return team::run_bands(rows, band, threads, fn, context, progress ? step_to : nullptr, &steps);
}

bool dInsideTeamBand() {
    return team::inside_band();
}
