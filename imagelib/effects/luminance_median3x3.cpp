#include "effects/luminance_median3x3.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/model/avx2_clones.h"
#include "core/model/heap_block.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int pixel_luma(uint32_t p) {
    return int((4899 * ((p >> 16) & 0xFF) + 9617 * ((p >> 8) & 0xFF) + 1868 * (p & 0xFF) + 8192) >>
               14);
}

struct LumaRecord {
    int luma;
    uint32_t pixel;
};

// The fixed selection of the luminance median of nine: equal luminances are never
// exchanged, which fixes the pixel taken when several share the median luminance.
uint32_t select_luma_median9(const LumaRecord (&r)[9]) {
    auto order = [](LumaRecord& a, LumaRecord& b) {
        if (b.luma < a.luma) std::swap(a, b);
    };
    LumaRecord A = r[0], B = r[1], C = r[2], D = r[3], E = r[4], F = r[5];
    order(A, D), order(B, E), order(C, F), order(A, B), order(A, C), order(E, F), order(D, F);
    A = r[6];
    order(A, B), order(C, D), order(A, C), order(A, E), order(D, E), order(B, E);
    A = r[7];
    order(A, B), order(C, D), order(A, C), order(B, D);
    const LumaRecord& lo = C.luma < B.luma ? C : B;
    const LumaRecord& hi = C.luma < B.luma ? B : C;
    if (lo.luma >= std::min(hi.luma, r[8].luma)) return lo.pixel;
    return hi.luma < r[8].luma ? hi.pixel : r[8].pixel;
}

// Pixels x0 .. x1 - 1 of a row one at a time, their columns clamped; rows are the window's
// three rows.
void stain_median_pixels(const uint32_t* const rows[3], int W, int x0, int x1, uint32_t* out,
                         const dStainBand& band) {
    const uint32_t* in = rows[1];
    for (int x = x0; x < x1; ++x) {
        const int xs[3] = {std::max(0, x - 1), x, std::min(W - 1, x + 1)};
        LumaRecord window[9];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                window[3 * r + c] = {pixel_luma(rows[r][xs[c]]), rows[r][xs[c]]};
        const uint32_t median = (select_luma_median9(window) & 0x00FFFFFFu) | (in[x] & 0xFF000000u);
        out[x] = dInStainBand(median, band) ? median : in[x];
    }
}

// Vector lanes of 32 bytes: the functions that work on them are built for AVX2 as well,
// where the processor has it.
using StainBytes = uint8_t __attribute__((vector_size(32)));
using StainPixels = uint32_t __attribute__((vector_size(32)));
using StainPixelMask = int32_t __attribute__((vector_size(32)));
using StainKeys = int16_t __attribute__((vector_size(32)));
using StainHalfKeys = uint16_t __attribute__((vector_size(16)));
constexpr int kKeyLanes = int(sizeof(StainKeys) / sizeof(int16_t));
constexpr int kPixelLanes = int(sizeof(StainPixels) / sizeof(uint32_t));

// A pixel's key: its luminance less 128 in the high byte, so that keys compare as signed
// 16-bit numbers in the order of their luminances whatever the low byte holds; bit 7 set
// where the colour lies in the band; bits 0 .. 3 take the pixel's place in its window.
constexpr int kInBandBit = 0x80;
constexpr int16_t kLumaByte = int16_t(-256);

// The band's ends as bytes per pixel (blue, green, red, alpha), clamped to 0 .. 255: the
// clamp keeps an empty band empty, as a negative tolerance makes the low end pass the high.
void band_ends(const dStainBand& band, StainBytes& lo, StainBytes& hi) {
    const int centre[3] = {band.b, band.g, band.r};
    for (int i = 0; i < int(sizeof(StainBytes)); ++i) {
        const int c = i % 4;
        if (c == 3) {
            lo[i] = 0, hi[i] = 255;
            continue;
        }
        lo[i] = uint8_t(std::clamp<int64_t>(int64_t(centre[c]) - band.tolerance, 0, 255));
        hi[i] = uint8_t(std::clamp<int64_t>(int64_t(centre[c]) + band.tolerance, 0, 255));
    }
}

