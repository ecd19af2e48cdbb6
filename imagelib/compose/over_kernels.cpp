#include "compose/over_kernels.h"

#include "compose/pixel_planes.h"
#include "compose/vector_lanes.h"

#ifdef QUOR_VECTOR_LANES

// Sixteen pixels at a time in channel planes, then eight at a time with one pixel per 32-bit
// lane for the weights and one channel per 16-bit lane. With f = ceil(65536 k / A') + (0 or 1)
// (below 65536 whenever k < A'), floor(|s - d| f / 65536) equals floor(|s - d| k / A'): the excess
// stays below 255 / 65536, less than the distance 1 / A' >= 1 / 255 from a non-integer quotient to
// the next integer. The quotient 65536 k / A' is computed in single precision, whose rounding
// cannot carry it across an integer, so trunc of it plus 1 is such an f. Lanes with
// k = A' (f = 1) take the source colour, which is the exact result there.
namespace {

using vector_lanes::load;
using vector_lanes::store;
using vector_lanes::weight;

// d + trunc((s - d) f / 65536) for sixteen 16-bit channels.
QUOR_AVX2 inline __m256i step_channels(__m256i d16, __m256i s16, __m256i f16) {
    const __m256i diff = _mm256_sub_epi16(s16, d16);
    const __m256i q = _mm256_mulhi_epu16(_mm256_abs_epi16(diff), f16);
    return _mm256_add_epi16(d16, _mm256_sign_epi16(q, diff));
}

// dOverPixel for eight lanes; lanes with k = 0 give garbage that the caller replaces.
template <bool Mmx>
QUOR_AVX2 inline __m256i over_lanes(__m256i d, __m256i a, __m256i s, __m256i k) {
    const __m256i new_alpha = vector_lanes::new_alpha<Mmx>(a, k);
    const __m256 quotient =
        _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_slli_epi32(k, 16)), _mm256_cvtepi32_ps(new_alpha));
    const __m256i f = _mm256_add_epi32(_mm256_cvttps_epi32(quotient), _mm256_set1_epi32(1));
    const __m256i f_pairs = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
    // Unpacking to 16 bits takes pixels 0, 1 | 4, 5 and 2, 3 | 6, 7; the factors follow.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = step_channels(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero),
                                      _mm256_unpacklo_epi32(f_pairs, f_pairs));
    const __m256i high = step_channels(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero),
                                       _mm256_unpackhi_epi32(f_pairs, f_pairs));
    __m256i out = _mm256_packus_epi16(low, high);
    out = _mm256_blendv_epi8(out, s, _mm256_cmpeq_epi32(k, new_alpha));
    return _mm256_or_si256(_mm256_and_si256(out, _mm256_set1_epi32(0x00FFFFFF)),
                           _mm256_slli_epi32(new_alpha, 24));
}

// dOverPixel for sixteen pixels in channel planes (in place in d0, d1), the weight, A' and f
// once per pixel in 16-bit lanes. Each channel moves from d toward s by
// q = floor(|s - d| f / 65536) <= |s - d|, added where s is above d and subtracted where it is
// below, in bytes. k = 0 gives f = 1 and q = 0 (0 / 0 gives f = 0), so d with A' = a; k = A'
// saturates f to 65535 and takes the source colour.
template <bool Mmx, bool FullOpacity>
QUOR_AVX2 inline void over_planes(__m256i& d0, __m256i& d1, __m256i s0, __m256i s1, __m256i op16) {
    using namespace pixel_planes;
    const Planes d = planes(d0, d1), s = planes(s0, s1);
    const __m256i k = word_weight<Mmx, FullOpacity>(second_words(s.ra), op16);
    const __m256i na = word_new_alpha<Mmx>(second_words(d.ra), k);
    // (65536 k + A') / A' = 65536 k / A' + 1.
    const __m256i f = words_quotient(na, k, na);
    const auto step = [f](__m256i dp, __m256i sp, bool alpha_pair) QUOR_AVX2 {
        const __m256i up = _mm256_subs_epu8(sp, dp), down = _mm256_subs_epu8(dp, sp);
        const __m256i x = _mm256_or_si256(up, down);
        const __m256i second =
            alpha_pair ? _mm256_setzero_si256() : _mm256_mulhi_epu16(second_words(x), f);
        const __m256i q = pair_bytes(_mm256_mulhi_epu16(first_words(x), f), second);
        return _mm256_sub_epi8(_mm256_add_epi8(dp, _mm256_min_epu8(q, up)),
                               _mm256_min_epu8(q, down));
    };
    const __m256i whole = pair_mask(_mm256_cmpeq_epi16(f, set16(-1)));
    Planes out{_mm256_blendv_epi8(step(d.bg, s.bg, false), s.bg, whole),
               _mm256_blendv_epi8(step(d.ra, s.ra, true), s.ra, whole)};
    // The alpha bytes are the second half of each 64-bit group of the red-alpha plane.
    out.ra = _mm256_blend_epi32(out.ra, pair_bytes(na, na), 0xCC);
    pixels(out, d0, d1);
}

