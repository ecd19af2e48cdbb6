/*
 * Tones an image by copying it to the destination and running two stages there in place, first
 * grey, then tint. Both stages report through one range object that is moved on between them, so
 * their progress reads as a single run. The first failing stage ends the work and its code goes to
 * the source's status.
 */
#include "effects/sepia_effect.h"

#include <cstring>

#include "compose/tone_adjust.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

namespace {

int tone(dDirectImage* dst, const dDirectImage* src, dSubRange& range) {
    const size_t row_bytes = sizeof(uint32_t) * size_t(src->width());
    dParallelRows(
        src->height(),
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::memcpy(dst->pixels(y), src->pixels(y), row_bytes);
        },
        nullptr, src->width());
    if (int rc = dAdjustChromIntensity(dst, -1000)) return rc;
    // Moved on only after the grey stage succeeds, so the tint reports in the second 256 of the
    // 512 steps.
    range.part = 1;
    range.offset = 256;
    return dAdjustBrightChrom(dst, 40, 140, 0);
}

} // namespace

int dSepiaImage(dDirectImage* dst, const dDirectImage* src) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    // Copying over an image of another size would run past one of the buffers.
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrBadSize);
    dSubRange range;
    range.id = dSepiaProgressId;
    range.range = 256;
    range.part_count = 2;
    range.total = 512;
    range.parent = src->monitor_arg();
    const dMonitorArg staged(&dSubRangeMonitor, &range);
    dst->set_monitor_arg(&staged);
    const int rc = tone(dst, src, range);
    // staged and range are locals, so dst must drop its pointer to them before the return, on
    // failure too.
    dst->set_monitor_arg(nullptr);
    return rc ? src->set_error(rc) : dOk;
}

dDirectImage* dSepiaImage(const dDirectImage* src) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage,
                                          [&](dDirectImage* dst) { return dSepiaImage(dst, src); });
}