// The sign bits of eight lanes gathered into eight bits, the first lane's lowest.
__attribute__((always_inline)) inline uint64_t lane_signs(const StainPixelMask& m) {
#if defined(__SSE2__)
    // One instruction for each four lanes: narrowed through packs and gathered by a
    // multiply, they took four times as many.
    using Lanes4 = int32_t __attribute__((vector_size(16)));
    const Lanes4 low = __builtin_shufflevector(m, m, 0, 1, 2, 3);
    const Lanes4 high = __builtin_shufflevector(m, m, 4, 5, 6, 7);
    return uint64_t(_mm_movemask_ps(__m128(low))) | uint64_t(_mm_movemask_ps(__m128(high))) << 4;
#else
    uint64_t bits = 0;
    for (int i = 0; i < kPixelLanes; ++i)
        bits |= uint64_t(m[i] < 0) << i;
    return bits;
#endif
}

// The sign bits of two times eight lanes gathered into sixteen bits, a's first lane lowest.
__attribute__((always_inline)) inline uint64_t lane_signs(const StainPixelMask& a,
                                                          const StainPixelMask& b) {
#if defined(__SSE2__)
    // Narrowed by two packs (the lanes hold all ones or zeros) and gathered by one
    // instruction: half the steps of two gatherings of eight.
    using Lanes4 = int32_t __attribute__((vector_size(16)));
    const Lanes4 a_low = __builtin_shufflevector(a, a, 0, 1, 2, 3);
    const Lanes4 a_high = __builtin_shufflevector(a, a, 4, 5, 6, 7);
    const Lanes4 b_low = __builtin_shufflevector(b, b, 0, 1, 2, 3);
    const Lanes4 b_high = __builtin_shufflevector(b, b, 4, 5, 6, 7);
    const __m128i words_a = _mm_packs_epi32(__m128i(a_low), __m128i(a_high));
    const __m128i words_b = _mm_packs_epi32(__m128i(b_low), __m128i(b_high));
    return uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(words_a, words_b))));
#else
    return lane_signs(a) | lane_signs(b) << kPixelLanes;
#endif
}

// Whether each of eight pixels lies in the band: all ones or zeros in its lane.
__attribute__((always_inline)) inline void band_lanes(const StainPixels& p, const StainBytes& lo,
                                                      const StainBytes& hi,
                                                      StainPixelMask& inside) {
    const StainBytes b = StainBytes(p);
    inside = StainPixelMask((b >= lo) & (b <= hi)) == -1;
}

bool in_band_bytes(uint32_t p, const StainBytes& lo, const StainBytes& hi) {
    bool inside = true;
    for (int c = 0; c < 3; ++c) {
        const uint8_t v = uint8_t(p >> (8 * c));
        inside &= lo[c] <= v && v <= hi[c];
    }
    return inside;
}

// The band bits of pixels x0 .. x1 - 1 of a row (at most 64, from bit 0 up); with Keys, their
// keys too. ahead: the row read next, whose lines are asked for while this one is read (null
// for none). copy: where the pixels are copied to as they are read (null for nowhere).
template <bool Keys>
__attribute__((always_inline)) inline uint64_t
band_word(const uint32_t* in, const uint32_t* ahead, uint32_t* copy, int16_t* keys, int x0, int x1,
          const StainBytes& lo, const StainBytes& hi) {
    uint64_t word = 0;
    int x = x0;
    if constexpr (!Keys) {
        // Sixteen pixels a step, a line of memory: one prefetch and one gathering of bits.
        for (; x + 2 * kPixelLanes <= x1; x += 2 * kPixelLanes) {
            if (ahead) __builtin_prefetch(ahead + x);
            StainPixels p, q;
            std::memcpy(&p, in + x, sizeof p);
            std::memcpy(&q, in + x + kPixelLanes, sizeof q);
            if (copy) {
                std::memcpy(copy + x, &p, sizeof p);
                std::memcpy(copy + x + kPixelLanes, &q, sizeof q);
            }
            StainPixelMask p_inside, q_inside;
            band_lanes(p, lo, hi, p_inside);
            band_lanes(q, lo, hi, q_inside);
            word |= lane_signs(p_inside, q_inside) << (x - x0);
        }
    }
    for (; x + kPixelLanes <= x1; x += kPixelLanes) {
        if (ahead) __builtin_prefetch(ahead + x);
        StainPixels p;
        std::memcpy(&p, in + x, sizeof p);
        if (copy) std::memcpy(copy + x, &p, sizeof p);
        StainPixelMask inside;
        band_lanes(p, lo, hi, inside);
        if constexpr (Keys) {
            const StainPixels luma =
                (4899 * ((p >> 16) & 0xFF) + 9617 * ((p >> 8) & 0xFF) + 1868 * (p & 0xFF) + 8192) >>
                14;
            const StainPixels key = (luma ^ 0x80) << 8 | (StainPixels(inside) & kInBandBit);
            const StainHalfKeys half = __builtin_convertvector(key, StainHalfKeys);
            std::memcpy(keys + x, &half, sizeof half);
        }
        word |= lane_signs(inside) << (x - x0);
    }
    for (; x < x1; ++x) {
        if (copy) copy[x] = in[x];
        const bool inside = in_band_bytes(in[x], lo, hi);
        if constexpr (Keys)
            keys[x] =
                int16_t(uint16_t((pixel_luma(in[x]) ^ 0x80) << 8 | (inside ? kInBandBit : 0)));
        word |= uint64_t(inside) << (x - x0);
    }
    return word;
}

