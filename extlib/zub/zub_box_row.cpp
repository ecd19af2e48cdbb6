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

/// What one row's loop reads besides its samples.
struct RowLanes {
    const uint8_t* samples;
    int width, n;
    LaneDivision division;
    const uint16_t* alpha_lanes;
    const uint16_t* tie_lanes;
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
    Lanes16 zero = {}, alpha, ties;
    std::memcpy(&alpha, r.alpha_lanes, sizeof alpha);
    std::memcpy(&ties, r.tie_lanes, sizeof ties);
    const uint16_t half = uint16_t(r.n / 2), opaque = uint16_t(255 * r.n);
    const uint16_t add = uint16_t(half + r.division.add);
    const uint16_t multiplier = r.division.multiplier;
    const int shift = r.division.shift;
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
        Lanes16 means = sums + add;
        high_products(means, multiplier);
        means >>= shift;
        const Lanes16 bad =
            ((sums != opaque) & alpha) | ((means * uint16_t(r.n) == sums + half) & ties);
        const Bytes16 bytes = __builtin_convertvector(means, Bytes16);
        // A pixel's verdict is the four bytes of its word.
        const Bytes16 verdicts = __builtin_convertvector(bad, Bytes16);
        const int count = std::min(4, r.width - x);
        if (count == 4)
            std::memcpy(out + 4 * std::size_t(x), &bytes, sizeof bytes);
        else
            std::memcpy(out + 4 * std::size_t(x), &bytes, 4 * std::size_t(count));
        uint64_t halves[2];
        std::memcpy(halves, &verdicts, sizeof halves);
        if (!(halves[0] | halves[1])) continue;
        for (int i = 0; i < count; ++i)
            if (uint32_t(halves[i / 2] >> (32 * (i % 2)))) misses[missed++] = x + i;
    }
    return missed;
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

BoxRowMeans::BoxRowMeans(int width, int n, int first, int alpha_at)
    : width_(width), n_(n), first_(first),
      samples_((std::size_t(width) + std::size_t(n) + 4) * 4, 0) {
    usable_ = n >= 2 && n <= kMaxSamples && division_.find(n);
    for (int lane = 0; lane < 16; ++lane) {
        const bool is_alpha = lane % 4 == alpha_at;
        alpha_lanes_[lane] = is_alpha ? 0xFFFF : 0;
        // Only an even count can give a mean of a half.
        tie_lanes_[lane] = !is_alpha && n % 2 == 0 ? 0xFFFF : 0;
    }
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
    const RowLanes lanes{samples_.data(), width_, n_, division_, alpha_lanes_, tie_lanes_};
    return box_row_lanes(lanes, out, misses);
}

} // namespace zub
