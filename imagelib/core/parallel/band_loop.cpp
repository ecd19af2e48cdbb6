/*
 * Passes no progress to dRunRowBands, so nothing can cancel the loop.
 */
#include "core/parallel/band_loop.h"

#include "core/parallel/row_bands.h"

void dRunBands(int units, dBandFn fn, void* context, int64_t unit_work, int threads) {
    dRunRowBands(units, fn, context, nullptr, unit_work, threads);
}