// One source row in the ring: its band bits, made for the whole row, and its keys, made a
// word of 64 pixels at a time where windows need them (made holds a bit per word).
struct StainRow {
    const uint32_t* pixels;
    uint64_t* bits;
    int16_t* keys;
    uint64_t* made;
};

bool made_word(const uint64_t* made, int w) {
    return (made[w / 64] >> (w % 64)) & 1;
}

// The band bits of a row, with the keys of the words whose keys the row above has made:
// the band's pixels gather, so the rows below likely need the same words, and their keys
// cost least made on this pass over the pixels. copy (null for none): the row's destination,
// which gets the source pixels while they are at hand; the windows that reach the band
// overwrite theirs later.
QUOR_AVX2_CLONES void stain_row_start(const StainRow& row, const uint32_t* ahead, uint32_t* copy,
                                      const uint64_t* made_above, int W, const StainBytes& lo,
                                      const StainBytes& hi) {
    const int words = W / 64 + 1;
    std::memset(row.made, 0, sizeof(uint64_t) * size_t(words / 64 + 1));
    for (int w = 0; w < words; ++w) {
        const int x0 = w * 64, x1 = std::min(W, x0 + 64);
        if (made_above && made_word(made_above, w)) {
            row.bits[w] = band_word<true>(row.pixels, ahead, copy, row.keys, x0, x1, lo, hi);
            row.made[w / 64] |= uint64_t(1) << (w % 64);
        } else {
            row.bits[w] = band_word<false>(row.pixels, ahead, copy, nullptr, x0, x1, lo, hi);
        }
    }
}

// The keys of the three rows in the words that the row's windows reaching the band read:
// those within a word of a band bit. They are made before any is read back, as loads that
// follow their stores closely cannot take them from the stores.
__attribute__((always_inline)) inline void need_keys(const StainRow (&rows)[3], int W,
                                                     const StainBytes& lo, const StainBytes& hi) {
    const int words = W / 64 + 1;
    auto reach = [&](int w) {
        return w < 0 || w >= words ? 0 : rows[0].bits[w] | rows[1].bits[w] | rows[2].bits[w];
    };
    for (int w = 0; w < words; ++w) {
        if (!(reach(w - 1) | reach(w) | reach(w + 1))) continue;
        for (const StainRow& row : rows) {
            if (made_word(row.made, w)) continue;
            band_word<true>(row.pixels, nullptr, nullptr, row.keys, w * 64,
                            std::min(W, w * 64 + 64), lo, hi);
            row.made[w / 64] |= uint64_t(1) << (w % 64);
        }
    }
}

// Exchanges where b's luminance is smaller than a's (equal ones stay).
__attribute__((always_inline)) inline void order_keys(StainKeys& a, StainKeys& b) {
    const StainKeys swap = b < (a & kLumaByte);
    const StainKeys lo = swap ? b : a, hi = swap ? a : b;
    a = lo, b = hi;
}

