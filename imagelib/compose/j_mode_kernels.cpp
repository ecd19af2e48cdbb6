#include "compose/j_mode_kernels.h"

#include <type_traits>

#include "compose/j_composite_image.h"
#include "compose/over_kernels.h"
#include "compose/pixel_planes.h"
#include "compose/vector_lanes.h"

#ifdef QUOR_VECTOR_LANES

// Each colour channel in its own pass of 32-bit lanes. Every mode divides a numerator N by
// A' with trunc; k <= A' keeps |N / A'| <= 65025, where the single-precision quotient of the
// two exact integers cannot be rounded across an integer (its error stays below 2^-9 while a
// non-integer quotient lies at least 1 / A' >= 1 / 255 from one), so trunc of it is exact.

namespace {

using namespace vector_lanes;

QUOR_AVX2 inline __m256i set(int v) {
    return _mm256_set1_epi32(v);
}

QUOR_AVX2 inline __m256i trunc_div(__m256i n, __m256 divisor) {
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), divisor));
}

// Products of two lanes: mul16 for operands and product below 65536, madd for a signed
// operand in 16 bits times a non-negative one, mul32 for the rest.
QUOR_AVX2 inline __m256i mul16(__m256i a, __m256i b) {
    return _mm256_mullo_epi16(a, b);
}
QUOR_AVX2 inline __m256i madd(__m256i a, __m256i b) {
    return _mm256_madd_epi16(a, b);
}
QUOR_AVX2 inline __m256i mul32(__m256i a, __m256i b) {
    return _mm256_mullo_epi32(a, b);
}

QUOR_AVX2 inline __m256i clamp_byte(__m256i v) {
    return _mm256_max_epi32(_mm256_min_epi32(v, set(255)), _mm256_setzero_si256());
}

// select(mask, a, b): a where mask is set, else b.
QUOR_AVX2 inline __m256i select(__m256i mask, __m256i a, __m256i b) {
    return _mm256_blendv_epi8(b, a, mask);
}

struct Lanes {
    __m256i k;
    __m256 new_alpha;
    __m256i inv; ///< 65536 / A' in 16.16 fixed point (packed overlay, soft and hard light)
};

// Whether all eight source pixels are fully transparent: their weights are 0 in both
// arithmetics, so the lanes keep the destination under every sub-type, which copies only
// with a weight above 0.
QUOR_AVX2 inline bool all_clear(__m256i s) {
    return _mm256_testz_si256(s, _mm256_set1_epi32(int(0xFF000000u)));
}

template <int Mode> QUOR_AVX2 inline __m256i plain_step(__m256i d, __m256i s, const Lanes& l) {
    const __m256i k = l.k;
    if constexpr (Mode == dJMultiply) {
        const __m256i n = mul32(mul16(_mm256_sub_epi32(set(255), s), d), k);
        return _mm256_sub_epi32(d, div255<false>(trunc_div(n, l.new_alpha)));
    } else if constexpr (Mode == dJLighten || Mode == dJDarken) {
        const __m256i m = Mode == dJLighten ? _mm256_max_epi32(d, s) : _mm256_min_epi32(d, s);
        return _mm256_add_epi32(d, trunc_div(madd(_mm256_sub_epi32(m, d), k), l.new_alpha));
    } else if constexpr (Mode == dJDifference) {
        return _mm256_abs_epi32(_mm256_sub_epi32(d, trunc_div(mul16(s, k), l.new_alpha)));
    } else if constexpr (Mode == dJScreen) {
        const __m256i n = mul32(mul16(_mm256_sub_epi32(set(255), d), s), k);
        return _mm256_add_epi32(d, div255<false>(trunc_div(n, l.new_alpha)));
    } else {
        static_assert(Mode == dJOverlay || Mode == dJHardLight);
        const __m256i low = _mm256_cmpgt_epi32(set(128), Mode == dJOverlay ? d : s);
        const __m256i t = select(low, d, _mm256_sub_epi32(set(255), d));
        const __m256i p =
            div255<false>(madd(_mm256_sub_epi32(_mm256_add_epi32(s, s), set(255)), t));
        return _mm256_add_epi32(d, trunc_div(madd(p, k), l.new_alpha));
    }
}

