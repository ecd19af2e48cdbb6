#include "compose/over_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUOR_VECTOR_OVER 1
#endif

#ifdef QUOR_VECTOR_OVER

// Eight pixels at a time, one per 32-bit lane. The products of two bytes fit 16 bits, so
// 16-bit multiplies serve; the division by A' runs in single precision, which is exact here:
// for |n| <= 65025 and 1 <= A' <= 255, trunc((n + sign(n) / 2) x fl(1 / A')) equals
// trunc(n / A') because the biased quotient stays more than 0.5 / A' away from every
// integer while the rounding error stays below 0.02 / A'.
#define QUOR_AVX2 __attribute__((target("avx2")))

namespace {

template <bool Mmx> QUOR_AVX2 inline __m256i div255_lanes(__m256i p) {
    if constexpr (Mmx) {
        const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(p, _mm256_set1_epi32(127)), 1);
        return _mm256_srli_epi32(_mm256_add_epi32(_mm256_slli_epi32(q, 9), _mm256_slli_epi32(q, 1)),
                                 16);
    } else {
        const __m256i q = _mm256_add_epi32(_mm256_slli_epi32(p, 8), p);
        return _mm256_srli_epi32(_mm256_add_epi32(q, _mm256_set1_epi32(32639)), 16);
    }
}

// dOverPixel for eight lanes; lanes with k = 0 give garbage that the caller replaces.
template <bool Mmx> QUOR_AVX2 inline __m256i over_lanes(__m256i d, __m256i a, __m256i s, __m256i k) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i product = _mm256_mullo_epi16(_mm256_sub_epi32(byte, a), k);
    const __m256i new_alpha = _mm256_add_epi32(a, div255_lanes<Mmx>(product));
    const __m256 reciprocal = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(new_alpha));
    const __m256 sign = _mm256_set1_ps(-0.0f), half = _mm256_set1_ps(0.5f);
    __m256i out = _mm256_slli_epi32(new_alpha, 24);
    for (int shift = 0; shift < 24; shift += 8) {
        const __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d, shift), byte);
        const __m256i sc = _mm256_and_si256(_mm256_srli_epi32(s, shift), byte);
        const __m256 n = _mm256_cvtepi32_ps(_mm256_madd_epi16(_mm256_sub_epi32(sc, dc), k));
        const __m256 biased = _mm256_add_ps(n, _mm256_or_ps(_mm256_and_ps(n, sign), half));
        const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(biased, reciprocal));
        out = _mm256_or_si256(out, _mm256_slli_epi32(_mm256_add_epi32(dc, q), shift));
    }
    return out;
}


template <bool Mmx>
QUOR_AVX2 int32_t over_row(uint32_t* dst, const uint32_t* src, int32_t count, int opacity,
                           int sub_type) {
    const __m256i op = _mm256_set1_epi32(opacity), zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255), colour = _mm256_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i a = _mm256_srli_epi32(d, 24);
        const __m256i product = _mm256_mullo_epi16(_mm256_srli_epi32(s, 24), op);
        const __m256i k = div255_lanes<Mmx>(product);
        __m256i out = over_lanes<Mmx>(d, a, s, k);
        out = _mm256_blendv_epi8(out, s, _mm256_cmpeq_epi32(k, full));
        out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(k, zero));
        const __m256i transparent = _mm256_cmpeq_epi32(a, zero);
        if (sub_type == 1) {
            out = _mm256_blendv_epi8(out, d, transparent);
        } else if (sub_type == 2) {
            // The copy onto a transparent pixel always takes the plain weight.
            const __m256i kp = Mmx ? div255_lanes<false>(product) : k;
            __m256i copy = _mm256_or_si256(_mm256_and_si256(s, colour), _mm256_slli_epi32(kp, 24));
            copy = _mm256_blendv_epi8(copy, s, _mm256_cmpeq_epi32(kp, full));
            copy = _mm256_blendv_epi8(copy, d, _mm256_cmpeq_epi32(kp, zero));
            out = _mm256_blendv_epi8(out, copy, transparent);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    return i;
}

template <bool Mmx>
QUOR_AVX2 int32_t blend_row(uint32_t* pixels, int32_t count, uint32_t background, int opacity) {
    const __m256i op = _mm256_set1_epi32(opacity), zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i bg = _mm256_set1_epi32(int(background));
    const __m256i bg_alpha = _mm256_set1_epi32(int(background >> 24));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        const __m256i k = div255_lanes<Mmx>(_mm256_mullo_epi16(_mm256_srli_epi32(p, 24), op));
        __m256i out = over_lanes<Mmx>(bg, bg_alpha, p, k);
        out = _mm256_blendv_epi8(out, p, _mm256_cmpeq_epi32(k, full));
        out = _mm256_blendv_epi8(out, bg, _mm256_cmpeq_epi32(k, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), out);
    }
    return i;
}

} // namespace

bool dHaveVectorOver() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

int32_t dOverRowVector(uint32_t* dst, const uint32_t* src, int32_t count, int opacity,
                       int sub_type, bool mmx) {
    return mmx ? over_row<true>(dst, src, count, opacity, sub_type)
               : over_row<false>(dst, src, count, opacity, sub_type);
}

int32_t dBlendBackgroundRowVector(uint32_t* pixels, int32_t count, uint32_t background,
                                  int opacity, bool mmx) {
    return mmx ? blend_row<true>(pixels, count, background, opacity)
               : blend_row<false>(pixels, count, background, opacity);
}

#else

bool dHaveVectorOver() { return false; }
int32_t dOverRowVector(uint32_t*, const uint32_t*, int32_t, int, int, bool) { return 0; }
int32_t dBlendBackgroundRowVector(uint32_t*, int32_t, uint32_t, int, bool) { return 0; }

#endif
