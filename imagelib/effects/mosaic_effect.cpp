/*
 * Cuts an image into blocks and repaints them in one colour, flat or as bevelled tiles. Both
 * drawing calls validate their arguments, then hand a paint function to a shared loop that walks
 * the grid, clips the blocks at the right and bottom edges and reports progress. The paint
 * function reduces the source block to a colour by the chosen rule, then fills the same rectangle
 * of the destination. The rules share a block view with two pixel walks, one of which can stop
 * early, and they fall back to transparent white when there is no colour to show.
 */
#include "effects/mosaic_effect.h"

#include <algorithm>
#include <cstring>

#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
#include "core/pixels/color_space.h"
#include "effects/band_progress.h"

namespace {

constexpr uint32_t kTransparentWhite = 0x00FFFFFFu;

// A view of a rectangle of the image, which it does not own. The grid loop clips it to the image,
// so w and h are at least 1 and the walks need no bounds tests.
struct Block {
    const dDirectImage* image;
    int x, y, w, h;

    template <class Fn> void each(Fn fn) const {
        for (int row = y; row < y + h; ++row) {
            const uint32_t* p = image->pixels(row) + x;
            for (int i = 0; i < w; ++i)
                fn(p[i]);
        }
    }
    // Walks in reading order and stops at the first pixel for which fn returns true; the result
    // tells whether that happened.
    template <class Fn> bool until(Fn fn) const {
        for (int row = y; row < y + h; ++row) {
            const uint32_t* p = image->pixels(row) + x;
            for (int i = 0; i < w; ++i)
                if (fn(p[i])) return true;
        }
        return false;
    }
    int count() const { return w * h; }
};

unsigned alpha_of(uint32_t p) {
    return p >> 24;
}

// The luma is rounded from 14 fractional bits, then multiplied by alpha / 255 in integers: luma
// 200 at alpha 128 gives 100. The result stays within 0..255, so it can index a table of 256
// counts.
unsigned weighted_luma(uint32_t p) {
    const unsigned y = unsigned((dColTabYR[(p >> 16) & 0xFF] + dColTabYG[(p >> 8) & 0xFF] +
                                 dColTabYB[p & 0xFF] + 8192) >>
                                14) &
                       0xFF;
    return (257 * y * alpha_of(p) + 32639) >> 16;
}

// The value at index k of the counted values sorted ascending.
unsigned select(const unsigned (&counts)[256], unsigned k) {
    // k must be below the sum of the counts, or the walk would leave the table. With one 10, one
    // 20 and two 30s, k = 2 skips the 10 and the 20 and stops at 30.
    unsigned v = 0;
    while (counts[v] <= k)
        k -= counts[v++];
    return v;
}

uint32_t darkest(const Block& b) {
    uint32_t best = 0;
    // One above the highest K, so the first pixel is always taken; the strict comparison then
    // keeps the earliest of equals.
    unsigned best_k = 256;
    const bool transparent = b.until([&](uint32_t p) {
        if (alpha_of(p) == 0) return true;
        if (weighted_luma(p) < best_k) best_k = weighted_luma(p), best = p;
        return false;
    });
    return transparent ? kTransparentWhite : best;
}

uint32_t brightest(const Block& b) {
    uint32_t best = kTransparentWhite;
    // Below the lowest K, so even an opaque black pixel with K 0 replaces the transparent white
    // default.
    int best_k = -1;
    b.each([&](uint32_t p) {
        if (alpha_of(p) && int(weighted_luma(p)) > best_k) best_k = int(weighted_luma(p)), best = p;
    });
    return best;
}

// Ranked by K with equal K kept in reading order: the middle pixel is the j-th of its level.
uint32_t median_k(const Block& b) {
    unsigned counts[256] = {};
    b.each([&](uint32_t p) { ++counts[weighted_luma(p)]; });
    // Transparent pixels are ranked too, with K 0. For an even count this is the upper of the two
    // middle places: K values 10, 30, 30, 20 give k = 2, level 30, and after the subtraction k =
    // 0, the first 30 in reading order.
    unsigned k = unsigned(b.count()) / 2;
    const unsigned level = select(counts, k);
    for (unsigned v = 0; v < level; ++v)
        k -= counts[v];
    uint32_t chosen = 0;
    b.until([&](uint32_t p) {
        if (weighted_luma(p) != level) return false;
        if (k-- == 0) return chosen = p, true;
        return false;
    });
    // The middle pixel may itself be transparent, and its hidden colour must not get out.
    return alpha_of(chosen) ? chosen : kTransparentWhite;
}

uint32_t minimum(const Block& b) {
    // Starts with every channel at 255 so that the first pixel sets them all. Alpha is reduced
    // like the colours, so the result may be a mix found in no single pixel.
    uint32_t lo = 0xFFFFFFFFu;
    const bool transparent = b.until([&](uint32_t p) {
        if (alpha_of(p) == 0) return true;
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8)
            out |= std::min((lo >> s) & 0xFF, (p >> s) & 0xFF) << s;
        lo = out;
        return false;
    });
    return transparent ? kTransparentWhite : lo;
}