// The fixed selection over sixteen windows at once, r[0..8] in reading order: the key taken.
__attribute__((always_inline)) inline void select_key_median9(const StainKeys (&r)[9],
                                                              StainKeys& median) {
    StainKeys A = r[0], B = r[1], C = r[2], D = r[3], E = r[4], F = r[5];
    order_keys(A, D), order_keys(B, E), order_keys(C, F), order_keys(A, B);
    order_keys(A, C), order_keys(E, F), order_keys(D, F);
    A = r[6];
    order_keys(A, B), order_keys(C, D), order_keys(A, C), order_keys(A, E);
    order_keys(D, E), order_keys(B, E);
    A = r[7];
    order_keys(A, B), order_keys(C, D), order_keys(A, C), order_keys(B, D);
    const StainKeys c_lower = C < (B & kLumaByte);
    const StainKeys lo = c_lower ? C : B, hi = c_lower ? B : C;
    const StainKeys last = r[8] & kLumaByte;
    const StainKeys take_lo = ~((lo < (hi & kLumaByte)) & (lo < last));
    median = take_lo ? lo : (hi < last ? hi : r[8]);
}

// Pixels x .. x + 15 of a row (1 <= x, x + 16 < W): the median's colour with the centre's
// alpha where the median's key says it lies in the band, else the source pixel.
__attribute__((always_inline)) inline void stain_median_block(const StainRow (&rows)[3], int x,
                                                              uint32_t* out) {
    // Loaded into registers whole: halves stored to memory and read back as one stall.
    StainKeys r[9];
#pragma GCC unroll 9
    for (int i = 0; i < 9; ++i) {
        std::memcpy(&r[i], rows[i / 3].keys + x - 1 + i % 3, sizeof r[i]);
        r[i] |= int16_t(i);
    }
    StainKeys median;
    select_key_median9(r, median);
    uint64_t flags[4];
    std::memcpy(flags, &median, sizeof flags);
    if (!((flags[0] | flags[1] | flags[2] | flags[3]) & 0x0080008000800080ull)) {
        std::memcpy(out + x, rows[1].pixels + x, sizeof(uint32_t) * kKeyLanes);
        return;
    }
    for (int half = 0; half < 2; ++half) {
        const int at = x + half * kPixelLanes;
        StainHalfKeys keys16;
        std::memcpy(&keys16, reinterpret_cast<const uint16_t*>(&median) + half * kPixelLanes,
                    sizeof keys16);
        const StainPixels key = __builtin_convertvector(keys16, StainPixels);
        // The window's pixel at the place taken, chosen by the place's bits from the lowest:
        // each bit moved into the sign of its lane picks one of two.
        StainPixels pixels[9];
#pragma GCC unroll 9
        for (int i = 0; i < 9; ++i)
            std::memcpy(&pixels[i], rows[i / 3].pixels + at - 1 + i % 3, sizeof pixels[i]);
        const StainPixelMask bit0 = StainPixelMask(key << 31), bit1 = StainPixelMask(key << 30);
        const StainPixelMask bit2 = StainPixelMask(key << 29), bit3 = StainPixelMask(key << 28);
        const StainPixels low4 =
            bit1 < 0 ? (bit0 < 0 ? pixels[3] : pixels[2]) : (bit0 < 0 ? pixels[1] : pixels[0]);
        const StainPixels high4 =
            bit1 < 0 ? (bit0 < 0 ? pixels[7] : pixels[6]) : (bit0 < 0 ? pixels[5] : pixels[4]);
        const StainPixels colour = bit3 < 0 ? pixels[8] : (bit2 < 0 ? high4 : low4);
        StainPixels source;
        std::memcpy(&source, rows[1].pixels + at, sizeof source);
        const StainPixels result = StainPixelMask(key << 24) < 0
                                       ? (colour & 0x00FFFFFFu) | (source & 0xFF000000u)
                                       : source;
        std::memcpy(out + at, &result, sizeof result);
    }
}

// The first column at or after x (x >= 1) whose window holds a pixel of the band, from the
// band bits of the window's three rows; W when none does.
int first_reaching(const StainRow (&rows)[3], int x, int W) {
    const int from = x - 1;
    auto word = [&](int w) { return rows[0].bits[w] | rows[1].bits[w] | rows[2].bits[w]; };
    int w = from / 64;
    uint64_t found = word(w) >> (from % 64);
    if (found) return std::max(x, from + __builtin_ctzll(found) - 1);
    for (++w; w * 64 < W; ++w)
        if ((found = word(w))) return std::max(x, w * 64 + __builtin_ctzll(found) - 1);
    return W;
}

