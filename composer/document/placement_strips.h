#pragma once
// Drawing a placement onto the canvas a few rows at a time: each strip of rows is made in a
// buffer that stays in a core's cache and composited at once, where making the whole
// placement first would write all of it to memory and read it back. Each thread of the
// library's band loop has a strip buffer of its own, kept by the caller from one drawing to
// the next for its memory.

#include <cstdint>
#include <vector>

#include "core/model/image.h"
#include "core/model/image_ptr.h"

/// The strip buffers of RunStrips, one a thread.
using StripBuffers = std::vector<dDirectImagePtr>;

/// A strip's work: rows [r0, r1) of the part being drawn, made in `strip` (at least the
/// strips' width x (r1 - r0) pixels) and composited.
using StripFn = void (*)(const void* context, int32_t r0, int32_t r1, dDirectImage& strip);

/// The rows of a strip `width` pixels wide that hold about `pixels` pixels: at least one,
/// and a multiple of `multiple` when there are more.
int32_t StripRows(int32_t width, int64_t pixels, int32_t multiple = 1);

/// Runs fn over strips of `rows` rows (the last may have fewer) that cover rows [0, h) once
/// each, `width` pixels wide, each pixel costing `pixel_work` units of the library's
/// cheapest kernels (which decide how many threads the work is worth). The strips cover
/// rows apart, so any thread count gives the same pixels when fn draws only its own rows.
/// False, with nothing run, when the buffers cannot be had.
bool RunStrips(int32_t width, int32_t rows, int32_t h, int64_t pixel_work, StripBuffers& strips,
               StripFn fn, const void* context);

/// RunStrips for any callable pass(r0, r1, strip).
template <class Pass>
bool RunStrips(int32_t width, int32_t rows, int32_t h, int64_t pixel_work, StripBuffers& strips,
               const Pass& pass) {
    const auto call = [](const void* context, int32_t r0, int32_t r1, dDirectImage& strip) {
        (*static_cast<const Pass*>(context))(r0, r1, strip);
    };
    return RunStrips(width, rows, h, pixel_work, strips, call, &pass);
}
