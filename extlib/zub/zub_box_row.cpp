#include "zub/zub_box_row.h"

#include <algorithm>
#include <cstring>

#include "zub/zub_hot.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zub {
namespace {

using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Lanes16 = uint16_t __attribute__((vector_size(32)));
using Wide16 = uint32_t __attribute__((vector_size(64)));
using Pixels4 = uint64_t __attribute__((vector_size(32)));

/// Turns each lane into the high half of its product with m.
__attribute__((always_inline)) inline void high_products(Lanes16& lanes, uint16_t m) {
#if defined(__SSE2__)
    // One multiply a lane on the processor: spelt as 32-bit products, it takes four.
    using Lanes8 = uint16_t __attribute__((vector_size(16)));
    const __m128i factor = _mm_set1_epi16(short(m));
    const Lanes8 low = __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3, 4, 5, 6, 7);
    const Lanes8 high = __builtin_shufflevector(lanes, lanes, 8, 9, 10, 11, 12, 13, 14, 15);
    const Lanes8 a = Lanes8(_mm_mulhi_epu16(__m128i(low), factor));
    const Lanes8 b = Lanes8(_mm_mulhi_epu16(__m128i(high), factor));
    lanes = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#else
    lanes = __builtin_convertvector((__builtin_convertvector(lanes, Wide16) * m) >> 16, Lanes16);
#endif
}

/// The constants of a window's division and verdicts on the lanes of four pixels.
struct MeanLanes {
    Lanes16 alpha, ties;
    uint16_t half, opaque, add, multiplier, n;
    int shift;

    MeanLanes(const LaneDivision& division, int samples, const uint16_t* alpha_lanes,
              const uint16_t* tie_lanes)
        : half(uint16_t(samples / 2)), opaque(uint16_t(255 * samples)),
          add(uint16_t(samples / 2 + division.add)), multiplier(division.multiplier),
          n(uint16_t(samples)), shift(division.shift) {
        std::memcpy(&alpha, alpha_lanes, sizeof alpha);
        std::memcpy(&ties, tie_lanes, sizeof ties);
    }
};

/// Four pixels' bytes from their window sums, each rounded half up, and whether any of a
/// pixel's lanes must take the exact path: a window not opaque, or a colour's mean a half.
/// True when one must.
__attribute__((always_inline)) inline bool lane_means(const Lanes16& sums, const MeanLanes& k,
                                                      Bytes16& bytes, uint64_t halves[2]) {
    Lanes16 means = sums + k.add;
    high_products(means, k.multiplier);
    means >>= k.shift;
    const Lanes16 bad = ((sums != k.opaque) & k.alpha) | ((means * k.n == sums + k.half) & k.ties);
    bytes = __builtin_convertvector(means, Bytes16);
    // A pixel's verdict is the four bytes of its word.
    const Bytes16 verdicts = __builtin_convertvector(bad, Bytes16);
    std::memcpy(halves, &verdicts, 2 * sizeof(uint64_t));
    return (halves[0] | halves[1]) != 0;
}

/// Whether pixel i of four has a verdict.
inline bool missed_pixel(const uint64_t halves[2], int i) {
    return uint32_t(halves[i / 2] >> (32 * (i % 2))) != 0;
}

/// What one row's loop reads besides its samples.
struct RowLanes {
    const uint8_t* samples;
    int width, n;
    const MeanLanes& lanes;
};