template <int Mode> QUOR_AVX2 inline __m256i packed_step(__m256i d, __m256i s, const Lanes& l) {
    const __m256i k = l.k;
    if constexpr (Mode == dJLighten || Mode == dJDarken) {
        const __m256i m = Mode == dJLighten ? _mm256_max_epi32(d, s) : _mm256_min_epi32(d, s);
        return clamp_byte(
            _mm256_add_epi32(d, trunc_div(madd(_mm256_sub_epi32(m, d), k), l.new_alpha)));
    } else if constexpr (Mode == dJDifference) {
        return _mm256_abs_epi32(_mm256_sub_epi32(d, trunc_div(mul16(s, k), l.new_alpha)));
    } else if constexpr (Mode == dJScreen) {
        const __m256i n = mul16(div255<true>(mul16(_mm256_sub_epi32(set(255), d), s)), k);
        return _mm256_min_epi32(_mm256_add_epi32(d, trunc_div(n, l.new_alpha)), set(255));
    } else {
        const __m256i twice = _mm256_sub_epi32(_mm256_add_epi32(s, s), set(255));
        __m256i q;
        if constexpr (Mode == dJSoftLight) {
            q = div255<false>(madd(twice, div255<false>(mul16(_mm256_sub_epi32(set(255), d), d))));
        } else {
            static_assert(Mode == dJOverlay || Mode == dJHardLight);
            const __m256i high = _mm256_cmpgt_epi32(Mode == dJOverlay ? d : s, set(128));
            q = div255<true>(madd(twice, select(high, _mm256_sub_epi32(set(255), d), d)));
        }
        const __m256i shifted = _mm256_srai_epi32(mul32(madd(q, k), l.inv), 16);
        return clamp_byte(_mm256_add_epi32(d, shifted));
    }
}

// Overlay of the packed arithmetic with the four channels of eight pixels in two vectors of
// 16-bit lanes, half the lanes of a channel at a time in 32 bits:
// - div255_mmx(p) = ((p + 127) >> 1) x 514 >> 16, a high multiply once (p + 127) >> 1 fits
//   in 16 bits. For overlay p = (2s - 255) t with t <= 128, and (p + 127) >> 1 is
//   t (s - 128) + ((t + 127) >> 1), which does.
// - (q k inv) >> 16 is a signed high multiply while inv fits in 15 bits (A' >= 3); a block
//   with a smaller A' takes the 32-bit lanes.

QUOR_AVX2 inline __m256i set16(int v) {
    return _mm256_set1_epi16(short(v));
}

// Each pixel's lane value (below 65536) in its four channel lanes, in the order that
// unpacking bytes to words leaves the pixels: 0, 1 | 4, 5 and 2, 3 | 6, 7.
struct Spread {
    __m256i low, high;
};

QUOR_AVX2 inline Spread spread(__m256i v) {
    const __m256i pairs = _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
    return {_mm256_unpacklo_epi32(pairs, pairs), _mm256_unpackhi_epi32(pairs, pairs)};
}

QUOR_AVX2 inline __m256i overlay_words(__m256i d, __m256i s, __m256i k, __m256i inv) {
    const __m256i high = _mm256_cmpgt_epi16(d, set16(128));
    const __m256i t = _mm256_blendv_epi8(d, _mm256_sub_epi16(set16(255), d), high);
    const __m256i h = _mm256_add_epi16(_mm256_mullo_epi16(t, _mm256_sub_epi16(s, set16(128))),
                                       _mm256_srli_epi16(_mm256_add_epi16(t, set16(127)), 1));
    const __m256i q = _mm256_mulhi_epi16(h, set16(514));
    return _mm256_add_epi16(d, _mm256_mulhi_epi16(_mm256_mullo_epi16(q, k), inv));
}

