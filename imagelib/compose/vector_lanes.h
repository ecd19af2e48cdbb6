#pragma once
// AVX2 helpers of the compositing row kernels: eight pixels at a time, one per 32-bit lane.
// Every function carries the avx2 target itself, so this header may be included anywhere,
// but its functions may only run where the processor has AVX2 (dHaveVectorOver()).

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUOR_VECTOR_LANES 1
#define QUOR_AVX2 __attribute__((target("avx2")))

namespace vector_lanes {

/// div255 (or div255_mmx) of each lane, floor shifts for negative lanes.
template <bool Mmx> QUOR_AVX2 inline __m256i div255(__m256i p) {
    if constexpr (Mmx) {
        const __m256i q = _mm256_srai_epi32(_mm256_add_epi32(p, _mm256_set1_epi32(127)), 1);
        return _mm256_srai_epi32(_mm256_add_epi32(_mm256_slli_epi32(q, 9), _mm256_slli_epi32(q, 1)),
                                 16);
    } else {
        const __m256i q = _mm256_add_epi32(_mm256_slli_epi32(p, 8), p);
        return _mm256_srai_epi32(_mm256_add_epi32(q, _mm256_set1_epi32(32639)), 16);
    }
}

/// The weights of eight source pixels: alpha x opacity / 255, which is the alpha itself at
/// full opacity in both roundings.
template <bool Mmx, bool FullOpacity> QUOR_AVX2 inline __m256i weight(__m256i s, __m256i opacity) {
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    if constexpr (FullOpacity) return alpha;
    return div255<Mmx>(_mm256_mullo_epi16(alpha, opacity));
}

/// The new alpha A' = a + (255 - a) k / 255 in either rounding.
template <bool Mmx> QUOR_AVX2 inline __m256i new_alpha(__m256i a, __m256i k) {
    return _mm256_add_epi32(
        a, div255<Mmx>(_mm256_mullo_epi16(_mm256_sub_epi32(_mm256_set1_epi32(255), a), k)));
}

/// p / 255 in either rounding for lanes whose values p <= 65025 fit in their low words:
/// high multiplies of words, which leave the zero high words zero.
template <bool Mmx> QUOR_AVX2 inline __m256i low_word_div255(__m256i p) {
    const __m256i biased = _mm256_add_epi16(p, _mm256_set1_epi32(127));
    if constexpr (Mmx)
        return _mm256_mulhi_epu16(_mm256_srli_epi16(biased, 1), _mm256_set1_epi32(514));
    return _mm256_mulhi_epu16(biased, _mm256_set1_epi32(257));
}

/// new_alpha in words: A' = a + (255 - a) k / 255.
template <bool Mmx> QUOR_AVX2 inline __m256i low_word_new_alpha(__m256i a, __m256i k) {
    return _mm256_add_epi32(a, low_word_div255<Mmx>(_mm256_mullo_epi16(
                                   _mm256_sub_epi32(_mm256_set1_epi32(255), a), k)));
}

/// The factor f = trunc(65536 k / A') + 1 of a weight k <= A', found as (65536 k + A') / A'
/// in single precision from exact integers below 2^24, whose rounding (at most 2^-9 below
/// 65536) cannot carry a quotient across an integer. k = A' gives 65537, and A' = 0 the
/// most negative integer (whose low word is 0).
QUOR_AVX2 inline __m256i over_factor(__m256i k, __m256i new_alpha) {
    const __m256 n = _mm256_cvtepi32_ps(_mm256_or_si256(_mm256_slli_epi32(k, 16), new_alpha));
    return _mm256_cvttps_epi32(_mm256_div_ps(n, _mm256_cvtepi32_ps(new_alpha)));
}

/// The lanes where over_factor found k = A' > 0.
QUOR_AVX2 inline __m256i whole_factor(__m256i f) {
    return _mm256_cmpgt_epi32(f, _mm256_set1_epi32(65536));
}

/// The low word of each lane in both its words, to multiply a pixel's two channel words.
QUOR_AVX2 inline __m256i factor_words(__m256i f) {
    return _mm256_shuffle_epi8(f, _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12,
                                                   13, 0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13,
                                                   12, 13));
}

/// The colour bytes of pixels with A' as their alpha.
QUOR_AVX2 inline __m256i with_alpha(__m256i pixels, __m256i new_alpha) {
    return _mm256_blendv_epi8(pixels, _mm256_slli_epi32(new_alpha, 24),
                              _mm256_set1_epi32(int(0xFF000000u)));
}

/// The rule of the sub-types for lanes whose destination alpha a is 0: sub-type 1 leaves
/// them alone, sub-type 2 copies the source pixel with the plain weight kp as its alpha
/// (kp = 0 leaves them alone, kp = 255 copies the source pixel as it is).
QUOR_AVX2 inline __m256i apply_sub_type(__m256i out, __m256i d, __m256i s, __m256i a, __m256i kp,
                                        int sub_type) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i transparent = _mm256_cmpeq_epi32(a, zero);
    if (sub_type == 1) return _mm256_blendv_epi8(out, d, transparent);
    if (sub_type != 2) return out;
    __m256i copy = _mm256_or_si256(_mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF)),
                                   _mm256_slli_epi32(kp, 24));
    copy = _mm256_blendv_epi8(copy, s, _mm256_cmpeq_epi32(kp, _mm256_set1_epi32(255)));
    copy = _mm256_blendv_epi8(copy, d, _mm256_cmpeq_epi32(kp, zero));
    return _mm256_blendv_epi8(out, copy, transparent);
}

QUOR_AVX2 inline __m256i load(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

QUOR_AVX2 inline void store(uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

} // namespace vector_lanes

#endif
