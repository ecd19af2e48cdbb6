#include "compose/over_kernels.h"

#include "compose/vector_lanes.h"
#include "core/model/cpu_vector_features.h"

#ifdef QUOR_VECTOR_LANES

// Eight pixels at a time, one per 32-bit lane. With f = ceil(65536 k / A') + (0 or 1) (below
// 65536 whenever k < A'), floor(|s - d| f / 65536) equals floor(|s - d| k / A'): the excess
// stays below 255 / 65536, less than the distance 1 / A' >= 1 / 255 from a non-integer
// quotient to the next integer. f = trunc(65536 k / A') + 1 is such a factor; it is found as
// (65536 k + A') / A' in single precision, from exact integers below 2^24, whose rounding
// (at most 2^-9 below 65536) cannot carry it across an integer. Lanes with k = A' take the
// source colour, which is the exact result there.
namespace {

using vector_lanes::load;
using vector_lanes::store;
using vector_lanes::weight;

// dOverPixel for eight pixels in their own layout. Each channel moves from d toward s by
// q = floor(|s - d| f / 65536) <= |s - d|, added where s is above d and subtracted where it is
// below, in bytes. k = 0 gives f = 1 and q = 0 (0 / 0 gives f = 0), so d with A' = a; k = A'
// takes the source colour.
template <bool Mmx>
QUOR_AVX2 inline __m256i over_pixels(__m256i d, __m256i a, __m256i s, __m256i k) {
    const __m256i na = vector_lanes::low_word_new_alpha<Mmx>(a, k);
    const __m256i f = vector_lanes::over_factor(k, na);
    const __m256i words = vector_lanes::factor_words(f);
    const __m256i up = _mm256_subs_epu8(s, d), down = _mm256_subs_epu8(d, s);
    const __m256i x = _mm256_or_si256(up, down);
    const __m256i even = _mm256_mulhi_epu16(_mm256_and_si256(x, _mm256_set1_epi16(0xFF)), words);
    const __m256i odd = _mm256_mulhi_epu16(_mm256_srli_epi16(x, 8), words);
    const __m256i q = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
    __m256i out =
        _mm256_sub_epi8(_mm256_add_epi8(d, _mm256_min_epu8(q, up)), _mm256_min_epu8(q, down));
    out = _mm256_blendv_epi8(out, s, vector_lanes::whole_factor(f));
    return vector_lanes::with_alpha(out, na);
}

template <bool Mmx, bool FullOpacity>
QUOR_AVX2 int32_t over_row(uint32_t* dst, const uint32_t* src, int32_t count, int opacity,
                           int sub_type) {
    const __m256i op = _mm256_set1_epi32(opacity);
    const __m256i alpha_bytes = _mm256_set1_epi32(int(0xFF000000u));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = load(src + i);
        // Runs of transparent or of opaque source pixels are common in pictures, and in the
        // corners a turned picture leaves. A transparent run leaves the destination as it
        // is under every sub-type: it is neither read nor written. An opaque run at full
        // opacity is the source itself unless a sub-type looks at the destination.
        const bool opaque = FullOpacity && _mm256_testc_si256(s, alpha_bytes);
        if (_mm256_testz_si256(s, alpha_bytes)) continue;
        if (opaque && sub_type == 0) {
            store(dst + i, s);
            continue;
        }
        const __m256i d = load(dst + i);
        const __m256i k = weight<Mmx, FullOpacity>(s, op);
        // Below full opacity no weight reaches 255.
        __m256i out = s;
        if (!opaque)
            out =
                _mm256_testz_si256(k, k) ? d : over_pixels<Mmx>(d, _mm256_srli_epi32(d, 24), s, k);
        if (sub_type != 0) {
            // The copy onto a transparent pixel always takes the plain weight.
            const __m256i kp = Mmx && sub_type == 2 ? weight<false, FullOpacity>(s, op) : k;
            out = vector_lanes::apply_sub_type(out, d, s, _mm256_srli_epi32(d, 24), kp, sub_type);
        }
        store(dst + i, out);
    }
    return i;
}

template <bool Mmx, bool FullOpacity>
QUOR_AVX2 int32_t blend_row(uint32_t* pixels, int32_t count, uint32_t background, int opacity) {
    const __m256i op = _mm256_set1_epi32(opacity);
    const __m256i bg = _mm256_set1_epi32(int(background));
    const __m256i bg_alpha = _mm256_set1_epi32(int(background >> 24));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i p = load(pixels + i);
        store(pixels + i, over_pixels<Mmx>(bg, bg_alpha, p, weight<Mmx, FullOpacity>(p, op)));
    }
    return i;
}

} // namespace

bool dHaveVectorOver() {
    return dHaveAvx2();
}

int32_t dOverRowVector(uint32_t* dst, const uint32_t* src, int32_t count, int opacity, int sub_type,
                       bool mmx) {
    if (opacity == 255)
        return mmx ? over_row<true, true>(dst, src, count, opacity, sub_type)
                   : over_row<false, true>(dst, src, count, opacity, sub_type);
    return mmx ? over_row<true, false>(dst, src, count, opacity, sub_type)
               : over_row<false, false>(dst, src, count, opacity, sub_type);
}

int32_t dBlendBackgroundRowVector(uint32_t* pixels, int32_t count, uint32_t background, int opacity,
                                  bool mmx) {
    if (opacity == 255)
        return mmx ? blend_row<true, true>(pixels, count, background, opacity)
                   : blend_row<false, true>(pixels, count, background, opacity);
    return mmx ? blend_row<true, false>(pixels, count, background, opacity)
               : blend_row<false, false>(pixels, count, background, opacity);
}

#else

bool dHaveVectorOver() {
    return false;
}
int32_t dOverRowVector(uint32_t*, const uint32_t*, int32_t, int, int, bool) {
    return 0;
}
int32_t dBlendBackgroundRowVector(uint32_t*, int32_t, uint32_t, int, bool) {
    return 0;
}

#endif