// The colour bytes of eight pixels (alpha bytes 0); false when the block needs 32-bit lanes.
QUOR_AVX2 inline bool overlay_pixels(__m256i d, __m256i s, const Lanes& l, __m256i& colour) {
    const __m256i used = _mm256_cmpgt_epi32(l.k, _mm256_setzero_si256());
    if (!_mm256_testz_si256(_mm256_cmpgt_epi32(l.inv, set(32767)), used)) return false;
    const Spread inv = spread(l.inv), k = spread(l.k);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low =
        overlay_words(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero), k.low, inv.low);
    const __m256i high = overlay_words(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero),
                                       k.high, inv.high);
    colour = _mm256_and_si256(_mm256_packus_epi16(low, high), set(0x00FFFFFF));
    return true;
}

// Multiply of the packed arithmetic for eight pixels in their own layout, each pixel's
// channels in an even and an odd word: d - floor(q f / 65536) with q = div255_mmx(d (255 - s))
// (a high multiply, as (p + 127) >> 1 fits in 16 bits) and the normal mode's factor
// f = trunc(65536 k / A') + 1, exact for factors up to 255; d - q itself where k = A'. The
// term never exceeds d. k = 0 gives f = 1 (0 / 0 gives f = 0) and leaves d with A' = a.
QUOR_AVX2 inline __m256i packed_multiply(__m256i d, __m256i a, __m256i s, __m256i k) {
    const __m256i na = low_word_new_alpha<true>(a, k);
    const __m256i f = over_factor(k, na);
    const __m256i words = factor_words(f), whole = whole_factor(f);
    const __m256i inverse = _mm256_xor_si256(s, _mm256_set1_epi8(-1));
    const auto term = [&](__m256i dw, __m256i iw) QUOR_AVX2 {
        const __m256i p = _mm256_mullo_epi16(dw, iw);
        const __m256i q =
            _mm256_mulhi_epu16(_mm256_srli_epi16(_mm256_add_epi16(p, set16(127)), 1), set16(514));
        return _mm256_blendv_epi8(_mm256_mulhi_epu16(q, words), q, whole);
    };
    const __m256i low_bytes = set16(0xFF);
    const __m256i even = term(_mm256_and_si256(d, low_bytes), _mm256_and_si256(inverse, low_bytes));
    const __m256i odd = term(_mm256_srli_epi16(d, 8), _mm256_srli_epi16(inverse, 8));
    return with_alpha(_mm256_sub_epi8(d, _mm256_or_si256(even, _mm256_slli_epi16(odd, 8))), na);
}

// Overlay of the packed arithmetic for sixteen pixels in channel planes (in place in d0, d1):
// the weight, A' and inv once per pixel in 16-bit lanes, the rest of each channel as in
// overlay_words. t (d, or 255 - d above 128: its complement) and (t + 127) >> 1 (a byte
// average with 126) are found in bytes; t (s - 128) + ((t + 127) >> 1) is one multiply-add
// of byte pairs (t, half) and (s - 128, 1). k = 0 adds nothing, so d with A' = a. False,
// with nothing written, when a pixel with k > 0 has A' < 3 (inv beyond 15 bits).
template <bool FullOpacity>
QUOR_AVX2 inline bool overlay_planes(__m256i& d0, __m256i& d1, __m256i s0, __m256i s1,
                                     __m256i op16) {
    using namespace pixel_planes;
    const Planes d = planes(d0, d1), s = planes(s0, s1);
    const __m256i k = word_weight<true, FullOpacity>(second_words(s.ra), op16);
    const __m256i na = word_new_alpha<true>(second_words(d.ra), k);
    if (!_mm256_testz_si256(_mm256_cmpgt_epi16(set16(3), na), k)) return false;
    // inv = trunc((A' / 2 + 65536) / A').
    const __m256i inv = words_quotient(_mm256_srli_epi16(na, 1), set16(1), na);
    const __m256i zero = _mm256_setzero_si256(), bias = _mm256_set1_epi8(char(0x80));
    const __m256i ones = _mm256_set1_epi8(1), to_half = _mm256_set1_epi8(126);
    const auto channel = [&](__m256i t_half, __m256i s_one, __m256i dw) QUOR_AVX2 {
        const __m256i q = _mm256_mulhi_epi16(_mm256_maddubs_epi16(t_half, s_one), set16(514));
        return _mm256_add_epi16(dw, _mm256_mulhi_epi16(_mm256_mullo_epi16(q, k), inv));
    };
    const auto pair = [&](__m256i dp, __m256i sp, bool alpha_pair) QUOR_AVX2 {
        const __m256i t = _mm256_xor_si256(dp, _mm256_cmpgt_epi8(_mm256_xor_si256(dp, bias), zero));
        const __m256i half = _mm256_avg_epu8(t, to_half);
        const __m256i ss = _mm256_xor_si256(sp, bias);
        const __m256i first =
            channel(_mm256_unpacklo_epi8(t, half), _mm256_unpacklo_epi8(ss, ones), first_words(dp));
        const __m256i second = alpha_pair
                                   ? na
                                   : channel(_mm256_unpackhi_epi8(t, half),
                                             _mm256_unpackhi_epi8(ss, ones), second_words(dp));
        return pair_bytes(first, second);
    };
    pixels({pair(d.bg, s.bg, false), pair(d.ra, s.ra, true)}, d0, d1);
    return true;
}

