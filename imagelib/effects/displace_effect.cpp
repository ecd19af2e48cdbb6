#include "effects/displace_effect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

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

int check_images(const dDirectImage* dst, const dDirectImage* src) {
    if (!src) return dErrNoImage;
    if (!dst || dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    src->reset_error();
    return dOk;
}

// The source pixels of the tiles a batch places: a few megapixels, so that a cancel is
// seen soon and the batch's lists stay small.
constexpr long long kTileBatchPixels = 1LL << 21;

// One tile's place: its source's top-left, its shifted top-left and its clipped size.
struct TilePlace {
    long long sx, sy, tx, ty, w, h;
};

// The tiles of some rows of tiles, in the order they are drawn, and for every band of th
// destination rows the tiles that reach into it, in that order: the bands then draw apart
// on the row-band loop and every pixel still gets the last tile over it.
class TileBatch {
  public:
    /// Places the tiles of tile rows r0 .. r1 - 1, drawing their offsets from the shared
    /// generator in reading order; false without memory.
    bool place(long long r0, long long r1, long long columns, long long tw, long long th,
               long long W, long long H, int amount) {
        try {
            tiles_.clear();
            for (long long r = r0; r < r1; ++r)
                for (long long c = 0; c < columns; ++c) {
                    const long long sx = c * tw, sy = r * th;
                    long long ty = sy + random_offset(amount), h = th;
                    long long tx = sx + random_offset(amount), w = tw;
                    // A tile pushed past the top or left edge keeps its first rows or
                    // columns there and loses as many at its far side.
                    if (ty < 0) h = th + ty, ty = 0;
                    if (tx < 0) w = tw + tx, tx = 0;
                    h = std::min({h, H - ty, H - sy});
                    w = std::min({w, W - tx, W - sx});
                    if (h > 0 && w > 0) tiles_.push_back({sx, sy, tx, ty, w, h});
                }
            // A tile no taller than a band reaches into at most two bands.
            first_band_ = tiles_.empty() ? 0 : H;
            long long last_band = -1;
            for (const TilePlace& t : tiles_) {
                first_band_ = std::min(first_band_, t.ty / th);
                last_band = std::max(last_band, (t.ty + t.h - 1) / th);
            }
            starts_.assign(size_t(std::max(0LL, last_band - first_band_ + 1)) + 1, 0);
            for (const TilePlace& t : tiles_)
                for (long long b = t.ty / th; b <= (t.ty + t.h - 1) / th; ++b)
                    ++starts_[size_t(b - first_band_) + 1];
            for (size_t b = 1; b < starts_.size(); ++b)
                starts_[b] += starts_[b - 1];
            order_.resize(starts_.back());
            std::vector<size_t> next(starts_.begin(), starts_.end() - 1);
            for (size_t i = 0; i < tiles_.size(); ++i)
                for (long long b = tiles_[i].ty / th; b <= (tiles_[i].ty + tiles_[i].h - 1) / th;
                     ++b)
                    order_[next[size_t(b - first_band_)]++] = i;
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    /// Copies the placed tiles from `from` into dst, band by band.
    void draw(dDirectImage* dst, const dDirectImage* from, long long th, long long H) const {
        const int bands = int(starts_.size()) - 1;
        const long long rows = std::min(th, H);
        dParallelRows(
            bands,
            [&](int b0, int b1) {
                for (int b = b0; b < b1; ++b) {
                    const long long y0 = (first_band_ + b) * th, y1 = std::min(H, y0 + rows);
                    for (size_t k = starts_[size_t(b)]; k < starts_[size_t(b) + 1]; ++k) {
                        const TilePlace& t = tiles_[order_[k]];
                        for (long long y = std::max(y0, t.ty); y < std::min(y1, t.ty + t.h); ++y)
                            std::memcpy(dst->pixels(int(y)) + t.tx,
                                        from->pixels(int(t.sy + y - t.ty)) + t.sx,
                                        sizeof(uint32_t) * size_t(t.w));
                    }
                }
            },
            nullptr, rows * (from->width() + 1));
    }

  private:
    std::vector<TilePlace> tiles_;
    long long first_band_ = 0;
    std::vector<size_t> starts_, order_;
};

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
            dRandSequence rand(dRandAdvance(start, 4 * uint64_t(W) * uint64_t(y)));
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

    // Tiles are read from the source as it was: over itself, from a copy.
    dDirectImage copy;
    const dDirectImage* from = src;
    if (dst == src) {
        if (int rc = copy.set_dimension(src->width(), src->height(), nullptr))
            return src->set_error(rc);
        dParallelRows(
            int(H),
            [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y)
                    std::memcpy(copy.pixels(y), src->pixels(y), sizeof(uint32_t) * size_t(W));
            },
            nullptr, W);
        from = &copy;
    }
    const uint32_t fill = background.get_xxxx();
    dParallelRows(
        int(H),
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::fill_n(dst->pixels(y), W, fill);
        },
        nullptr, W);

    TileBatch batch;
    // Rows of tiles a batch takes: about kTileBatchPixels of source, at least one row.
    const long long batch_rows =
        std::max(1LL, kTileBatchPixels / std::max(1LL, W * std::min(th, H)));
    for (long long r0 = 0; r0 < rows; r0 += batch_rows) {
        const long long r1 = std::min(rows, r0 + batch_rows);
        if (!batch.place(r0, r1, columns, tw, th, W, H, amount))
            return src->set_error(dErrNoMemory);
        batch.draw(dst, from, th, H);
        for (long long i = (r1 - r0) * columns; i > 0; --i)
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
