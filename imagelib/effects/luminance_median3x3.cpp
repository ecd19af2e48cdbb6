#include "effects/luminance_median3x3.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/model/avx2_clones.h"
#include "core/model/heap_block.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/model/cpu_vector_features.h"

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
using StainSignedBytes = int8_t __attribute__((vector_size(32)));
using StainPixels = uint32_t __attribute__((vector_size(32)));
using StainPixelMask = int32_t __attribute__((vector_size(32)));
using StainEightBytes = int8_t __attribute__((vector_size(8)));
constexpr int kWindowLanes = int(sizeof(StainSignedBytes));
constexpr int kPixelLanes = int(sizeof(StainPixels) / sizeof(uint32_t));

// A pixel's key is its luminance less 128, a byte, so that luminances compare as signed
// bytes. A window's selection carries the pixel's place in the window (0 .. 8) beside it; the
// pixel taken is then checked against the band.

// The band as bytes per pixel (blue, green, red, alpha), biased by 128 to compare as signed
// bytes: a byte lies in it when, less low, it is at most span. The ends are clamped to
// 0 .. 255; alpha's are 0 and 255, so that any alpha passes.
struct StainBandBytes {
    StainSignedBytes low, span;
};

// False for an empty band (a negative tolerance puts the low end above the high).
bool band_bytes(const dStainBand& band, StainBandBytes& bytes) {
    const int centre[3] = {band.b, band.g, band.r};
    for (int i = 0; i < int(sizeof(StainSignedBytes)); ++i) {
        const int c = i % 4;
        int64_t lo = 0, hi = 255;
        if (c != 3) {
            lo = std::clamp<int64_t>(int64_t(centre[c]) - band.tolerance, 0, 255);
            hi = std::clamp<int64_t>(int64_t(centre[c]) + band.tolerance, 0, 255);
        }
        if (lo > hi) return false;
        bytes.low[i] = int8_t(uint8_t(lo + 128));
        bytes.span[i] = int8_t(uint8_t(hi - lo) ^ 0x80);
    }
    return true;
}