// The colour bytes of eight pixels in 32-bit lanes, each channel in its own pass, written
// out with constant shifts so that their independent divisions overlap.
template <int Mode, bool Mmx>
QUOR_AVX2 inline __m256i channels32(__m256i d, __m256i s, const Lanes& l) {
    const __m256i byte = set(0xFF);
    const auto channel = [&](auto shift) QUOR_AVX2 {
        const __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d, shift()), byte);
        const __m256i sc = _mm256_and_si256(_mm256_srli_epi32(s, shift()), byte);
        __m256i r;
        if constexpr (Mmx)
            r = packed_step<Mode>(dc, sc, l);
        else
            r = plain_step<Mode>(dc, sc, l);
        return _mm256_slli_epi32(_mm256_and_si256(r, byte), shift());
    };
    return _mm256_or_si256(_mm256_or_si256(channel(std::integral_constant<int, 0>{}),
                                           channel(std::integral_constant<int, 8>{})),
                           channel(std::integral_constant<int, 16>{}));
}

template <int Mode, bool Mmx, bool FullOpacity>
QUOR_AVX2 int32_t mode_row_at(uint32_t* dst, const uint32_t* src, int32_t count, int opacity,
                              int sub_type) {
    constexpr bool uses_inverse =
        Mmx && (Mode == dJOverlay || Mode == dJSoftLight || Mode == dJHardLight);
    const __m256i op = set(opacity);
    // The copy onto a transparent pixel always takes the plain weight.
    const auto finish = [&](__m256i out, __m256i d, __m256i s, __m256i k) QUOR_AVX2 {
        if (sub_type == 0) return out;
        const __m256i kp = Mmx && sub_type == 2 ? weight<false, FullOpacity>(s, op) : k;
        return apply_sub_type(out, d, s, _mm256_srli_epi32(d, 24), kp, sub_type);
    };
    const auto block = [&](int32_t at) QUOR_AVX2 {
        const __m256i s = load(src + at), d = load(dst + at);
        const __m256i a = _mm256_srli_epi32(d, 24);
        Lanes l;
        l.k = weight<Mmx, FullOpacity>(s, op);
        __m256i out;
        if constexpr (Mmx && Mode == dJMultiply) {
            out = _mm256_testz_si256(l.k, l.k) ? d : packed_multiply(d, a, s, l.k);
        } else {
            const __m256i alpha = new_alpha<Mmx>(a, l.k);
            l.new_alpha = _mm256_cvtepi32_ps(alpha);
            if constexpr (uses_inverse)
                l.inv = trunc_div(_mm256_add_epi32(_mm256_srli_epi32(alpha, 1), set(65536)),
                                  l.new_alpha);
            __m256i colour;
            if constexpr (Mmx && Mode == dJOverlay) {
                if (!overlay_pixels(d, s, l, colour)) colour = channels32<Mode, Mmx>(d, s, l);
            } else {
                colour = channels32<Mode, Mmx>(d, s, l);
            }
            out = _mm256_or_si256(_mm256_slli_epi32(alpha, 24), colour);
            out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(l.k, _mm256_setzero_si256()));
        }
        store(dst + at, finish(out, d, s, l.k));
    };
    int32_t i = 0;
    if constexpr (Mmx && Mode == dJOverlay) {
        const __m256i op16 = _mm256_set1_epi16(short(opacity));
        const __m256i alpha_bytes = set(int(0xFF000000u));
        for (; i + 16 <= count; i += 16) {
            const __m256i s0 = load(src + i), s1 = load(src + i + 8);
            const __m256i d0 = load(dst + i), d1 = load(dst + i + 8);
            __m256i out0 = d0, out1 = d1;
            // A run of transparent source pixels leaves the destination as it is.
            if (!_mm256_testz_si256(_mm256_or_si256(s0, s1), alpha_bytes) &&
                !overlay_planes<FullOpacity>(out0, out1, s0, s1, op16)) {
                block(i);
                block(i + 8);
                continue;
            }
            store(dst + i, finish(out0, d0, s0, weight<Mmx, FullOpacity>(s0, op)));
            store(dst + i + 8, finish(out1, d1, s1, weight<Mmx, FullOpacity>(s1, op)));
        }
    }
    for (; i + 8 <= count; i += 8)
        block(i);
    return i;
}

