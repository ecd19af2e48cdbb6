#include "compose/warp_cubic.h"

#include <algorithm>
#include <climits>

#include "compose/interpolation.h"
#include "compose/vector_lanes.h"
#include "compose/warp_kernels.h"
#include "core/model/cpu_vector_features.h"

namespace warp_cubic {
namespace {

// A float that is a whole pixel index inside 0..size - 1 (NaN and infinities are not).
bool inside(float v, int size) {
    return v >= 0 && v < float(size);
}

// The source's row offset in pixels, when every pixel's offset fits the 32-bit indices of
// the vector gathers; 0 otherwise.
int lane_stride(const dDirectImage* src) {
    const int64_t stride = src->line_size() / int64_t(sizeof(uint32_t));
    return stride * src->height() <= INT32_MAX ? int(stride) : 0;
}

#if defined(QUOR_VECTOR_LANES)

// The kernel's two polynomials with their coefficients worked out as dCubicKernel works
// them out, so that the same operations on the same distance give the same double.
struct Polynomials {
    double near[3]; ///< |t| < 1: (a t t t + b t t) + c
    double far[4];  ///< 1 <= |t| < 2: ((a t t t + b t t) + c t) + d
    double one;     ///< the kernel at |t| = 1
};

Polynomials polynomials(double B, double C) {
    return {{2 - 1.5 * B - C, -3 + 2 * B + C, 1 - B / 3},
            {-B / 6 - C, B + 5 * C, -2 * B - 8 * C, 4 * B / 3 + 4 * C},
            dCubicKernel(1, B, C)};
}

QUOR_AVX2 inline __m256d near_kernel(__m256d t, const Polynomials& p) {
    const __m256d cube =
        _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(p.near[0]), t), t), t);
    const __m256d square = _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(p.near[1]), t), t);
    return _mm256_add_pd(_mm256_add_pd(cube, square), _mm256_set1_pd(p.near[2]));
}

QUOR_AVX2 inline __m256d far_kernel(__m256d t, const Polynomials& p) {
    const __m256d cube =
        _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(p.far[0]), t), t), t);
    const __m256d square = _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(p.far[1]), t), t);
    const __m256d linear = _mm256_mul_pd(_mm256_set1_pd(p.far[2]), t);
    return _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(cube, square), linear),
                         _mm256_set1_pd(p.far[3]));
}

// Tap `tap`'s weight of four fractions f (0 <= f < 1), as cubic_weights finds it: the float
// distance (f + 1) - tap widened to double, the kernel there, rounded to float. The
// distance of taps 0 and 3 lies in 1 .. 2 (the far polynomial, 0 at 2 itself), that of taps
// 1 and 2 in 0 .. 1 (the near one, the kernel's value at 1 itself): each tap evaluates one
// polynomial.
QUOR_AVX2 inline __m128 tap_weight(__m128 f, int tap, const Polynomials& p) {
    const __m128 distance = _mm_sub_ps(_mm_add_ps(f, _mm_set1_ps(1)), _mm_set1_ps(float(tap)));
    const __m256d t = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_cvtps_pd(distance));
    __m256d weight;
    if (tap == 0 || tap == 3)
        weight = _mm256_and_pd(far_kernel(t, p), _mm256_cmp_pd(t, _mm256_set1_pd(2), _CMP_LT_OQ));
    else
        weight = _mm256_blendv_pd(_mm256_set1_pd(p.one), near_kernel(t, p),
                                  _mm256_cmp_pd(t, _mm256_set1_pd(1), _CMP_LT_OQ));
    return _mm256_cvtpd_ps(weight);
}

QUOR_AVX2 inline void tap_weights(__m256 f, const Polynomials& p, __m256 w[4]) {
    const __m128 low = _mm256_castps256_ps128(f), high = _mm256_extractf128_ps(f, 1);
    for (int tap = 0; tap < 4; ++tap)
        w[tap] = _mm256_set_m128(tap_weight(high, tap, p), tap_weight(low, tap, p));
}

// dFinishChannel on each lane, as the SSE2 kernel does it: widened to double, 0.5 added, the
// fraction dropped, clamped to 0..255.
QUOR_AVX2 inline __m256i finish_channel(__m256 sum) {
    const __m256d half = _mm256_set1_pd(0.5);
    const __m128i low =
        _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(sum)), half));
    const __m128i high =
        _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(sum, 1)), half));
    const __m256i whole = _mm256_set_m128i(high, low);
    return _mm256_min_epi32(_mm256_max_epi32(whole, _mm256_setzero_si256()),
                            _mm256_set1_epi32(255));
}

QUOR_AVX2 inline __m256 channel(__m256i pixels, int shift) {
    return _mm256_cvtepi32_ps(
        _mm256_and_si256(_mm256_srli_epi32(pixels, shift), _mm256_set1_epi32(0xFF)));
}

