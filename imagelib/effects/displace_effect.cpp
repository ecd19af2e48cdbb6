#include "effects/displace_effect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/model/crt_random.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

namespace {

// A random offset in -amount .. +amount: the sign is drawn first (+1 for an even number),
// then the magnitude.
template <class Rand> long long random_offset(int amount, Rand&& rand) {
    const int sign = (rand() & 1) ? -1 : 1;
    return sign * (rand() % (amount + 1LL));
}

long long random_offset(int amount) {
    return random_offset(amount, dRand);
}

// The shared generator's sequence from a given state, as dRand draws it.
class RandFrom {
  public:
    explicit RandFrom(uint32_t state) : state_(state) {}
    int operator()() {
        state_ = state_ * 214013u + 2531011u;
        return int((state_ >> 16) & 0x7FFF);
    }

  private:
    uint32_t state_;
};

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
    // Every pixel draws four numbers, so row y starts 4 W y numbers into the sequence: each
    // row draws its own share of it, and the calling thread's generator ends where one
    // pass over the pixels would leave it.
    const uint32_t start = dRandState();
    const int rc =
        dParallelForEachRow(src, src->monitor_arg(), dDisplaceProgressId, H + 1, 0, H, [&](int y) {
            RandFrom rand(dRandAdvance(start, 4 * uint64_t(W) * uint64_t(y)));
            uint32_t* out = dst->pixels(y);
            for (int x = 0; x < W; ++x) {
                const long long dy = random_offset(amount, rand);
                const long long dx = random_offset(amount, rand);
                out[x] = src->pixels(
                    int(std::clamp(y + dy, 0LL, H - 1LL)))[std::clamp(x + dx, 0LL, W - 1LL)];
            }
        });
    if (rc == dOk) dSrand(dRandAdvance(start, 4 * uint64_t(W) * uint64_t(H)));
    return rc;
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