// The sign bits of a vector's lanes, the first lane's lowest, taken one at a time where the
// processor offers no gathering of them.
template <class Lanes> uint64_t signs_one_by_one(const Lanes& v) {
    uint64_t bits = 0;
    for (int i = 0; i < int(sizeof v / sizeof v[0]); ++i)
        bits |= uint64_t(v[i] < 0) << i;
    return bits;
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
    return signs_one_by_one(m);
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

// Whether each of eight pixels lies in the band: all ones or zeros in its lane. A byte less
// the band's low end wraps round above the span where it lies below; biased by 128, the
// bytes compare as signed ones.
__attribute__((always_inline)) inline void
band_lanes(const StainPixels& p, const StainBandBytes& band, StainPixelMask& inside) {
    const StainSignedBytes outside = StainSignedBytes(p) - band.low > band.span;
    inside = StainPixelMask(outside) == 0;
}

bool in_band_bytes(uint32_t p, const StainBandBytes& band) {
    bool inside = true;
    for (int c = 0; c < 3; ++c)
        inside &= int8_t(uint8_t(p >> (8 * c)) - uint8_t(band.low[c])) <= band.span[c];
    return inside;
}

// Where a pass over a source row copies its pixels to, and the lines it asks for ahead: those
// of the next pass's source row and destination row, so that the memory fetches them while
// the median works on the rows at hand. Null for none. The copy leaves out runs of pixels
// that all lie in the band: each one's own window reaches the band, so a block or the edge
// column writes it later.
struct StainStream {
    uint32_t* copy;
    const uint32_t* next_source;
    const uint32_t* next_destination;
};

// The band bits of pixels x0 .. x1 - 1 of a row (at most 64, from bit 0 up); with Keys, their
// keys too.
template <bool Keys>
__attribute__((always_inline)) inline uint64_t
band_word(const uint32_t* in, const StainStream& stream, int8_t* lumas, int x0, int x1,
          const StainBandBytes& band) {
    uint32_t* copy = stream.copy;
    uint64_t word = 0;
    int x = x0;
    if constexpr (!Keys) {
        // Sixteen pixels a step, a line of memory: one line of each next row asked for, and
        // one gathering of bits.
        for (; x + 2 * kPixelLanes <= x1; x += 2 * kPixelLanes) {
            if (stream.next_source) __builtin_prefetch(stream.next_source + x);
            if (stream.next_destination) __builtin_prefetch(stream.next_destination + x, 1);
            StainPixels p, q;
            std::memcpy(&p, in + x, sizeof p);
            std::memcpy(&q, in + x + kPixelLanes, sizeof q);
            StainPixelMask p_inside, q_inside;
            band_lanes(p, band, p_inside);
            band_lanes(q, band, q_inside);
            const uint64_t signs = lane_signs(p_inside, q_inside);
            if (copy && signs != 0xFFFF) {
                std::memcpy(copy + x, &p, sizeof p);
                std::memcpy(copy + x + kPixelLanes, &q, sizeof q);
            }
            word |= signs << (x - x0);
        }
    }
    for (; x + kPixelLanes <= x1; x += kPixelLanes) {
        if (stream.next_source) __builtin_prefetch(stream.next_source + x);
        if (stream.next_destination && x % (2 * kPixelLanes) == 0)
            __builtin_prefetch(stream.next_destination + x, 1);
        StainPixels p;
        std::memcpy(&p, in + x, sizeof p);
        StainPixelMask inside;
        band_lanes(p, band, inside);
        const uint64_t signs = lane_signs(inside);
        if (copy && signs != 0xFF) std::memcpy(copy + x, &p, sizeof p);
        if constexpr (Keys) {
            const StainPixels luma =
                (4899 * ((p >> 16) & 0xFF) + 9617 * ((p >> 8) & 0xFF) + 1868 * (p & 0xFF) + 8192) >>
                14;
            // Each lane's luminance byte, the eight gathered.
            const StainSignedBytes keys = StainSignedBytes(luma ^ 0x80);
            const StainEightBytes gathered =
                __builtin_shufflevector(keys, keys, 0, 4, 8, 12, 16, 20, 24, 28);
            std::memcpy(lumas + x, &gathered, kPixelLanes);
        }
        word |= signs << (x - x0);
    }
    for (; x < x1; ++x) {
        const bool inside = in_band_bytes(in[x], band);
        if (copy && !inside) copy[x] = in[x];
        if constexpr (Keys) lumas[x] = int8_t(uint8_t(pixel_luma(in[x]) ^ 0x80));
        word |= uint64_t(inside) << (x - x0);
    }
    return word;
}

#if defined(__x86_64__) || defined(__i386__)

#define QUOR_STAIN_AVX2 __attribute__((target("avx2")))

// The band bits and keys of the 64 pixels from x0 on, as band_word<true> makes them, 32 at
// a time: the luminances by two multiply-adds of 16-bit pairs (blue with red, green with
// alpha) where the lanes' 32-bit products took three multiplies of eight, and the keys and
// the band's lane masks narrowed to bytes by packs, whose signs are then the band bits.
QUOR_STAIN_AVX2 uint64_t keys_word_avx2(const uint32_t* in, const StainStream& stream,
                                        int8_t* lumas, int x0, const StainBandBytes& band) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&band.low));
    const __m256i span = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&band.span));
    const __m256i pairs = _mm256_set1_epi32(0x00FF00FF);
    const __m256i blue_red = _mm256_set1_epi32(4899 << 16 | 1868);
    const __m256i green = _mm256_set1_epi32(9617);
    const __m256i half = _mm256_set1_epi32(8192), zero = _mm256_setzero_si256();
    const __m256i bias = _mm256_set1_epi8(int8_t(0x80));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    uint64_t word = 0;
    for (int part = 0; part < 2; ++part) {
        const int x = x0 + 32 * part;
        for (int k = 0; k < 32; k += 16) {
            if (stream.next_source) __builtin_prefetch(stream.next_source + x + k);
            if (stream.next_destination) __builtin_prefetch(stream.next_destination + x + k, 1);
        }
        __m256i luma[4], inside[4];
        for (int g = 0; g < 4; ++g) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x + 8 * g));
            const __m256i outside = _mm256_cmpgt_epi8(_mm256_sub_epi8(p, low), span);
            inside[g] = _mm256_cmpeq_epi32(outside, zero);
            const __m256i sum = _mm256_add_epi32(
                _mm256_madd_epi16(_mm256_and_si256(p, pairs), blue_red),
                _mm256_madd_epi16(_mm256_and_si256(_mm256_srli_epi32(p, 8), pairs), green));
            luma[g] = _mm256_srli_epi32(_mm256_add_epi32(sum, half), 14);
        }
        const __m256i keys = _mm256_packus_epi16(_mm256_packs_epi32(luma[0], luma[1]),
                                                 _mm256_packs_epi32(luma[2], luma[3]));
        const __m256i signs = _mm256_packs_epi16(_mm256_packs_epi32(inside[0], inside[1]),
                                                 _mm256_packs_epi32(inside[2], inside[3]));
        const __m256i ordered = _mm256_permutevar8x32_epi32(signs, order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lumas + x),
                            _mm256_xor_si256(_mm256_permutevar8x32_epi32(keys, order), bias));
        const uint32_t bits = uint32_t(_mm256_movemask_epi8(ordered));
        if (stream.copy && bits != ~uint32_t(0))
            std::memcpy(stream.copy + x, in + x, sizeof(uint32_t) * 32);
        word |= uint64_t(bits) << (32 * part);
    }
    return word;
}

