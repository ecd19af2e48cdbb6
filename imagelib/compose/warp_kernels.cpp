/*
 * Blends neighbouring source pixels into one output pixel, from 2 x 2 pixels or from 4 x 4 taps.
 * The bilinear entry point derives its weights from the fractions, while the cubic one takes two
 * sets of four, which cubic_weights computes for one axis at a time. Both then pass to a plain or
 * an SSE2 helper that sums weight times byte for all four channels, alpha included, and finishes
 * the sums into a packed pixel. The order of additions and the grouping of products must stay the
 * same in both helpers, because float rounding depends on them.
 */
#include "compose/warp_kernels.h"

#include "compose/interpolation.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace warp_kernels {
namespace {

uint32_t finish_pixel(const float sum[4]) {
    uint32_t p = 0;
    for (int c = 0; c < 4; ++c)
        p |= uint32_t(dFinishChannel(sum[c])) << (8 * c);
    return p;
}

uint32_t bilinear_plain(const uint32_t p[4], const float wt[4]) {
    float sum[4] = {};
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 4; ++c)
            sum[c] += wt[t] * float(p[t] >> (8 * c) & 0xFF);
    return finish_pixel(sum);
}

// The weight is formed as wy[r] * wx[t] before it meets the channel; multiplying in another
// grouping could round differently from cubic_lanes.
uint32_t cubic_plain(const uint32_t* const rows[4], const int cols[4], const float wx[4],
                     const float wy[4]) {
    float sum[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int t = 0; t < 4; ++t) {
            const uint32_t p = rows[r][cols[t]];
            const float weight = wy[r] * wx[t];
            for (int c = 0; c < 4; ++c)
                sum[c] += weight * float(p >> (8 * c) & 0xFF);
        }
    return finish_pixel(sum);
}

#if defined(__SSE2__)

/// The channels of a pixel as four floats, blue in lane 0.
inline __m128 channels(uint32_t p) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int(p));
    // Two unpacks against zero widen each byte to 16 and then to 32 bits, since the conversion to
    // float takes 32-bit integers.
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

/// dFinishChannel on each lane: the float sums are widened exactly to double, 0.5 is added
/// in double and the truncating conversion drops the fraction; the saturating packs clamp
/// to 0..255. The sums stay far inside the int range (weights below 2 in magnitude).
inline uint32_t finish_lanes(__m128 sum) {
    const __m128d half = _mm_set1_pd(0.5);
    const __m128i low = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(sum), half));
    // The double conversion reads just the two low lanes, so movehl first brings lanes 2 and 3
    // down.
    const __m128i high = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(sum, sum)), half));
    // Each conversion left two ints in its lower half; joining them restores channel order. The
    // narrowing clamps in two steps: 300 stays 300 as a 16-bit word and becomes 255 as a byte,
    // while -5 ends as 0.
    const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(low, high), _mm_setzero_si128());
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

uint32_t bilinear_lanes(const uint32_t p[4], const float wt[4]) {
    __m128 sum = _mm_setzero_ps();
    for (int t = 0; t < 4; ++t)
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(wt[t]), channels(p[t])));
    return finish_lanes(sum);
}

uint32_t cubic_lanes(const uint32_t* const rows[4], const int cols[4], const float wx[4],
                     const float wy[4]) {
    const __m128 across = _mm_loadu_ps(wx);
    __m128 sum = _mm_setzero_ps();
    for (int r = 0; r < 4; ++r) {
        // wy[r] * wx[t] for the four t, each the same product as the plain form's.
        const __m128 weights = _mm_mul_ps(_mm_set1_ps(wy[r]), across);
        const uint32_t* row = rows[r];
        sum = _mm_add_ps(
            sum, _mm_mul_ps(_mm_shuffle_ps(weights, weights, 0x00), channels(row[cols[0]])));
        sum = _mm_add_ps(
            sum, _mm_mul_ps(_mm_shuffle_ps(weights, weights, 0x55), channels(row[cols[1]])));
        sum = _mm_add_ps(
            sum, _mm_mul_ps(_mm_shuffle_ps(weights, weights, 0xAA), channels(row[cols[2]])));
        sum = _mm_add_ps(
            sum, _mm_mul_ps(_mm_shuffle_ps(weights, weights, 0xFF), channels(row[cols[3]])));
    }
    return finish_lanes(sum);
}

#endif

} // namespace

uint32_t bilinear_pixel(const uint32_t* r0, const uint32_t* r1, int i, int i1, float fx, float fy,
                        bool plain) {
    const uint32_t p[4] = {r0[i], r0[i1], r1[i], r1[i1]};
    // The weights follow the order of p: with fx = 0.25 and fy = 0.5 they are 0.375, 0.125, 0.375
    // and 0.125, which add up to 1.
    const float wt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
#if defined(__SSE2__)
    if (!plain) return bilinear_lanes(p, wt);
#endif
    (void)plain;
    return bilinear_plain(p, wt);
}

void cubic_weights(float f, double B, double C, float w[4]) {
    // Tap 1 lies at distance f from the position and its neighbours one pixel apart: f = 0.25
    // evaluates the kernel at 1.25, 0.25, -0.75 and -1.75.
    for (int t = 0; t < 4; ++t)
        w[t] = float(dCubicKernel(f + 1 - t, B, C));
}

uint32_t cubic_pixel(const uint32_t* const rows[4], const int cols[4], const float wx[4],
                     const float wy[4], bool plain) {
#if defined(__SSE2__)
    if (!plain) return cubic_lanes(rows, cols, wx, wy);
#endif
    (void)plain;
    return cubic_plain(rows, cols, wx, wy);
}

} // namespace warp_kernels