// The source and kernel of a walk.
struct WalkSource {
    const uint32_t* base;
    int width, height, stride;
    Polynomials kernel;
};

// The samples of eight pixels whose tap k lies at base[rows[k / 4] + columns[k % 4]] with
// weight wy[k / 4] x wx[k % 4]: the sums run over the taps in the plain sample's order, row
// by row, and are finished as it finishes them.
QUOR_AVX2 __m256i cubic_sums(const uint32_t* base, const __m256i rows[4], const __m256i columns[4],
                             const __m256 wx[4], const __m256 wy[4]) {
    const __m256 zero = _mm256_setzero_ps();
    __m256 blue = zero, green = zero, red = zero, alpha = zero;
    for (int r = 0; r < 4; ++r)
        for (int t = 0; t < 4; ++t) {
            const __m256i p = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base),
                                                     _mm256_add_epi32(rows[r], columns[t]), 4);
            const __m256 weight = _mm256_mul_ps(wy[r], wx[t]);
            blue = _mm256_add_ps(blue, _mm256_mul_ps(weight, channel(p, 0)));
            green = _mm256_add_ps(green, _mm256_mul_ps(weight, channel(p, 8)));
            red = _mm256_add_ps(red, _mm256_mul_ps(weight, channel(p, 16)));
            alpha = _mm256_add_ps(alpha, _mm256_mul_ps(weight, channel(p, 24)));
        }
    return _mm256_or_si256(
        _mm256_or_si256(finish_channel(blue), _mm256_slli_epi32(finish_channel(green), 8)),
        _mm256_or_si256(_mm256_slli_epi32(finish_channel(red), 16),
                        _mm256_slli_epi32(finish_channel(alpha), 24)));
}

// Eight pixels at the positions x / z, y / z: those inside the source get their sample, the
// others are left alone. The taps' rows and columns are clamped to the source as the plain
// sample clamps them.
QUOR_AVX2 void cubic_eight(const WalkSource& s, const float* xs, const float* ys, const float* zs,
                           uint32_t* out) {
    const __m256 z = _mm256_loadu_ps(zs);
    __m256 u = _mm256_div_ps(_mm256_loadu_ps(xs), z), v = _mm256_div_ps(_mm256_loadu_ps(ys), z);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 in =
        _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(u, zero, _CMP_GE_OQ),
                                    _mm256_cmp_ps(u, _mm256_set1_ps(float(s.width)), _CMP_LT_OQ)),
                      _mm256_and_ps(_mm256_cmp_ps(v, zero, _CMP_GE_OQ),
                                    _mm256_cmp_ps(v, _mm256_set1_ps(float(s.height)), _CMP_LT_OQ)));
    if (_mm256_movemask_ps(in) == 0) return;
    // Lanes outside sample at (0, 0), which is there, and are not stored.
    u = _mm256_and_ps(u, in), v = _mm256_and_ps(v, in);
    const __m256i i = _mm256_cvttps_epi32(u), j = _mm256_cvttps_epi32(v);
    __m256 wx[4], wy[4];
    tap_weights(_mm256_sub_ps(u, _mm256_cvtepi32_ps(i)), s.kernel, wx);
    tap_weights(_mm256_sub_ps(v, _mm256_cvtepi32_ps(j)), s.kernel, wy);
    const __m256i first = _mm256_setzero_si256();
    const __m256i last_column = _mm256_set1_epi32(s.width - 1);
    const __m256i last_row = _mm256_set1_epi32(s.height - 1);
    __m256i columns[4], rows[4];
    for (int t = 0; t < 4; ++t) {
        const __m256i back = _mm256_set1_epi32(t - 1);
        columns[t] =
            _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(i, back), first), last_column);
        rows[t] = _mm256_mullo_epi32(
            _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(j, back), first), last_row),
            _mm256_set1_epi32(s.stride));
    }
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out), _mm256_castps_si256(in),
                           cubic_sums(s.base, rows, columns, wx, wy));
}

// Whole eights of a row whose pixels share their columns: the four row offsets and weights
// the same for every pixel, the columns' taps and weights loaded eight at a time; the
// background where a column lies outside.
QUOR_AVX2 void cubic_row_eights(const uint32_t* base, const int rows[4], const float wy[4],
                                const int32_t* const taps[4], const float* const weights[4],
                                const int32_t* inside, long eights, uint32_t background,
                                uint32_t* out) {
    __m256i row_offsets[4];
    __m256 row_weights[4];
    for (int r = 0; r < 4; ++r)
        row_offsets[r] = _mm256_set1_epi32(rows[r]), row_weights[r] = _mm256_set1_ps(wy[r]);
    const __m256i fill = _mm256_set1_epi32(int(background));
    for (long k = 0; k < eights * 8; k += 8) {
        __m256i columns[4];
        __m256 wx[4];
        for (int t = 0; t < 4; ++t) {
            columns[t] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps[t] + k));
            wx[t] = _mm256_loadu_ps(weights[t] + k);
        }
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inside + k));
        const __m256i pixels = cubic_sums(base, row_offsets, columns, wx, row_weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                            _mm256_blendv_epi8(fill, pixels, in));
    }
}