#else

uint64_t keys_word_avx2(const uint32_t*, const StainStream&, int8_t*, int, const StainBandBytes&) {
    return 0;
}

#endif

// One source row in the ring: its band bits, made for the whole row, and its keys (luminance
// bytes), made a word of 64 pixels at a time where windows need them (made holds a
// bit per word).
struct StainRow {
    const uint32_t* pixels;
    uint64_t* bits;
    int8_t* lumas;
    uint64_t* made;
};

bool made_word(const uint64_t* made, int w) {
    return (made[w / 64] >> (w % 64)) & 1;
}

void mark_made(uint64_t* made, int w) {
    made[w / 64] |= uint64_t(1) << (w % 64);
}

// The band bits and keys of pixels x0 .. x1 - 1 of a row (at most 64).
__attribute__((always_inline)) inline uint64_t keys_word(const StainRow& row,
                                                         const StainStream& stream, int x0, int x1,
                                                         const StainBandBytes& band) {
    if (x1 - x0 == 64 && dHaveAvx2())
        return keys_word_avx2(row.pixels, stream, row.lumas, x0, band);
    return band_word<true>(row.pixels, stream, row.lumas, x0, x1, band);
}

// The band bits of a row, with the keys of the words whose keys the row above has made:
// the band's pixels gather, so the rows below likely need the same words, and their keys
// cost least made on this pass over the pixels.
QUOR_AVX2_CLONES void stain_row_start(const StainRow& row, const StainStream& stream,
                                      const uint64_t* made_above, int W,
                                      const StainBandBytes& band) {
    const int words = W / 64 + 1;
    std::memset(row.made, 0, sizeof(uint64_t) * size_t(words / 64 + 1));
    for (int w = 0; w < words; ++w) {
        const int x0 = w * 64, x1 = std::min(W, x0 + 64);
        if (made_above && made_word(made_above, w)) {
            row.bits[w] = keys_word(row, stream, x0, x1, band);
            mark_made(row.made, w);
        } else {
            row.bits[w] = band_word<false>(row.pixels, stream, nullptr, x0, x1, band);
        }
    }
}

// The keys of the three rows in words w0 .. w1, where no earlier row's pass over the pixels
// made them.
__attribute__((always_inline)) inline void need_keys(const StainRow (&rows)[3], int W, int w0,
                                                     int w1, const StainBandBytes& band) {
    for (int w = w0; w <= w1; ++w)
        for (const StainRow& row : rows) {
            if (made_word(row.made, w)) continue;
            keys_word(row, StainStream{}, w * 64, std::min(W, w * 64 + 64), band);
            mark_made(row.made, w);
        }
}

