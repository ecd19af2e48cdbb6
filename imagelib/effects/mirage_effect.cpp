/*
 * Lays faint shifted copies of an image over itself. The drawing call checks its arguments, fills
 * a table of displacements along a line or a circle, then lets bands of rows run a shared
 * read-only mixer that looks up the ghosts of a pixel and blends them in. The table must be
 * complete before the bands start, since they read it without locking. Failures are recorded in
 * the source's status, and the creating form wraps the drawing one.
 */
#include "effects/mirage_effect.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "core/model/heap_block.h"
#include "core/model/linear_eqi.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

namespace {

// Keeps the low 32 bits, so a displacement too far out wraps round instead of overflowing a signed
// int.
int32_t wrap(long long v) {
    return int32_t(uint32_t(static_cast<unsigned long long>(v)));
}

// p1 + m (p2 - p1) for m = 1, -1, 2, -2, ..., rounded onto the fixed-point line along the
// axis in which it advances faster.
void line_displacements(const dPoint& p1, const dPoint& p2, int count, dPoint* table) {
    const long long dx = (long long)p2.x - p1.x, dy = (long long)p2.y - p1.y;
    const dLinearEqi line(p1, p2);
    const long slope = line.a();
    for (int i = 0; i < count; ++i) {
        // Steps alternate sides of p1: with p1 (5, 10) and p2 (5, 13) the table gets y = 13, 7,
        // 16, 4.
        const long long m = i % 2 == 0 ? i / 2 + 1 : -(i / 2 + 1);
        if (p1.x == p2.x) {
            table[i] = dPoint(p1.x, wrap(p1.y + m * dy));
        } else if (std::labs(slope) >= 2) {
            const int32_t y = wrap(p1.y + m * dy);
            table[i] = dPoint(line.x(y), y);
        } else {
            const int32_t x = wrap(p1.x + m * dx);
            table[i] = dPoint(x, line.y(x));
        }
    }
}

// p2 - p1 turned by 360 / count degrees at each step in single precision, each step
// truncated, and moved back onto p1.
void circle_displacements(const dPoint& p1, const dPoint& p2, int count, dPoint* table) {
    const auto theta = float((360.0f / float(count)) * 0.017453292519943295);
    const float c = std::cos(theta), s = std::sin(theta);
    int32_t ex = wrap((long long)p2.x - p1.x), ey = wrap((long long)p2.y - p1.y);
    for (int i = 0; i < count; ++i) {
        // Stored before turning, so the first ghost lies exactly at p2. Each turn starts from the
        // truncated offset, so the losses add up and the ring shrinks: with count 8 the offset
        // (10, 0) becomes (7, 7), then (0, 9).
        table[i] = dPoint(wrap((long long)p1.x + ex), wrap((long long)p1.y + ey));
        const float nx = c * float(ex) - s * float(ey), ny = s * float(ex) + c * float(ey);
        ex = int32_t(std::trunc(nx)), ey = int32_t(std::trunc(ny));
    }
}

struct Mixer {
    const dDirectImage* src;
    const dPoint* table;
    int count;
    unsigned k;

    /// ghosts: room for count pointers, the caller's own.
    uint32_t pixel(int x, int y, const uint32_t** ghosts) const {
        const uint32_t s = src->pixels(y)[x];
        unsigned n = 0;
        for (int i = 0; i < count; ++i) {
            // Table entries can be any 32-bit value, so the difference is taken in 64 bits before
            // the bounds test.
            const long long gx = x - (long long)table[i].x, gy = y - (long long)table[i].y;
            if (gx < 0 || gy < 0 || gx >= src->width() || gy >= src->height()) continue;
            const uint32_t* g = src->pixels(int(gy)) + gx;
            if (*g >> 24) ghosts[n++] = g;
        }
        if (n == 0) return s;
        // A visible pixel keeps its alpha; a transparent one takes k as alpha and the plain mean
        // of its ghosts as colour.
        uint32_t out = s >> 24 ? s & 0xFF000000u : k << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            if (s >> 24) {
                // The ghosts share weight k equally and the pixel keeps 255 - k. With k = 127, a
                // channel of 200 and one ghost of 100 give 25600 + 12700 = 38300, which ends as
                // 150. Adding 255 before the shift lets full white stay 255.
                unsigned v = ((s >> shift) & 0xFF) * (255 - k);
                for (unsigned i = 0; i < n; ++i)
                    v += ((*ghosts[i] >> shift) & 0xFF) * k / n;
                out |= ((v + 255) >> 8) << shift;
                continue;
            }
            unsigned long long sum = 0;
            for (unsigned i = 0; i < n; ++i)
                sum += (*ghosts[i] >> shift) & 0xFF;
            out |= uint32_t(sum / n) << shift;
        }
        return out;
    }
};

} // namespace

int dMirageImage(dDirectImage* dst, const dDirectImage* src, const dPoint& p1, const dPoint& p2,
                 dMirageType type, int count, int level) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    // Equal points give no direction to step in, and a level of 0 or more keeps the weight below
    // within 0..255.
    if (count < 1 || level < 0 || (p1.x == p2.x && p1.y == p2.y))
        return src->set_error(dErrInvalidArg);

    dHeapBlock table;
    if (!table.allocate(sizeof(dPoint) * size_t(count))) return src->set_error(dErrNoMemory);
    if (type == dMirageLine)
        line_displacements(p1, p2, count, table.as<dPoint>());
    else
        circle_displacements(p1, p2, count, table.as<dPoint>());
    // Level 0 gives 255, so ghosts replace a visible pixel outright; level 100 gives 127. Above
    // 25400 the weight is 0 and visible pixels stay as they are.
    const Mixer mixer{src, table.as<dPoint>(), count, unsigned(25500 / (100LL + level))};
    // Every band keeps its own list of the ghosts of a pixel.
    const int H = src->height();
    // A band cannot return an error code, so it raises this flag, atomic because several bands may
    // set it at once.
    std::atomic<bool> out_of_memory{false};
    dProgress progress(dMirageProgressId, H + 1, src->monitor_arg());
    progress.begin();
    const bool done = dParallelRows(
        H,
        [&](int y0, int y1) {
            dHeapBlock ghosts;
            if (!ghosts.allocate(sizeof(const uint32_t*) * size_t(count))) {
                out_of_memory = true;
                return;
            }
            for (int y = y0; y < y1; ++y) {
                uint32_t* out = dst->pixels(y);
                for (int x = 0; x < src->width(); ++x)
                    out[x] = mixer.pixel(x, y, ghosts.as<const uint32_t*>());
            }
        },
        progress.active() ? &progress : nullptr);
    // Cancelling is tested first, so it is the code reported when a band also ran out of memory.
    if (!done) return src->set_error(dErrCancelled);
    if (out_of_memory) return src->set_error(dErrNoMemory);
    progress.finish();
    return dOk;
}

dDirectImage* dMirageImage(const dDirectImage* src, const dPoint& p1, const dPoint& p2,
                           dMirageType type, int count, int level) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dMirageImage(dst, src, p1, p2, type, count, level);
    });
}
