#include "effects/displace_effect.h"

#include <algorithm>
#include <cstring>

#include "core/model/crt_random.h"
#include "core/model/operation_frame.h"

namespace {

// A random offset in -amount .. +amount: the sign is drawn first (+1 for an even number),
// then the magnitude.
long long random_offset(int amount) {
    const int sign = (dRand() & 1) ? -1 : 1;
    return sign * (dRand() % (amount + 1LL));
}

int check_images(const dDirectImage* dst, const dDirectImage* src) {
    if (!src) return dErrNoImage;
    if (!dst || dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    src->reset_error();
    return dOk;
}

} // namespace

int dDisplaceImage(dDirectImage* dst, const dDirectImage* src, int amount) {
    if (int rc = check_images(dst, src)) return rc;
    if (amount <= 0) return src->set_error(dErrInvalidArg);
    const int W = src->width(), H = src->height();
    dSrandTime();
    return dForEachRow(src, src->monitor_arg(), dDisplaceProgressId, H + 1, 0, H, [&](int y) {
        uint32_t* out = dst->pixels(y);
        for (int x = 0; x < W; ++x) {
            const long long dy = random_offset(amount);
            const long long dx = random_offset(amount);
            out[x] = src->pixels(
                int(std::clamp(y + dy, 0LL, H - 1LL)))[std::clamp(x + dx, 0LL, W - 1LL)];
        }
    });
}

dDirectImage* dDisplaceImage(const dDirectImage* src, int amount) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrNoImage, [&](dDirectImage* dst) { return dDisplaceImage(dst, src, amount); });
}

int dDisplaceTileImage(dDirectImage* dst, const dDirectImage* src, long tileWidth, long tileHeight,
                       const ARGB& background, int amount) {
    if (int rc = check_images(dst, src)) return rc;
    // A negative amount would leave no range for the random magnitude.
    if (tileWidth < 1 || tileHeight < 1 || amount < 0) return src->set_error(dErrInvalidArg);
    dSrandTime();
    const long long W = src->width(), H = src->height(), tw = tileWidth, th = tileHeight;
    const long long columns = (W + tw - 1) / tw, rows = (H + th - 1) / th;
    dProgress progress(dDisplaceTileProgressId, int(columns * rows + 1), src->monitor_arg());
    progress.begin();

    const uint32_t fill = background.get_xxxx();
    for (long long y = 0; y < H; ++y)
        std::fill_n(dst->pixels(int(y)), W, fill);
    for (long long r = 0; r < rows; ++r)
        for (long long c = 0; c < columns; ++c) {
            const long long sx = c * tw, sy = r * th;
            long long ty = sy + random_offset(amount), h = th;
            long long tx = sx + random_offset(amount), w = tw;
            // A tile pushed past the top or left edge keeps its first rows or columns there
            // and loses as many at its far side.
            if (ty < 0) h = th + ty, ty = 0;
            if (tx < 0) w = tw + tx, tx = 0;
            h = std::min({h, H - ty, H - sy});
            w = std::min({w, W - tx, W - sx});
            for (long long i = 0; i < h && w > 0; ++i)
                std::memmove(dst->pixels(int(ty + i)) + tx, src->pixels(int(sy + i)) + sx,
                             sizeof(uint32_t) * size_t(w));
            if (!progress.step()) return src->set_error(dErrCancelled);
        }
    progress.finish();
    return dOk;
}

dDirectImage* dDisplaceTileImage(const dDirectImage* src, long tileWidth, long tileHeight,
                                 const ARGB& background, int amount) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dDisplaceTileImage(dst, src, tileWidth, tileHeight, background, amount);
    });
}