// The sums of each window are running sums: pixel x's is pixel x - 1's plus the sample
// entering and minus the one leaving, so four pixels' differences summed across the lanes
// and the last sum before them give their four sums. Sums wrap at 16 bits, but a window's
// true sum fits, so it comes out exact.
ZUB_HOT int box_row_lanes(const RowLanes& r, uint8_t* out, int* misses) {
    Lanes16 carry = {};
    for (int i = 0; i < r.n; ++i)
        for (int c = 0; c < 4; ++c)
            carry[c] = uint16_t(carry[c] + r.samples[4 * i + c]);
    const Pixels4 first = Pixels4(carry);
    carry = Lanes16(__builtin_shufflevector(first, first, 0, 0, 0, 0));
    const Lanes16 zero = {};
    const MeanLanes lanes = r.lanes;
    int missed = 0;
    for (int x = 0; x < r.width; x += 4) {
        Bytes16 leaving, entering;
        std::memcpy(&leaving, r.samples + 4 * std::size_t(x), sizeof leaving);
        std::memcpy(&entering, r.samples + 4 * (std::size_t(x) + std::size_t(r.n)),
                    sizeof entering);
        Lanes16 d =
            __builtin_convertvector(entering, Lanes16) - __builtin_convertvector(leaving, Lanes16);
        d += __builtin_shufflevector(d, zero, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
        d += __builtin_shufflevector(d, zero, 16, 16, 16, 16, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6,
                                     7);
        const Lanes16 sums = carry + d;
        // The last pixel's sums carry on: kept apart from sums, the chain is one add a step.
        const Pixels4 last = Pixels4(d);
        carry += Lanes16(__builtin_shufflevector(last, last, 3, 3, 3, 3));
        Bytes16 bytes;
        uint64_t halves[2];
        const bool any = lane_means(sums, lanes, bytes, halves);
        const int count = std::min(4, r.width - x);
        if (count == 4)
            std::memcpy(out + 4 * std::size_t(x), &bytes, sizeof bytes);
        else
            std::memcpy(out + 4 * std::size_t(x), &bytes, 4 * std::size_t(count));
        if (!any) continue;
        for (int i = 0; i < count; ++i)
            if (missed_pixel(halves, i)) misses[missed++] = x + i;
    }
    return missed;
}

/// What one strip of columns reads: rows of stride bytes, the strip's count pixels from
/// the first row's start.
struct ColumnLanes {
    const uint8_t* in;
    uint8_t* out;
    std::size_t stride;
    int height, n, first, count;
    const MeanLanes& lanes;
};

/// Pixels 4v .. 4v + 3 of a row of the strip, the ones beyond its count zero.
__attribute__((always_inline)) inline void strip_pixels(const uint8_t* row, int v, int count,
                                                        Lanes16& lanes) {
    Bytes16 bytes = {};
    if (4 * v + 4 <= count)
        std::memcpy(&bytes, row + 16 * std::size_t(v), sizeof bytes);
    else
        std::memcpy(&bytes, row + 16 * std::size_t(v), 4 * std::size_t(count - 4 * v));
    lanes = __builtin_convertvector(bytes, Lanes16);
}

/// How many rows ahead of the walk the strip's rows are fetched.
constexpr int kColumnFetchAhead = 8;

/// Asks for the cache lines of a row's strip of bytes bytes (at least one), for reading or,
/// with Write, for writing.
template <int Write>
__attribute__((always_inline)) inline void fetch_strip(const uint8_t* row, std::size_t bytes) {
    for (std::size_t b = 0; b < bytes; b += 64)
        __builtin_prefetch(row + b, Write);
    __builtin_prefetch(row + bytes - 1, Write);
}

// Down the strip each column's window sums run on: row y's is row y - 1's plus the row
// entering and minus the one leaving, four pixels of a row a vector. Each step is a whole
// row on, a stride that not every processor's prefetchers follow, so the rows entering the
// window and the rows written are asked for a few steps ahead; the rows leaving it entered
// a window's length before and are still in the cache.
ZUB_HOT void box_column_lanes(const ColumnLanes& c, std::vector<std::pair<int, int>>& misses) {
    constexpr int kVectors = BoxColumnMeans::kStrip / 4;
    const MeanLanes lanes = c.lanes;
    const int vectors = (c.count + 3) / 4, last_row = c.height - 1;
    const std::size_t strip_bytes = 4 * std::size_t(c.count);
    const auto row_at = [&](int y) {
        return c.in + std::size_t(std::clamp(y, 0, last_row)) * c.stride;
    };
    Lanes16 sums[kVectors] = {};
    for (int j = 0; j < c.n; ++j) {
        const uint8_t* row = row_at(c.first + j);
        for (int v = 0; v < vectors; ++v) {
            Lanes16 pixels;
            strip_pixels(row, v, c.count, pixels);
            sums[v] += pixels;
        }
    }
    for (int y = 0; y < c.height; ++y) {
        const uint8_t* entering = row_at(y + c.first + c.n - 1);
        const uint8_t* leaving = row_at(y + c.first - 1);
        const bool slide = y > 0 && entering != leaving;
        uint8_t* out = c.out + std::size_t(y) * c.stride;
        fetch_strip<0>(row_at(y + c.first + c.n - 1 + kColumnFetchAhead), strip_bytes);
        fetch_strip<1>(c.out + std::size_t(std::min(y + kColumnFetchAhead, last_row)) * c.stride,
                       strip_bytes);
        for (int v = 0; v < vectors; ++v) {
            if (slide) {
                Lanes16 in, out_of;
                strip_pixels(entering, v, c.count, in);
                strip_pixels(leaving, v, c.count, out_of);
                sums[v] += in - out_of;
            }
            Bytes16 bytes;
            uint64_t halves[2];
            const bool any = lane_means(sums[v], lanes, bytes, halves);
            const int count = std::min(4, c.count - 4 * v);
            if (count == 4)
                std::memcpy(out + 16 * std::size_t(v), &bytes, sizeof bytes);
            else
                std::memcpy(out + 16 * std::size_t(v), &bytes, 4 * std::size_t(count));
            if (!any) continue;
            for (int i = 0; i < count; ++i)
                if (missed_pixel(halves, i)) misses.emplace_back(4 * v + i, y);
        }
    }
}

} // namespace

