#include "effects/wind_effect.h"

#include <algorithm>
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

// The streak layer's rows in a ring of slots: row y in slot y mod the slot count.
struct LayerRing {
    dDirectImage rows;
    uint32_t* row(int y) const { return rows.pixels(y % rows.height()); }
};

// Draws the seed at (x, y) and the streak that fades from it into the layer.
void draw_streak(const dDirectImage* src, const LayerRing& layer, int x, int y,
                 dWindDirection direction, int length) {
    const uint32_t seed = src->pixels(y)[x];
    const unsigned e = luma(seed);
    if (layer_luma(layer.row(y)[x]) < e) layer.row(y)[x] = seed | 0xFF000000u;
    const int f = dRand() % length;
    static const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    if (direction < dWindRight || direction > dWindUp) return;
    const int sx = steps[direction][0], sy = steps[direction][1];
    for (int k = 1; k < f; ++k) {
        x += sx, y += sy;
        if (x < 0 || y < 0 || x >= src->width() || y >= src->height()) return;
        const unsigned j = unsigned((f - k) * 255 / f);
        const unsigned h = scaled(j, e);
        uint32_t& place = layer.row(y)[x];
        if (luma(src->pixels(y)[x]) < h && layer_luma(place) < h)
            place = (seed & 0x00FFFFFFu) | j << 24;
    }
}

// Rows of the layer laid over the picture at a time: enough to share out over the threads.
constexpr int kChunkRows = 256;

void clear_rows(dDirectImage& image, int y0, int y1) {
    const int W = image.width();
    dParallelRows(
        y1 - y0,
        [&](int r0, int r1) {
            for (int r = r0; r < r1; ++r)
                std::memset(image.pixels(y0 + r), 0, sizeof(uint32_t) * size_t(W));
        },
        nullptr, W);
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

    // The layer is kept as a ring of the rows streaks can still reach: a streak runs at
    // most length - 1 rows from its seed, and upwards it reaches rows already drawn, so a
    // chunk of rows is final once the rows that length below it are drawn. A layer of the
    // picture's size was a third picture beside the source and the result.
    const int lag = direction == dWindUp ? length : 0;
    const long long ring_rows =
        (int64_t(kChunkRows) + 2LL * length + kChunkRows - 1) / kChunkRows * kChunkRows +
        kChunkRows;
    LayerRing layer;
    if (int rc = layer.rows.set_dimension(W, int(std::min<long long>(H, ring_rows)), nullptr))
        return src->set_error(rc);
    clear_rows(layer.rows, 0, layer.rows.height());
    // The chunks are whole slots of the ring (its slot count is a multiple of the chunk's,
    // or the picture's height), so each lies in one run of rows of the ring image.
    int laid = 0;
    const auto lay = [&](int y1) {
        const int y0 = laid;
        dParallelRows(
            y1 - y0,
            [&](int r0, int r1) {
                for (int y = y0 + r0; y < y0 + r1; ++y)
                    std::memcpy(dst->pixels(y), src->pixels(y), sizeof(uint32_t) * size_t(W));
            },
            nullptr, W);
        const int slot = y0 % layer.rows.height();
        if (int rc = dCompositeImage(dst, 0, y0, W, y1 - y0, &layer.rows, &layer.rows, 0, slot, 255,
                                     dCompositeNormal))
            return rc;
        if (layer.rows.height() < H) clear_rows(layer.rows, slot, slot + (y1 - y0));
        laid = y1;
        for (int y = y0; y < y1; ++y)
            if (!progress.step()) return int(dErrCancelled);
        return int(dOk);
    };
    // The streaks draw in the generator's order on this thread; the copy and the
    // compositing of each chunk run on the row-band loop.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x)
            if (dRand() % frequency == 0) draw_streak(src, layer, x, y, direction, length);
        if (!progress.step()) return src->set_error(dErrCancelled);
        const int final_rows = y + 1 - lag;
        if (final_rows - laid >= kChunkRows && final_rows < H)
            if (int rc = lay(laid + kChunkRows)) return src->set_error(rc);
    }
    while (laid < H)
        if (int rc = lay(std::min(H, laid + kChunkRows))) return src->set_error(rc);
    progress.finish();
    return dOk;
}

dDirectImage* dWindImage(const dDirectImage* src, dWindDirection direction, int frequency,
                         int length) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dWindImage(dst, src, direction, frequency, length);
    });
}