uint32_t maximum(const Block& b) {
    uint32_t hi = 0;
    // Tells a block without visible pixels from one whose maximum is black.
    bool any = false;
    b.each([&](uint32_t p) {
        if (alpha_of(p) == 0) return;
        any = true;
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8)
            out |= std::max((hi >> s) & 0xFF, (p >> s) & 0xFF) << s;
        hi = out;
    });
    return any ? hi : kTransparentWhite;
}

uint32_t channel_median(const Block& b) {
    unsigned alpha[256] = {}, red[256] = {}, green[256] = {}, blue[256] = {};
    unsigned shown = 0;
    b.each([&](uint32_t p) {
        ++alpha[alpha_of(p)];
        if (alpha_of(p) == 0) return;
        ++shown, ++red[(p >> 16) & 0xFF], ++green[(p >> 8) & 0xFF], ++blue[p & 0xFF];
    });
    // Alpha is ranked over the whole block but the colours over visible pixels, so a block that is
    // more than half transparent vanishes. Alphas 0, 0, 255, 255 give index 2, hence 255.
    const unsigned a = shown ? select(alpha, unsigned(b.count()) / 2) : 0;
    // Also covers a block with nothing visible, where the colour tables are empty and select would
    // find no place to stop.
    if (a == 0) return kTransparentWhite;
    return a << 24 | select(red, shown / 2) << 16 | select(green, shown / 2) << 8 |
           select(blue, shown / 2);
}

uint32_t mean(const Block& b) {
    unsigned long long alpha = 0, red = 0, green = 0, blue = 0, shown = 0;
    b.each([&](uint32_t p) {
        alpha += alpha_of(p);
        if (alpha_of(p) == 0) return;
        ++shown, red += (p >> 16) & 0xFF, green += (p >> 8) & 0xFF, blue += p & 0xFF;
    });
    // Transparent pixels thin the alpha without tinting the colour: one opaque pixel among four
    // gives alpha 63 and that pixel's own colour. The colours are not weighted by alpha.
    const auto a = uint32_t(alpha / unsigned(b.count()));
    if (a == 0 || shown == 0) return kTransparentWhite;
    return a << 24 | uint32_t(red / shown) << 16 | uint32_t(green / shown) << 8 |
           uint32_t(blue / shown);
}

uint32_t block_colour(const Block& b, dMosaicType type) {
    switch (type) {
    case dMosaicDarkest:
        return darkest(b);
    case dMosaicBrightest:
        return brightest(b);
    case dMosaicMedianK:
        return median_k(b);
    case dMosaicMinimum:
        return minimum(b);
    case dMosaicMaximum:
        return maximum(b);
    case dMosaicMedian:
        return channel_median(b);
    default:
        return mean(b);
    }
}

// The colours of one tile: the edge colours a (top and left) and b (bottom and right), and
// the face.
struct Tile {
    uint32_t a, b, face;
};

// c with its luma scaled by f percent, its chroma and alpha kept.
uint32_t scale_luma(uint32_t c, long long f) {
    uint8_t y, u, v, r, g, b;
    dTransformYUV(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), &y, &u, &v);
    // Luma 200 at 150 percent would be 300, so it is held at 255 before narrowing to a byte.
    const auto scaled = uint8_t(std::clamp<long long>(y * f / 100, 0, 255));
    dYUVTransform(scaled, u, v, &r, &g, &b);
    return (c & 0xFF000000u) | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

Tile tile_of(uint32_t c, int strength, int sunken) {
    const long long s = strength;
    const uint32_t light = scale_luma(c, 100 + s);
    // Strength 40 gives 140 percent for the light edge, 50 for the dark one and, when sunken, 65
    // for the face. From strength 80 the dark edge has no luma left, and the floor of 0 keeps the
    // percentage from going negative.
    const uint32_t dark = scale_luma(c, std::max(0LL, 100 - (5 * s) / 4));
    if (!sunken) return {light, dark, c};
    return {dark, light, scale_luma(c, std::max(0LL, 100 - (7 * s) / 8))};
}