// Whether the three rows' keys are made in every word.
bool keys_complete(const StainRow (&rows)[3], int W) {
    const int words = W / 64 + 1;
    for (const StainRow& row : rows)
        for (int i = 0; i * 64 < words; ++i) {
            const int in_part = std::min(64, words - i * 64);
            const uint64_t all = in_part == 64 ? ~uint64_t(0) : (uint64_t(1) << in_part) - 1;
            if ((row.made[i] & all) != all) return false;
        }
    return true;
}

// Thirty-two windows' records: luminance bytes and places.
struct StainRecords {
    StainSignedBytes luma, place;
};

// Exchanges where b's luminance is smaller than a's (equal ones stay).
__attribute__((always_inline)) inline void order_records(StainRecords& a, StainRecords& b) {
    // Written as the least and the greatest, the luminances take one instruction each.
    const StainSignedBytes swap = b.luma < a.luma;
    const StainRecords lo{b.luma < a.luma ? b.luma : a.luma, swap ? b.place : a.place};
    const StainRecords hi{b.luma < a.luma ? a.luma : b.luma, swap ? a.place : b.place};
    a = lo, b = hi;
}

// The fixed selection over thirty-two windows at once, record(i, r) loading the records of
// place i in reading order: the place taken.
template <class Record>
__attribute__((always_inline)) inline void select_median9(const Record& record,
                                                          StainSignedBytes& taken) {
    StainRecords A, B, C, D, E, F, last;
    record(0, A), record(1, B), record(2, C), record(3, D), record(4, E), record(5, F);
    order_records(A, D), order_records(B, E), order_records(C, F), order_records(A, B);
    order_records(A, C), order_records(E, F), order_records(D, F);
    record(6, A);
    order_records(A, B), order_records(C, D), order_records(A, C), order_records(A, E);
    order_records(D, E), order_records(B, E);
    record(7, A);
    order_records(A, B), order_records(C, D), order_records(A, C), order_records(B, D);
    record(8, last);
    const StainSignedBytes c_lower = C.luma < B.luma;
    const StainSignedBytes lo = c_lower ? C.luma : B.luma, hi = c_lower ? B.luma : C.luma;
    const StainSignedBytes lo_place = c_lower ? C.place : B.place;
    const StainSignedBytes hi_place = c_lower ? B.place : C.place;
    const StainSignedBytes take_lo = ~((lo < hi) & (lo < last.luma));
    taken = take_lo ? lo_place : (hi < last.luma ? hi_place : last.place);
}

// The place bytes of windows 8 G .. 8 G + 7, each in all four bytes of its 32-bit lane.
template <int G>
__attribute__((always_inline)) inline void spread_places(const StainSignedBytes& taken,
                                                         StainSignedBytes& spread) {
    spread = __builtin_shufflevector(
        taken, taken, 8 * G, 8 * G, 8 * G, 8 * G, 8 * G + 1, 8 * G + 1, 8 * G + 1, 8 * G + 1,
        8 * G + 2, 8 * G + 2, 8 * G + 2, 8 * G + 2, 8 * G + 3, 8 * G + 3, 8 * G + 3, 8 * G + 3,
        8 * G + 4, 8 * G + 4, 8 * G + 4, 8 * G + 4, 8 * G + 5, 8 * G + 5, 8 * G + 5, 8 * G + 5,
        8 * G + 6, 8 * G + 6, 8 * G + 6, 8 * G + 6, 8 * G + 7, 8 * G + 7, 8 * G + 7, 8 * G + 7);
}

// Each byte of a where the byte of mask is negative, else b's.
__attribute__((always_inline)) inline void pick_pixel(const StainSignedBytes& mask,
                                                      const StainPixels& a, const StainPixels& b,
                                                      StainPixels& picked) {
    picked = StainPixels(mask < 0 ? StainSignedBytes(a) : StainSignedBytes(b));
}