#endif

} // namespace

uint32_t sample(const dDirectImage* src, float u, float v, double B, double C, bool plain) {
    const int w = src->width(), h = src->height();
    const int i = int(u), j = int(v);
    const float fx = u - float(i), fy = v - float(j);
    float wx[4], wy[4];
    warp_kernels::cubic_weights(fx, B, C, wx);
    warp_kernels::cubic_weights(fy, B, C, wy);
    const uint32_t* rows[4];
    int cols[4];
    for (int t = 0; t < 4; ++t) {
        rows[t] = src->pixels(std::clamp(j - 1 + t, 0, h - 1));
        cols[t] = std::clamp(i - 1 + t, 0, w - 1);
    }
    return warp_kernels::cubic_pixel(rows, cols, wx, wy, plain);
}

void CubicRows::columns(const std::vector<float>& u) {
    const int w = src_->width();
    const size_t padded = (u.size() + 7) / 8 * 8;
    columns_.inside.assign(padded, 0);
    for (int t = 0; t < 4; ++t)
        columns_.taps[t].assign(padded, 0), columns_.weights[t].assign(padded, 0);
    for (size_t k = 0; k < u.size(); ++k) {
        if (!inside(u[k], w)) continue;
        columns_.inside[k] = -1;
        const int i = int(u[k]);
        float wx[4];
        warp_kernels::cubic_weights(u[k] - float(i), B_, C_, wx);
        for (int t = 0; t < 4; ++t) {
            columns_.taps[t][k] = std::clamp(i - 1 + t, 0, w - 1);
            columns_.weights[t][k] = wx[t];
        }
    }
}

void CubicRows::row(uint32_t* out, float v, long count, uint32_t background) const {
    const int h = src_->height();
    if (!inside(v, h)) return (void)std::fill_n(out, count, background);
    const int j = int(v);
    float wy[4];
    warp_kernels::cubic_weights(v - float(j), B_, C_, wy);
    int source_rows[4];
    const uint32_t* rows[4];
    for (int t = 0; t < 4; ++t) {
        source_rows[t] = std::clamp(j - 1 + t, 0, h - 1);
        rows[t] = src_->pixels(source_rows[t]);
    }
    long done = 0;
#if defined(QUOR_VECTOR_LANES)
    if (const int stride = lane_stride(src_); lanes_ && stride > 0 && dHaveAvx2()) {
        int offsets[4];
        const int32_t* taps[4];
        const float* weights[4];
        for (int t = 0; t < 4; ++t) {
            offsets[t] = source_rows[t] * stride;
            taps[t] = columns_.taps[t].data(), weights[t] = columns_.weights[t].data();
        }
        cubic_row_eights(src_->pixels(0), offsets, wy, taps, weights, columns_.inside.data(),
                         count / 8, background, out);
        done = count / 8 * 8;
    }
#endif
    for (long k = done; k < count; ++k) {
        if (!columns_.inside[size_t(k)]) {
            out[k] = background;
            continue;
        }
        int cols[4];
        float wx[4];
        for (int t = 0; t < 4; ++t)
            cols[t] = columns_.taps[t][size_t(k)], wx[t] = columns_.weights[t][size_t(k)];
        out[k] = warp_kernels::cubic_pixel(rows, cols, wx, wy, false);
    }
}

bool CubicRows::walk(uint32_t* out, dVector3 at, const dVector3& step, long count,
                     uint32_t background) const {
#if defined(QUOR_VECTOR_LANES)
    const int stride = lane_stride(src_);
    if (!lanes_ || stride == 0 || !dHaveAvx2()) return false;
    const WalkSource source{src_->pixels(0), src_->width(), src_->height(), stride,
                            polynomials(B_, C_)};
    constexpr long kChunk = 256;
    float xs[kChunk], ys[kChunk], zs[kChunk];
    for (long done = 0; done < count; done += kChunk) {
        const long n = std::min(kChunk, count - done);
        for (long k = 0; k < n; ++k) {
            xs[k] = at.x, ys[k] = at.y, zs[k] = at.z;
            at.add(step, at);
        }
        // The last eight's spare lanes lie outside the source.
        for (long k = n; k % 8 != 0; ++k)
            xs[k] = -1, ys[k] = -1, zs[k] = 1;
        // The lanes store only the pixels whose positions lie inside the source.
        std::fill_n(out, n, background);
        for (long k = 0; k < n; k += 8)
            cubic_eight(source, xs + k, ys + k, zs + k, out + k);
        out += n;
    }
    return true;
#else
    (void)out, (void)at, (void)step, (void)count, (void)background;
    return false;
#endif
}

} // namespace warp_cubic
