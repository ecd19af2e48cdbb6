#include "effects/wind_effect.h"

#include <cstring>

#include "compose/composite_image.h"
#include "core/model/crt_random.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
#include "core/pixels/color_space.h"

namespace {

unsigned luma(uint32_t p) {
    return unsigned((dColTabYR[(p >> 16) & 0xFF] + dColTabYG[(p >> 8) & 0xFF] +
                     dColTabYB[p & 0xFF] + 8192) >>
                    14) &
           0xFF;
}

// The luma scaled by an alpha of 0 .. 255, rounded.
unsigned scaled(unsigned alpha, unsigned y) {
    return ((alpha * y * 257 + 32896) >> 16) & 0xFF;
}

unsigned layer_luma(uint32_t p) {
    return scaled(p >> 24, luma(p));
}

// Draws the seed at (x, y) and the streak that fades from it into the layer.
void draw_streak(const dDirectImage* src, dDirectImage* layer, int x, int y,
                 dWindDirection direction, int length) {
    const uint32_t seed = src->pixels(y)[x];
    const unsigned e = luma(seed);
    if (layer_luma(layer->pixels(y)[x]) < e) layer->pixels(y)[x] = seed | 0xFF000000u;
    const int f = dRand() % length;
    static const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    if (direction < dWindRight || direction > dWindUp) return;
    const int sx = steps[direction][0], sy = steps[direction][1];
    for (int k = 1; k < f; ++k) {
        x += sx, y += sy;
        if (x < 0 || y < 0 || x >= src->width() || y >= src->height()) return;
        const unsigned j = unsigned((f - k) * 255 / f);
        const unsigned h = scaled(j, e);
        uint32_t& place = layer->pixels(y)[x];
        if (luma(src->pixels(y)[x]) < h && layer_luma(place) < h)
            place = (seed & 0x00FFFFFFu) | j << 24;
    }
}

// Forwards each report of the compositor as one step of the wind's own progress.
int forward_step(const dMonitorCallData*, void* user) {
    static_cast<dProgress*>(user)->step();
    return 1;
}

} // namespace

int dWindImage(dDirectImage* dst, const dDirectImage* src, dWindDirection direction, int frequency,
               int length) {
    if (!src) return dErrNoImage;
    src->reset_error();
    if (!dst || dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    if (frequency < 1 || length < 1) return src->set_error(dErrInvalidArg);
    const int W = src->width(), H = src->height();
    dProgress progress(dWindProgressId, 2 * H + 1, src->monitor_arg());
    progress.begin();
    dSrandTime();

    dDirectImage layer;
    if (int rc = layer.set_dimension(W, H, nullptr)) return src->set_error(rc);
    dParallelRows(
        H,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::memset(layer.pixels(y), 0, sizeof(uint32_t) * size_t(W));
        },
        nullptr, W);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x)
            if (dRand() % frequency == 0) draw_streak(src, &layer, x, y, direction, length);
        if (!progress.step()) return src->set_error(dErrCancelled);
    }

    // The streaks draw in the generator's order on this thread; the copy and the
    // compositing run on the row-band loop.
    dParallelRows(
        H,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::memcpy(dst->pixels(y), src->pixels(y), sizeof(uint32_t) * size_t(W));
        },
        nullptr, W);
    const dMonitorArg forward(&forward_step, &progress);
    layer.set_monitor_arg(&forward);
    if (int rc = dCompositeImage(dst, 0, 0, W, H, &layer, &layer, 0, 0, 255, dCompositeNormal))
        return src->set_error(rc);
    progress.finish();
    return dOk;
}

dDirectImage* dWindImage(const dDirectImage* src, dWindDirection direction, int frequency,
                         int length) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dWindImage(dst, src, direction, frequency, length);
    });
}
