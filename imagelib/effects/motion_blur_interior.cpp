#include "effects/motion_blur_interior.h"

#include <algorithm>

#include "compose/vector_lanes.h"
#include "core/model/cpu_vector_features.h"

namespace motion_blur {
namespace {

// sum / count for sums below 2^20 and counts up to kLongestLine: with q the whole quotient,
// (q + 1) count < 2^24, so the single-precision quotient's rounding error stays below its
// distance 1 / count to q + 1, and truncating it gives q. The vector lanes divide so too.
uint32_t quotient_of(uint32_t sum, uint32_t count) {
    return uint32_t(float(sum) / float(count));
}

#if defined(QUOR_VECTOR_LANES)

// Samples per pass of the 16-bit sums: 257 x 255 is the largest that fits.
constexpr size_t kWordTaps = 257;

// Four pixels' bytes b, g, r, a as 32-bit lanes, pixels two apart: lanes 0-3 of the low word
// half and 4-7 of the high one.
QUOR_AVX2 inline __m256i widen_pair(__m128i words) {
    return _mm256_cvtepu16_epi32(words);
}

// The divisors of two pixels' channel sums in the layout of widen_pair: the pixel's count of
// coloured samples for b, g, r and all samples for a.
QUOR_AVX2 inline __m256 divisors(__m256 coloured, int pixel, __m256 all) {
    const __m256i pick =
        _mm256_setr_epi32(pixel, pixel, pixel, pixel, pixel + 1, pixel + 1, pixel + 1, pixel + 1);
    return _mm256_blend_ps(_mm256_permutevar8x32_ps(coloured, pick), all, 0x88);
}

QUOR_AVX2 inline __m256i quotients(__m256i sums, __m256 divisor) {
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(sums), divisor));
}

// Blocks of eight pixels. Each sample's bytes, its colour cleared where its alpha is 0, are
// added as 16-bit words (pixels 0-3 and 4-7), which are widened into 32-bit sums every
// kWordTaps samples; the samples with alpha 0 are counted apart. The quotients come in
// single precision; the packs put the pixels back in order.
QUOR_AVX2 void average_blocks(const unsigned char* first, const ptrdiff_t* offsets, size_t taps,
                              int32_t blocks, uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256 all = _mm256_set1_ps(float(taps));
    for (int32_t block = 0; block < blocks; ++block) {
        const unsigned char* at = first + size_t(block) * 32;
        __m256i sums[4] = {zero, zero, zero, zero}; // pixels 0 and 1, 2 and 3, 4 and 5, 6 and 7
        __m256i transparent = zero;
        for (size_t t0 = 0; t0 < taps; t0 += kWordTaps) {
            __m256i low = zero, high = zero;
            for (size_t t = t0; t < std::min(taps, t0 + kWordTaps); ++t) {
                __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + offsets[t]));
                const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(v, 24), zero);
                v = _mm256_andnot_si256(clear, v);
                transparent = _mm256_sub_epi32(transparent, clear);
                low = _mm256_add_epi16(low, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
                high = _mm256_add_epi16(high, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
            }
            sums[0] = _mm256_add_epi32(sums[0], widen_pair(_mm256_castsi256_si128(low)));
            sums[1] = _mm256_add_epi32(sums[1], widen_pair(_mm256_extracti128_si256(low, 1)));
            sums[2] = _mm256_add_epi32(sums[2], widen_pair(_mm256_castsi256_si128(high)));
            sums[3] = _mm256_add_epi32(sums[3], widen_pair(_mm256_extracti128_si256(high, 1)));
        }
        const __m256i coloured = _mm256_sub_epi32(_mm256_set1_epi32(int(taps)), transparent);
        const __m256i none = _mm256_cmpeq_epi32(coloured, zero);
        // Lanes without a coloured sample keep their pixel; they divide by 1 meanwhile.
        const __m256 count =
            _mm256_cvtepi32_ps(_mm256_sub_epi32(coloured, none)); // none is -1 there
        __m256i q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = quotients(sums[k], divisors(count, 2 * k, all));
        // Per 128-bit half the packs give pixels 0, 2, 4, 6 and 1, 3, 5, 7.
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packus_epi32(q[0], q[1]), _mm256_packus_epi32(q[2], q[3]));
        const __m256i pixels =
            _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        const __m256i own = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(block) * 8),
                            _mm256_blendv_epi8(pixels, own, none));
    }
}

#endif

} // namespace

bool PlainInterior::init(const dDirectImage& src, const std::vector<dPoint>& offsets) {
    const int32_t w = src.width(), h = src.height();
    int32_t min_dx = 0, max_dx = 0, min_dy = 0, max_dy = 0;
    for (const dPoint& o : offsets) {
        min_dx = std::min(min_dx, o.x), max_dx = std::max(max_dx, o.x);
        min_dy = std::min(min_dy, o.y), max_dy = std::max(max_dy, o.y);
    }
    x0_ = -min_dx, x1_ = w - max_dx, y0_ = -min_dy, y1_ = h - max_dy;
    if (x0_ >= x1_ || y0_ >= y1_) return false;
    const ptrdiff_t stride = ptrdiff_t(src.line_size());
    bytes_.clear();
    for (const dPoint& o : offsets)
        bytes_.push_back(ptrdiff_t(o.y) * stride + ptrdiff_t(o.x) * 4);
    return true;
}

uint32_t PlainInterior::average_one(const unsigned char* first, int32_t i) const {
    uint32_t alpha = 0, red = 0, green = 0, blue = 0, coloured = 0;
    for (const ptrdiff_t offset : bytes_) {
        const uint32_t v = reinterpret_cast<const uint32_t*>(first + offset)[i];
        const uint32_t mask = (v >> 24) != 0 ? 0xFFu : 0u;
        alpha += v >> 24;
        red += (v >> 16) & mask;
        green += (v >> 8) & mask;
        blue += v & mask;
        coloured += mask & 1u;
    }
    if (coloured == 0) return reinterpret_cast<const uint32_t*>(first)[i];
    const auto taps = uint32_t(bytes_.size());
    return quotient_of(alpha, taps) << 24 | quotient_of(red, coloured) << 16 |
           quotient_of(green, coloured) << 8 | quotient_of(blue, coloured);
}

void PlainInterior::run(const dDirectImage& src, int32_t y, uint32_t* out) const {
    const auto* first = reinterpret_cast<const unsigned char*>(src.pixels(y) + x0_);
    const int32_t n = x1_ - x0_;
    int32_t done = 0;
#if defined(QUOR_VECTOR_LANES)
    if (dHaveAvx2()) {
        average_blocks(first, bytes_.data(), bytes_.size(), n / 8, out + x0_);
        done = n / 8 * 8;
    }
#endif
    for (int32_t i = done; i < n; ++i)
        out[x0_ + i] = average_one(first, i);
}

} // namespace motion_blur