// At full opacity the weight is the source's alpha in both roundings.
template <int Mode, bool Mmx>
int32_t mode_row(uint32_t* dst, const uint32_t* src, int32_t count, int opacity, int sub_type) {
    if (opacity == 255) return mode_row_at<Mode, Mmx, true>(dst, src, count, opacity, sub_type);
    return mode_row_at<Mode, Mmx, false>(dst, src, count, opacity, sub_type);
}

// Colour (mode 10) and luminosity (11) in double precision, four pixels per vector, with the
// operations of the scalar code in the same order (no fused multiply-add: the avx2 target
// alone does not enable it), so the bytes are the same.
struct Ycc {
    __m256d y, cr, cb;
};

QUOR_AVX2 inline __m256d mul(double f, __m256d v) {
    return _mm256_mul_pd(_mm256_set1_pd(f), v);
}
QUOR_AVX2 inline __m128i lo(__m256i v) {
    return _mm256_castsi256_si128(v);
}
QUOR_AVX2 inline __m128i hi(__m256i v) {
    return _mm256_extracti128_si256(v, 1);
}

QUOR_AVX2 inline __m256d channel_pd(__m128i pixels, int shift) {
    const __m128i c = _mm_and_si128(_mm_srli_epi32(pixels, shift), _mm_set1_epi32(0xFF));
    return _mm256_mul_pd(_mm256_set1_pd(16.0), _mm256_cvtepi32_pd(c));
}

QUOR_AVX2 inline Ycc to_ycc(__m128i pixels) {
    const __m256d b = channel_pd(pixels, 0), g = channel_pd(pixels, 8), r = channel_pd(pixels, 16);
    Ycc c;
    c.y = _mm256_add_pd(_mm256_add_pd(mul(0.587, g), mul(0.299, r)), mul(0.114, b));
    c.cr = _mm256_sub_pd(_mm256_sub_pd(mul(0.5, r), mul(0.41869, g)), mul(0.08131, b));
    c.cb = _mm256_sub_pd(mul(0.5, b), _mm256_add_pd(mul(0.16874, r), mul(0.33126, g)));
    return c;
}

// v + (target - v) x k / A'.
QUOR_AVX2 inline __m256d toward(__m256d v, __m256d target, __m256d k, __m256d new_alpha) {
    return _mm256_add_pd(v, _mm256_div_pd(_mm256_mul_pd(_mm256_sub_pd(target, v), k), new_alpha));
}