// Pixels x .. x + 31 of a row (1 <= x, x + 32 < W): the median's colour with the centre's
// alpha where the median lies in the band, else the centre. With Inside, every pixel the
// block reads lies in the band, and so does every median.
template <bool Inside>
__attribute__((always_inline)) inline void
stain_median_block(const StainRow (&rows)[3], int x, uint32_t* out, const StainBandBytes& band) {
    const auto record = [&](int i, StainRecords& r) {
        const StainRow& row = rows[i / 3];
        std::memcpy(&r.luma, row.lumas + x - 1 + i % 3, sizeof r.luma);
        r.place = StainSignedBytes{} + int8_t(i);
    };
    StainSignedBytes taken;
    select_median9(record, taken);
    const uint32_t* const pixels0 = rows[0].pixels + x - 1;
    const uint32_t* const pixels1 = rows[1].pixels + x - 1;
    const uint32_t* const pixels2 = rows[2].pixels + x - 1;
    const auto group = [&](int at, const StainSignedBytes& place) {
        // The window's pixel at the place taken, chosen by the place's bits from the lowest:
        // each bit shifted into the sign of every byte picks one of two (a 16-bit shift by
        // at most 7 leaves each byte's sign its own).
        using Words = uint16_t __attribute__((vector_size(32)));
        StainSignedBytes bits[4];
        for (int b = 0; b < 4; ++b)
            bits[b] = StainSignedBytes(Words(place) << (7 - b));
        const uint32_t* const from[3] = {pixels0 + at, pixels1 + at, pixels2 + at};
        StainPixels pixels[9];
#pragma GCC unroll 9
        for (int i = 0; i < 9; ++i)
            std::memcpy(&pixels[i], from[i / 3] + i % 3, sizeof pixels[i]);
        StainPixels pairs[4], low4, high4, colour, result;
        for (int i = 0; i < 4; ++i)
            pick_pixel(bits[0], pixels[2 * i + 1], pixels[2 * i], pairs[i]);
        pick_pixel(bits[1], pairs[1], pairs[0], low4);
        pick_pixel(bits[1], pairs[3], pairs[2], high4);
        pick_pixel(bits[2], high4, low4, colour);
        pick_pixel(bits[3], pixels[8], colour, colour);
        // A median in the band gives its three channels; the alpha stays the centre's.
        StainPixelMask inside = StainPixelMask{} - 1;
        if constexpr (!Inside) band_lanes(colour, band, inside);
        pick_pixel(StainSignedBytes(inside & 0x00FFFFFF), colour, pixels[4], result);
        std::memcpy(out + x + at, &result, sizeof result);
    };
    StainSignedBytes place;
    spread_places<0>(taken, place), group(0, place);
    spread_places<1>(taken, place), group(kPixelLanes, place);
    spread_places<2>(taken, place), group(2 * kPixelLanes, place);
    spread_places<3>(taken, place), group(3 * kPixelLanes, place);
}

// Whether columns x .. x + 33 of the three rows lie in the band, every pixel.
__attribute__((always_inline)) inline bool block_inside(const StainRow (&rows)[3], int x) {
    const int w = x / 64, shift = x % 64;
    uint64_t all = ~uint64_t(0);
    for (const StainRow& row : rows) {
        const uint64_t low = row.bits[w] >> shift;
        all &= shift ? low | row.bits[w + 1] << (64 - shift) : low;
    }
    return (~all & ((uint64_t(1) << (kWindowLanes + 2)) - 1)) == 0;
}