bool LaneDivision::find(int n) {
    const int top = 255 * n + n / 2;
    // The largest shift first: the finest multiplier below 2^16.
    for (shift = 8; shift >= 0; --shift) {
        const uint32_t scale = uint32_t(1) << (16 + shift);
        for (uint32_t m : {scale / uint32_t(n), (scale + uint32_t(n) - 1) / uint32_t(n)}) {
            if (m == 0 || m > 0xFFFF) continue;
            for (uint16_t a : {0, 1}) {
                // The quotient is monotone in x: right at both ends of each multiple's run,
                // it is right between them.
                const auto quotient = [&](int x) {
                    return int((uint32_t(x + a) * m) >> (16 + shift));
                };
                bool exact = true;
                for (int k = 0; exact && k * n <= top; ++k)
                    exact = quotient(k * n) == k && quotient(std::min(k * n + n - 1, top)) == k;
                if (exact) {
                    multiplier = uint16_t(m), add = a;
                    return true;
                }
            }
        }
    }
    return false;
}

void MeanLaneMasks::set(int n, int alpha_at) {
    for (int lane = 0; lane < 16; ++lane) {
        const bool is_alpha = lane % 4 == alpha_at;
        alpha[lane] = is_alpha ? 0xFFFF : 0;
        // Only an even count can give a mean of a half.
        ties[lane] = !is_alpha && n % 2 == 0 ? 0xFFFF : 0;
    }
}

BoxRowMeans::BoxRowMeans(int width, int n, int first, int alpha_at)
    : width_(width), n_(n), first_(first),
      samples_((std::size_t(width) + std::size_t(n) + 4) * 4, 0) {
    usable_ = n >= 2 && n <= kMaxSamples && division_.find(n);
    masks_.set(n, alpha_at);
}

int BoxRowMeans::row(const uint8_t* in, uint8_t* out, int* misses) {
    // Sample i + 1 is pixel first + i of the row, clamped; sample 0 is zero.
    const int count = width_ + n_ - 1;
    const int inside0 = std::clamp(-first_, 0, count),
              inside1 = std::clamp(width_ - first_, 0, count);
    uint8_t* samples = samples_.data() + 4;
    for (int i = 0; i < inside0; ++i)
        std::memcpy(samples + 4 * std::size_t(i), in, 4);
    if (inside1 > inside0)
        std::memcpy(samples + 4 * std::size_t(inside0), in + 4 * std::size_t(first_ + inside0),
                    4 * std::size_t(inside1 - inside0));
    for (int i = inside1; i < count; ++i)
        std::memcpy(samples + 4 * std::size_t(i), in + 4 * std::size_t(width_ - 1), 4);
    const MeanLanes lanes(division_, n_, masks_.alpha, masks_.ties);
    return box_row_lanes(RowLanes{samples_.data(), width_, n_, lanes}, out, misses);
}

BoxColumnMeans::BoxColumnMeans(int height, int n, int first, int alpha_at)
    : height_(height), n_(n), first_(first) {
    usable_ = n >= 2 && n <= BoxRowMeans::kMaxSamples && division_.find(n);
    masks_.set(n, alpha_at);
}

void BoxColumnMeans::strip(const uint8_t* in, uint8_t* out, std::size_t stride, int count,
                           std::vector<std::pair<int, int>>& misses) const {
    const MeanLanes lanes(division_, n_, masks_.alpha, masks_.ties);
    box_column_lanes(ColumnLanes{in, out, stride, height_, n_, first_, count, lanes}, misses);
}

} // namespace zub