// 0 below 0, 255 above 4080, else v / 16 truncated: the same as truncating the clamped
// value, since 4080 / 16 is 255.
QUOR_AVX2 inline __m128i scaled_byte(__m256d v) {
    const __m256d clamped =
        _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(4080.0));
    return _mm256_cvttpd_epi32(_mm256_mul_pd(clamped, _mm256_set1_pd(0.0625)));
}

template <bool Colour>
QUOR_AVX2 __m128i luma_chroma_half(__m128i d, __m128i s, __m128i k, __m128i new_alpha) {
    Ycc c = to_ycc(d);
    const Ycc src = to_ycc(s);
    const __m256d kd = _mm256_cvtepi32_pd(k), ad = _mm256_cvtepi32_pd(new_alpha);
    if constexpr (Colour) {
        c.cr = toward(c.cr, src.cr, kd, ad);
        c.cb = toward(c.cb, src.cb, kd, ad);
    } else {
        c.y = toward(c.y, src.y, kd, ad);
    }
    const __m256d r = _mm256_add_pd(c.y, mul(1.402, c.cr));
    const __m256d g = _mm256_sub_pd(_mm256_sub_pd(c.y, mul(0.34414, c.cb)), mul(0.71414, c.cr));
    const __m256d b = _mm256_add_pd(c.y, mul(1.772, c.cb));
    return _mm_or_si128(
        _mm_or_si128(_mm_slli_epi32(scaled_byte(r), 16), _mm_slli_epi32(scaled_byte(g), 8)),
        scaled_byte(b));
}

template <bool Colour>
QUOR_AVX2 int32_t luma_chroma_row(uint32_t* dst, const uint32_t* src, int32_t count, int opacity,
                                  int sub_type) {
    const __m256i op = set(opacity);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = load(src + i), d = load(dst + i);
        const __m256i a = _mm256_srli_epi32(d, 24);
        const __m256i k = weight<false, false>(s, op);
        if (all_clear(s)) continue;
        const __m256i alpha = new_alpha<false>(a, k);
        const __m256i colour =
            _mm256_set_m128i(luma_chroma_half<Colour>(hi(d), hi(s), hi(k), hi(alpha)),
                             luma_chroma_half<Colour>(lo(d), lo(s), lo(k), lo(alpha)));
        __m256i out = _mm256_or_si256(colour, _mm256_slli_epi32(alpha, 24));
        out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(k, _mm256_setzero_si256()));
        store(dst + i, apply_sub_type(out, d, s, a, k, sub_type));
    }
    return i;
}

template <bool Mmx>
int32_t normal_row(uint32_t* dst, const uint32_t* src, int32_t count, int opacity, int sub_type) {
    return dOverRowVector(dst, src, count, opacity, sub_type, Mmx);
}

template <bool Mmx> dJVectorRow row_for(int mode) {
    switch (mode) {
    case dJNormal:
        return normal_row<Mmx>;
    case dJMultiply:
        return mode_row<dJMultiply, Mmx>;
    case dJLighten:
        return mode_row<dJLighten, Mmx>;
    case dJDarken:
        return mode_row<dJDarken, Mmx>;
    case dJDifference:
        return mode_row<dJDifference, Mmx>;
    case dJScreen:
        return mode_row<dJScreen, Mmx>;
    case dJOverlay:
        return mode_row<dJOverlay, Mmx>;
    case dJHardLight:
        return mode_row<dJHardLight, Mmx>;
    case dJColor:
        return luma_chroma_row<true>;
    case dJLuminosity:
        return luma_chroma_row<false>;
    case dJSoftLight:
        // The plain soft light's numerator exceeds what single precision holds exactly.
        if constexpr (Mmx)
            return mode_row<dJSoftLight, true>;
        else
            return nullptr;
    default:
        return nullptr;
    }
}

} // namespace

dJVectorRow dJModeVectorRow(int mode, bool mmx) {
    if (!dHaveVectorOver()) return nullptr;
    return mmx ? row_for<true>(mode) : row_for<false>(mode);
}

#else

dJVectorRow dJModeVectorRow(int, bool) {
    return nullptr;
}

#endif
