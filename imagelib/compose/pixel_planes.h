#pragma once
// Sixteen 0xAARRGGBB pixels as channel planes, for the compositing kernels that work on each
// pixel's own quantities (weight, new alpha, division factors) once in 16-bit lanes and apply
// them to every channel without spreading them over the channel lanes first.
//
// Per-pixel values of the sixteen pixels sit in 16-bit lanes in "plane order": pixels 0-3,
// 8-11 in the low 128 bits and 4-7, 12-15 in the high ones, the order that packing two
// vectors of 32-bit lanes leaves. Unpacking the words of such a vector with zero gives the
// values of pixels 0-7 (low) and 8-15 (high) in 32-bit lanes, in pixel order.
//
// Only include where vector_lanes.h defines QUOR_VECTOR_LANES.

#include "compose/vector_lanes.h"

namespace pixel_planes {

/// The bytes of sixteen pixels: blue and green, red and alpha. In each 128-bit half, the
/// first channel's bytes of 4 + 4 pixels, then the second's, pixels in plane order, so that
/// unpacking the bytes with zero gives each channel's words in plane order.
struct Planes {
    __m256i bg, ra;
};

/// Groups each 128-bit half's four pixels by channel; its own inverse.
QUOR_AVX2 inline __m256i by_channel(__m256i v) {
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0,
                                           4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    return _mm256_shuffle_epi8(v, order);
}

/// Pixels 0-7 in low and 8-15 in high.
QUOR_AVX2 inline Planes planes(__m256i low, __m256i high) {
    const __m256i a = by_channel(low), b = by_channel(high);
    return {_mm256_unpacklo_epi32(a, b), _mm256_unpackhi_epi32(a, b)};
}

/// The inverse of planes(): pixels 0-7 in low and 8-15 in high.
QUOR_AVX2 inline void pixels(const Planes& p, __m256i& low, __m256i& high) {
    const __m256i bg = _mm256_shuffle_epi32(p.bg, 0xD8), ra = _mm256_shuffle_epi32(p.ra, 0xD8);
    low = by_channel(_mm256_unpacklo_epi64(bg, ra));
    high = by_channel(_mm256_unpackhi_epi64(bg, ra));
}

/// The words of one channel: first (blue, red) or second (green, alpha) of a byte pair.
QUOR_AVX2 inline __m256i first_words(__m256i pair) {
    return _mm256_unpacklo_epi8(pair, _mm256_setzero_si256());
}
QUOR_AVX2 inline __m256i second_words(__m256i pair) {
    return _mm256_unpackhi_epi8(pair, _mm256_setzero_si256());
}

/// The byte pair of two channels' words (each 0 .. 255, or saturated to it).
QUOR_AVX2 inline __m256i pair_bytes(__m256i first, __m256i second) {
    return _mm256_packus_epi16(first, second);
}

QUOR_AVX2 inline __m256i set16(int v) {
    return _mm256_set1_epi16(short(v));
}

/// p / 255 of words p <= 65025 in either rounding: div255 is ((p + 127) x 257) >> 16 and
/// div255_mmx ((p + 127) >> 1) x 514 >> 16, both high multiplies in 16 bits.
template <bool Mmx> QUOR_AVX2 inline __m256i word_div255(__m256i p) {
    const __m256i biased = _mm256_add_epi16(p, set16(127));
    if constexpr (Mmx) return _mm256_mulhi_epu16(_mm256_srli_epi16(biased, 1), set16(514));
    return _mm256_mulhi_epu16(biased, set16(257));
}

/// The weights alpha x opacity / 255 of the source alphas (the alpha itself at full opacity).
template <bool Mmx, bool FullOpacity>
QUOR_AVX2 inline __m256i word_weight(__m256i alpha, __m256i opacity) {
    if constexpr (FullOpacity) return alpha;
    return word_div255<Mmx>(_mm256_mullo_epi16(alpha, opacity));
}

/// A' = a + (255 - a) k / 255.
template <bool Mmx> QUOR_AVX2 inline __m256i word_new_alpha(__m256i a, __m256i k) {
    return _mm256_add_epi16(
        a, word_div255<Mmx>(_mm256_mullo_epi16(_mm256_sub_epi16(set16(255), a), k)));
}

/// trunc(numerator / denominator) of the exact single-precision values of 32-bit lanes.
QUOR_AVX2 inline __m256i trunc_div(__m256i numerator, __m256i denominator) {
    return _mm256_cvttps_epi32(
        _mm256_div_ps(_mm256_cvtepi32_ps(numerator), _mm256_cvtepi32_ps(denominator)));
}

/// trunc(((high << 16) + low) / divisor) for words high, low and divisor, saturated to 16
/// bits (0 / 0 gives 0): two divisions of eight lanes, back in plane order.
QUOR_AVX2 inline __m256i words_quotient(__m256i low, __m256i high, __m256i divisor) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i first =
        trunc_div(_mm256_unpacklo_epi16(low, high), _mm256_unpacklo_epi16(divisor, zero));
    const __m256i second =
        trunc_div(_mm256_unpackhi_epi16(low, high), _mm256_unpackhi_epi16(divisor, zero));
    // 0 / 0 truncates to the most negative integer, which packing saturates to 0.
    return _mm256_packus_epi32(first, second);
}

} // namespace pixel_planes