template <bool Mmx, bool FullOpacity>
QUOR_AVX2 int32_t over_row(uint32_t* dst, const uint32_t* src, int32_t count, int opacity,
                           int sub_type) {
    const __m256i op = _mm256_set1_epi32(opacity), zero = _mm256_setzero_si256();
    const __m256i op16 = _mm256_set1_epi16(short(opacity));
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i alpha_bytes = _mm256_set1_epi32(int(0xFF000000u));
    // The copy onto a transparent pixel always takes the plain weight.
    const auto finish = [&](__m256i out, __m256i d, __m256i s) QUOR_AVX2 {
        if (sub_type == 0) return out;
        const __m256i a = _mm256_srli_epi32(d, 24);
        const __m256i kp = Mmx && sub_type == 2 ? weight<false, FullOpacity>(s, op)
                                                : weight<Mmx, FullOpacity>(s, op);
        return vector_lanes::apply_sub_type(out, d, s, a, kp, sub_type);
    };
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i s0 = load(src + i), s1 = load(src + i + 8);
        const __m256i d0 = load(dst + i), d1 = load(dst + i + 8);
        // Runs of opaque or of transparent source pixels, common in pictures, skip the
        // division whose lanes would all be replaced.
        __m256i out0 = s0, out1 = s1;
        if (!FullOpacity || !_mm256_testc_si256(_mm256_and_si256(s0, s1), alpha_bytes)) {
            out0 = d0, out1 = d1;
            if (!_mm256_testz_si256(_mm256_or_si256(s0, s1), alpha_bytes))
                over_planes<Mmx, FullOpacity>(out0, out1, s0, s1, op16);
        }
        store(dst + i, finish(out0, d0, s0));
        store(dst + i + 8, finish(out1, d1, s1));
    }
    for (; i + 8 <= count; i += 8) {
        const __m256i s = load(src + i), d = load(dst + i);
        const __m256i a = _mm256_srli_epi32(d, 24);
        const __m256i k = weight<Mmx, FullOpacity>(s, op);
        const __m256i opaque = _mm256_cmpeq_epi32(k, full);
        const __m256i clear = _mm256_cmpeq_epi32(k, zero);
        __m256i out = s;
        if (_mm256_movemask_epi8(opaque) != -1) {
            out = _mm256_movemask_epi8(clear) == -1 ? d : over_lanes<Mmx>(d, a, s, k);
            out = _mm256_blendv_epi8(out, s, opaque);
            out = _mm256_blendv_epi8(out, d, clear);
        }
        store(dst + i, finish(out, d, s));
    }
    return i;
}

template <bool Mmx, bool FullOpacity>
QUOR_AVX2 int32_t blend_row(uint32_t* pixels, int32_t count, uint32_t background, int opacity) {
    const __m256i op = _mm256_set1_epi32(opacity), zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i bg = _mm256_set1_epi32(int(background));
    const __m256i bg_alpha = _mm256_set1_epi32(int(background >> 24));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i p = load(pixels + i);
        const __m256i k = weight<Mmx, FullOpacity>(p, op);
        __m256i out = over_lanes<Mmx>(bg, bg_alpha, p, k);
        out = _mm256_blendv_epi8(out, p, _mm256_cmpeq_epi32(k, full));
        out = _mm256_blendv_epi8(out, bg, _mm256_cmpeq_epi32(k, zero));
        store(pixels + i, out);
    }
    return i;
}

} // namespace

bool dHaveVectorOver() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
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