// Whether columns c and c + 1 of the three rows hold a pixel of the band.
bool pair_reaches(const StainRow (&rows)[3], int c) {
    uint64_t found = 0;
    for (int x : {c, c + 1})
        for (const StainRow& row : rows)
            found |= row.bits[x / 64] >> (x % 64);
    return found & 1;
}

// One row of the median from the three rows of its windows (W >= 18), onto out that holds
// the source row already: the windows that reach the band are taken sixteen at a time (a
// block pulled back from the row's end rewrites the same values), the edge columns one at
// a time. A window without a pixel of the band keeps its source pixel, as its median is one
// of its pixels.
QUOR_AVX2_CLONES void stain_median_row(const StainRow (&rows)[3], int W, uint32_t* out,
                                       const dStainBand& band, const StainBytes& lo,
                                       const StainBytes& hi) {
    need_keys(rows, W, lo, hi);
    const uint32_t* const pixels[3] = {rows[0].pixels, rows[1].pixels, rows[2].pixels};
    if (pair_reaches(rows, 0)) stain_median_pixels(pixels, W, 0, 1, out, band);
    for (int x = 1; x < W - 1; x += kKeyLanes) {
        const int start = std::min(first_reaching(rows, x, W), W - 1);
        if (start == W - 1) break;
        x = std::min(start, W - 1 - kKeyLanes);
        stain_median_block(rows, x, out);
    }
    if (pair_reaches(rows, W - 2)) stain_median_pixels(pixels, W, W - 1, W, out, band);
}

} // namespace

void dLuminanceMedian3x3Rows(const dDirectImage* src, int y0, int y1, dDirectImage* dst,
                             const dStainBand& band) {
    const int W = src->width(), H = src->height();
    const auto rows_of = [&](int y, const uint32_t*(&rows)[3]) {
        rows[0] = src->pixels(std::max(0, y - 1));
        rows[1] = src->pixels(y);
        rows[2] = src->pixels(std::min(H - 1, y + 1));
    };
    // Each source row's band bits are made once, in a ring of the three rows a window
    // reads, with room for its keys; narrow rows, or no memory for the ring, take the pixels
    // one at a time.
    const size_t words = size_t(W) / 64 + 1, made_words = words / 64 + 1;
    // Whole cache lines a slot, so that every slot's words start aligned.
    const size_t slot_bytes =
        (sizeof(uint64_t) * (words + made_words) + sizeof(int16_t) * size_t(W) + 64 + 63) / 64 * 64;
    dHeapBlock ring;
    if (W < kKeyLanes + 2 || !ring.allocate(3 * slot_bytes)) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t* rows[3];
            rows_of(y, rows);
            stain_median_pixels(rows, W, 0, W, dst->pixels(y), band);
        }
        return;
    }
    StainBytes lo, hi;
    band_ends(band, lo, hi);
    // Slot y % 3 holds source row y (clamped rows are read from their own).
    const auto slot = [&](int y) {
        auto* base = reinterpret_cast<unsigned char*>(ring.get()) + size_t(y % 3) * slot_bytes;
        auto* bits = reinterpret_cast<uint64_t*>(base);
        return StainRow{src->pixels(y), bits, reinterpret_cast<int16_t*>(bits + words + made_words),
                        bits + words};
    };
    // Rows of this band get their source pixels copied as they are read; the rows around
    // it belong to others.
    const auto make = [&](int y, bool after_above) {
        const StainRow row = slot(y);
        stain_row_start(row, y + 1 < H ? src->pixels(y + 1) : nullptr,
                        y >= y0 && y < y1 ? dst->pixels(y) : nullptr,
                        after_above ? slot(y - 1).made : nullptr, W, lo, hi);
    };
    make(std::max(0, y0 - 1), false);
    make(y0, y0 > 0);
    for (int y = y0; y < y1; ++y) {
        if (y + 1 < H) make(y + 1, true);
        const StainRow rows[3] = {slot(std::max(0, y - 1)), slot(y), slot(std::min(H - 1, y + 1))};
        stain_median_row(rows, W, dst->pixels(y), band, lo, hi);
    }
}
