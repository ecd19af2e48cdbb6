/*
 * Cuts a drawing into strips of whole rows and shares them among threads, each drawing into the
 * buffer of its own slot. All buffers are made ready before the band loop starts, so an allocation
 * failure is reported before any row is drawn.
 */
#include "composer/document/placement_strips.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/model/image_exports.h"
#include "core/parallel/band_loop.h"
#include "core/parallel/thread_count.h"

namespace {

/// A strip of at least w x rows pixels in `strip`, its buffer kept when it fits.
bool make_strip(dDirectImagePtr& strip, int32_t w, int32_t rows) {
    if (strip && strip->buffer() && strip->reshape(w, rows) == 0) return true;
    strip.reset(dCreateDirectImage());
    return strip && strip->set_dimension(w, rows, nullptr) == 0;
}

} // namespace

int32_t StripRows(int32_t width, int64_t pixels, int32_t multiple) {
    const int64_t rows = std::clamp<int64_t>(pixels / std::max(width, 1), 1, INT32_MAX);
    // With width 1000, 65536 pixels and multiple 8, 65 rows become 64; 5 rows would stay 5, since
    // rounding down would give 0.
    return int32_t(rows > multiple ? rows - rows % multiple : rows);
}

bool RunStrips(int32_t width, int32_t rows, int32_t h, int64_t pixel_work, StripBuffers& strips,
               StripFn fn, const void* context) {
    if (width <= 0 || h <= 0) return true;
    rows = std::clamp(rows, 1, h);
    // Rounds up in 64 bits: h = 100 with rows = 32 gives 4 strips, the last holding rows 96 to 99.
    const int strip_count = int((int64_t(h) + rows - 1) / rows);
    const int threads = std::min(dThreadCount(), strip_count);
    try {
        if (strips.size() < size_t(threads)) strips.resize(size_t(threads));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int t = 0; t < threads; ++t)
        if (!make_strip(strips[size_t(t)], width, rows)) return false;
    struct Context {
        StripFn fn;
        const void* pass;
        StripBuffers& strips;
        int32_t rows, h;
    } loop{fn, context, strips, rows, h};
    const auto band = [](void* c, int slot, int s0, int s1) {
        const auto* self = static_cast<const Context*>(c);
        for (int s = s0; s < s1; ++s) {
            const int32_t r0 = s * self->rows;
            // The slot must stay below `threads`, as only that many buffers were sized for this
            // run.
            self->fn(self->pass, r0, std::min(self->h, r0 + self->rows),
                     *self->strips[size_t(slot)]);
        }
    };
    dRunBands(strip_count, band, &loop, pixel_work * rows * width, threads);
    return true;
}
