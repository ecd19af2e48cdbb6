/*
 * Computes two-tap weighted sums in two stages: across a source row into four 16-bit channels per
 * column, then between two such rows into finished pixels. In each stage an AVX2 routine takes
 * whole groups of columns and returns how many it did, and a scalar loop finishes the row, or does
 * all of it without AVX2. Both paths use the same integer formula, so the bytes do not depend on
 * the processor or on where the split falls. Each stage scales by 16, and the final shift by 8
 * removes the combined 256.
 */
#include "compose/bilinear_sixteenths.h"

#include "core/model/cpu_vector_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// The result stays in sixteenths: weights 8 and 8 on 100 and 200 give 2400, which is 150 times 16.
// With weights summing to 16 the largest value is 16 * 255 = 4080.
uint16_t filter_channel(const uint32_t* in, int32_t first, const uint8_t* weights, int shift) {
    return uint16_t(weights[0] * ((in[first] >> shift) & 0xFF) +
                    weights[1] * ((in[first + 1] >> shift) & 0xFF));
}

void filter_columns(uint16_t* out, const uint32_t* in, const int32_t* first, const uint8_t* weights,
                    int x, int width) {
    for (; x < width; ++x)
        for (int c = 0; c < 4; ++c)
            out[4 * x + c] = filter_channel(in, first[x], weights + 2 * x, 8 * c);
}

// Adding 128 rounds to nearest: a = 2400, b = 4080 with weights 12 and 4 give 45120, and (45120 +
// 128) >> 8 is 176. The largest sum, 16 * 4080 + 128 = 65408, shifts to 255, so no clamp is
// needed.
void combine_channels(uint32_t* out, const uint16_t* a, const uint16_t* b, int wa, int wb, int x,
                      int width) {
    for (; x < width; ++x) {
        uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c)
            pixel |= uint32_t((wa * a[4 * x + c] + wb * b[4 * x + c] + 128) >> 8) << (8 * c);
        out[x] = pixel;
    }
}

#if defined(__x86_64__) || defined(__i386__)

// Only the marked functions are compiled for AVX2, so they may be called only after dHaveAvx2 has
// said yes.
#define QUOR_SIXTEENTHS_AVX2 __attribute__((target("avx2")))

// Four columns a step: each column's two source pixels read as one 8-byte word, their
// channels interleaved, and both taps weighed and added by one multiply of bytes.
QUOR_SIXTEENTHS_AVX2 int filter_avx2(uint16_t* out, const uint32_t* in, const int32_t* first,
                                     const uint8_t* weights, int width) {
    const __m256i interleave =
        _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3,
                         7, 8, 12, 9, 13, 10, 14, 11, 15);
    // Each column's pair of weights repeated for its four channels.
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 4, 5, 4,
                                            5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7);
    int x = 0;
    // A step reads exactly the two pixels of each column and eight weight bytes, so it never reads
    // past what the scalar loop would.
    for (; x + 4 <= width; x += 4) {
        const auto word = [&](int k) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + first[x + k]));
        };
        const __m256i pairs = _mm256_setr_m128i(_mm_unpacklo_epi64(word(0), word(1)),
                                                _mm_unpacklo_epi64(word(2), word(3)));
        const __m256i w =
            _mm256_shuffle_epi8(_mm256_broadcastq_epi64(_mm_loadl_epi64(
                                    reinterpret_cast<const __m128i*>(weights + 2 * x))),
                                spread);
        // The multiply takes its first operand as unsigned bytes and its second as signed, so the
        // pixels must come first. Weights up to 16 fit a signed byte, and sums up to 4080 stay
        // clear of the 16-bit saturation.
        const __m256i sums = _mm256_maddubs_epi16(_mm256_shuffle_epi8(pairs, interleave), w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), sums);
    }
    return x;
}

// Eight pixels a step.
QUOR_SIXTEENTHS_AVX2 int combine_avx2(uint32_t* out, const uint16_t* a, const uint16_t* b, int wa,
                                      int wb, int width) {
    const __m256i weight_a = _mm256_set1_epi16(short(wa)), weight_b = _mm256_set1_epi16(short(wb));
    const __m256i half = _mm256_set1_epi16(128);
    const auto channels = [&](int i) QUOR_SIXTEENTHS_AVX2 {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i sum =
            _mm256_add_epi16(_mm256_mullo_epi16(p, weight_a), _mm256_mullo_epi16(q, weight_b));
        // Sums can pass 32767 and set the top bit, so the shift has to be the logical one; an
        // arithmetic shift would smear that bit into the result.
        return _mm256_srli_epi16(_mm256_add_epi16(sum, half), 8);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        // The pack works within each 128-bit half and leaves the pixel pairs in the order 0, 2, 1,
        // 3; the permute by 0xD8 puts them back in sequence.
        const __m256i bytes = _mm256_packus_epi16(channels(4 * x), channels(4 * x + 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permute4x64_epi64(bytes, 0xD8));
    }
    return x;
}

#else

// Reporting no columns done makes the scalar loop start at column 0.
int filter_avx2(uint16_t*, const uint32_t*, const int32_t*, const uint8_t*, int) {
    return 0;
}
int combine_avx2(uint32_t*, const uint16_t*, const uint16_t*, int, int, int) {
    return 0;
}

#endif

} // namespace

bool dSixteenthsAvailable() {
    return dHaveAvx2();
}

void dSixteenthsFilterRow(uint16_t* out, const uint32_t* in, const int32_t* first,
                          const uint8_t* weights, int width) {
    // For a width of 13 the vector part does columns 0 to 11 and the scalar loop column 12.
    const int x = dHaveAvx2() ? filter_avx2(out, in, first, weights, width) : 0;
    filter_columns(out, in, first, weights, x, width);
}

void dSixteenthsCombineRows(uint32_t* out, const uint16_t* a, const uint16_t* b, int wa, int wb,
                            int width) {
    const int x = dHaveAvx2() ? combine_avx2(out, a, b, wa, wb, width) : 0;
    combine_channels(out, a, b, wa, wb, x, width);
}