// Whether every pixel of the three rows lies in the band.
bool rows_inside(const StainRow (&rows)[3], int W) {
    uint64_t all = ~uint64_t(0);
    for (const StainRow& row : rows)
        for (int w = 0; w < W / 64; ++w)
            all &= row.bits[w];
    const uint64_t rest = (uint64_t(1) << (W % 64)) - 1;
    for (const StainRow& row : rows)
        all &= row.bits[W / 64] | ~rest;
    return all == ~uint64_t(0);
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

// One row of the median from the three rows of its windows (W >= 34), onto out that holds
// the source pixels outside the band already: the windows that reach the band are taken 32
// at a time (a block pulled back from the row's end rewrites the same values), the edge
// columns one at a time. A window without a pixel of the band keeps its source pixel, as
// its median is one of its pixels.
QUOR_AVX2_CLONES void stain_median_row(const StainRow (&rows)[3], int W, uint32_t* out,
                                       const dStainBand& band, const StainBandBytes& bytes) {
    const uint32_t* const pixels[3] = {rows[0].pixels, rows[1].pixels, rows[2].pixels};
    if (pair_reaches(rows, 0)) stain_median_pixels(pixels, W, 0, 1, out, band);
    // Where the band covers the picture, every row's pass made all its keys.
    const bool all_made = keys_complete(rows, W);
    if (all_made && rows_inside(rows, W)) {
        // A stained area: every window is taken, and every median lies in the band.
        for (int x = 1; x < W - 1; x += kWindowLanes)
            stain_median_block<true>(rows, std::min(x, W - 1 - kWindowLanes), out, bytes);
        stain_median_pixels(pixels, W, W - 1, W, out, band);
        return;
    }
    for (int x = 1; x < W - 1; x += kWindowLanes) {
        const int start = std::min(first_reaching(rows, x, W), W - 1);
        if (start == W - 1) break;
        x = std::min(start, W - 1 - kWindowLanes);
        // The block reads columns x - 1 .. x + 32.
        if (!all_made) need_keys(rows, W, (x - 1) / 64, (x + kWindowLanes) / 64, bytes);
        if (block_inside(rows, x - 1))
            stain_median_block<true>(rows, x, out, bytes);
        else
            stain_median_block<false>(rows, x, out, bytes);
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
    StainBandBytes bytes;
    if (!band_bytes(band, bytes)) {
        // No median lies in an empty band.
        for (int y = y0; y < y1; ++y)
            std::memcpy(dst->pixels(y), src->pixels(y), sizeof(uint32_t) * size_t(W));
        return;
    }
    // Each source row's band bits are made once, in a ring of the three rows a window
    // reads, with room for its keys (a luminance byte a pixel); narrow rows,
    // or no memory for the ring, take the pixels one at a time.
    const size_t words = size_t(W) / 64 + 1, made_words = words / 64 + 1;
    // Whole cache lines a slot, so that every slot's words start aligned.
    const size_t slot_bytes = (sizeof(uint64_t) * (words + made_words) + size_t(W) + 63) / 64 * 64;
    dHeapBlock ring;
    if (W < kWindowLanes + 2 || !ring.allocate(3 * slot_bytes)) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t* rows[3];
            rows_of(y, rows);
            stain_median_pixels(rows, W, 0, W, dst->pixels(y), band);
        }
        return;
    }
    // Slot y % 3 holds source row y (clamped rows are read from their own).
    const auto slot = [&](int y) {
        auto* base = reinterpret_cast<unsigned char*>(ring.get()) + size_t(y % 3) * slot_bytes;
        auto* bits = reinterpret_cast<uint64_t*>(base);
        auto* lumas = reinterpret_cast<int8_t*>(bits + words + made_words);
        return StainRow{src->pixels(y), bits, lumas, bits + words};
    };
    // Rows of this band get source pixels copied as they are read; the rows around it belong
    // to others.
    const auto destination = [&](int y) { return y >= y0 && y < y1 ? dst->pixels(y) : nullptr; };
    const auto make = [&](int y, bool after_above) {
        const StainStream stream{destination(y), y + 1 < H ? src->pixels(y + 1) : nullptr,
                                 destination(y + 1)};
        stain_row_start(slot(y), stream, after_above ? slot(y - 1).made : nullptr, W, bytes);
    };
    make(std::max(0, y0 - 1), false);
    make(y0, y0 > 0);
    for (int y = y0; y < y1; ++y) {
        if (y + 1 < H) make(y + 1, true);
        const StainRow rows[3] = {slot(std::max(0, y - 1)), slot(y), slot(std::min(H - 1, y + 1))};
        stain_median_row(rows, W, dst->pixels(y), band, bytes);
    }
}