// Takes the distances to the top, bottom, left and right edges, 0 on the edge itself, and the
// bevel c. Where bands of different colours cross, the nearer edge wins, which draws the corner as
// a diagonal. With c = 2, a pixel at dt = 1 and dr = 0 gets b, while dt = 1 and dr = 1 is a tie
// that stays with the top. In a cut-off block too low for both bands, the top test comes first.
uint32_t tile_pixel(const Tile& t, int dt, int db, int dl, int dr, int c) {
    if (dt <= c) return dr <= c && dr < dt ? t.b : t.a;
    if (db <= c) return dl <= c && dl < db ? t.a : t.b;
    if (dl <= c) return t.a;
    if (dr <= c) return t.b;
    return t.face;
}

// Runs paint(block) over every block, one progress step each. The rows of blocks run on
// the row-band loop: a block reads and writes its own pixels only.
template <class Paint>
int each_block(dDirectImage* dst, const dDirectImage* src, int bw, int bh, int id, Paint paint) {
    const int W = src->width(), H = src->height();
    // Rounded up so that a partial block counts: width 10 with blocks of 4 gives three columns, 4,
    // 4 and 2 wide. The 64-bit sum allows block sides up to the int limit, which simply give a
    // single block.
    const long long nx = (W + (long long)bw - 1) / bw, ny = (H + (long long)bh - 1) / bh;
    dProgress progress(id, int(nx * ny + 1), src->monitor_arg());
    progress.begin();
    dBandProgress blocks(progress, int(nx), int(nx * ny));
    const auto block_rows = [&](int r0, int r1) {
        for (long long by = r0; by < r1; ++by)
            for (long long bx = 0; bx < nx; ++bx) {
                const int x = int(bx * bw), y = int(by * bh);
                paint(Block{src, x, y, std::min(bw, W - x), std::min(bh, H - y)}, dst);
            }
    };
    // A row of blocks reads its pixels about twice and writes them once.
    const int64_t row_work = 3 * int64_t(std::min(bh, H)) * W;
    if (!dParallelRows(int(ny), block_rows, progress.active() ? &blocks : nullptr, row_work))
        return src->set_error(dErrCancelled);
    progress.finish();
    return dOk;
}

// Checks shared by both mosaics. They must pass before the grid loop, which divides by the block
// sides.
int check_mosaic(const dDirectImage* dst, const dDirectImage* src, int bw, int bh) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    if (bw < 1 || bh < 1) return src->set_error(dErrInvalidArg);
    return dOk;
}

} // namespace

int dMosaicImage(dDirectImage* dst, const dDirectImage* src, int blockWidth, int blockHeight,
                 dMosaicType type) {
    if (int rc = check_mosaic(dst, src, blockWidth, blockHeight)) return rc;
    return each_block(dst, src, blockWidth, blockHeight, dMosaicProgressId,
                      [&](const Block& b, dDirectImage* out) {
                          // The colour is settled before the block's first write, because the rule
                          // needs the block's untouched pixels.
                          const uint32_t colour = block_colour(b, type);
                          for (int y = b.y; y < b.y + b.h; ++y)
                              std::fill_n(out->pixels(y) + b.x, b.w, colour);
                      });
}

dDirectImage* dMosaicImage(const dDirectImage* src, int blockWidth, int blockHeight,
                           dMosaicType type) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dMosaicImage(dst, src, blockWidth, blockHeight, type);
    });
}

int dMosaic3DImage(dDirectImage* dst, const dDirectImage* src, int blockWidth, int blockHeight,
                   int bevel, int strength, int sunken, dMosaicType type) {
    if (int rc = check_mosaic(dst, src, blockWidth, blockHeight)) return rc;
    // Blocks of 8 x 6 allow a bevel of 1 to 3. At 3 the top and bottom bands of four rows cover
    // the whole height and no face remains. A block side of 1 allows no bevel at all.
    if (bevel < 1 || bevel > std::min(blockWidth / 2, blockHeight / 2) || strength < 0)
        return src->set_error(dErrInvalidArg);
    return each_block(dst, src, blockWidth, blockHeight, dMosaic3DProgressId,
                      [&](const Block& b, dDirectImage* out) {
                          const Tile tile = tile_of(block_colour(b, type), strength, sunken);
                          // Distances are measured within the clipped block, so a tile cut off by
                          // the image border still gets its right and bottom edges.
                          for (int i = 0; i < b.h; ++i) {
                              uint32_t* row = out->pixels(b.y + i) + b.x;
                              for (int j = 0; j < b.w; ++j)
                                  row[j] = tile_pixel(tile, i, b.h - 1 - i, j, b.w - 1 - j, bevel);
                          }
                      });
}

dDirectImage* dMosaic3DImage(const dDirectImage* src, int blockWidth, int blockHeight, int bevel,
                             int strength, int sunken, dMosaicType type) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dMosaic3DImage(dst, src, blockWidth, blockHeight, bevel, strength, sunken, type);
    });
}
