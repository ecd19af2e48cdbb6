/*
 * Computes each output pixel as a weighted sum of the square of source pixels around it. A caller
 * runs start once for a source and kernel, then weigh for a row at a time. weigh takes one of two
 * routes to the same numbers: weigh_window reads the source directly, while weigh_vectors adds up
 * products that products has stored in a ring of n padded rows. The ring pays off when rows are
 * asked for from top to bottom, since neighbouring windows share n - 1 rows.
 */
#include "effects/window_weights.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/model/cpu_vector_features.h"

namespace {

// The widest window whose products are kept: n rows of them per thread.
constexpr int kMaxSide = 63;

// The conversion drops the fraction, so 254.9 becomes 254. Clamping has to come first, because
// converting a negative float to an unsigned integer is undefined.
uint32_t clamp_channel(float sum) {
    return uint32_t(std::clamp(sum, 0.0f, 255.0f));
}

// Red, green and blue of the window around (x, y), straight from the source's bytes; returns
// the clamped channels as 0x00RRGGBB.
uint32_t weigh_window(const dDirectImage* src, int x, int y, const dWindowKernel& k) {
    // The window reaches n / 2 pixels to each side, so a side of 3 covers x - 1 to x + 1.
    const int reach = k.n / 2, W = src->width(), H = src->height();
    float r = k.start, g = k.start, b = k.start;
    for (int i = 0; i < k.n; ++i) {
        // Clamping the index repeats the edge: at y = 0 with n = 3, the rows used are 0, 0 and 1.
        const uint32_t* row = src->pixels(std::clamp(y + i - reach, 0, H - 1));
        for (int j = 0; j < k.n; ++j) {
            const uint32_t p = row[std::clamp(x + j - reach, 0, W - 1)];
            const float w = i == reach && j == reach ? k.centre : k.other;
            r += w * float((p >> 16) & 0xFF);
            g += w * float((p >> 8) & 0xFF);
            b += w * float(p & 0xFF);
        }
    }
    return clamp_channel(r + k.finish) << 16 | clamp_channel(g + k.finish) << 8 |
           clamp_channel(b + k.finish);
}

#if defined(__x86_64__) || defined(__i386__)

// Applies AVX2 to the marked functions alone, so the rest of the file still runs on processors
// without it.
#define QUOR_AVX2 __attribute__((target("avx2")))

// Loads eight bytes, which are the four channels of two pixels, and widens them to floats.
QUOR_AVX2 inline __m256 floats_of(const uint8_t* p) {
    return _mm256_cvtepi32_ps(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

#endif

} // namespace

void dWindowRows::start(const dDirectImage* src, const dWindowKernel& kernel) {
    src_ = src, k_ = kernel;
#if defined(__x86_64__) || defined(__i386__)
    vectors_ = dHaveAvx2() && kernel.n <= kMaxSide;
#endif
    // An empty ring makes the next weigh allocate again with the new width and side, and the tags
    // of -1 match no row, so products of an earlier source are not reused.
    ring_.release();
    tags_.assign(size_t(kernel.n), -1);
    rows_.assign(size_t(kernel.n), nullptr);
}

void dWindowRows::weigh(int y, uint32_t* out) {
    if (vectors_ && !ring_) {
        // The padded row has width + n - 1 pixels. The extra room is for products, which works in
        // steps of eight bytes and can run one pixel past the end when that count is odd.
        const size_t pixels = size_t(src_->width()) + size_t(k_.n - 1) + 1;
        stride_ = 4 * pixels + 8;
        // If either allocation fails, vectors_ turns false and weigh_window serves this row and
        // the following ones until the next start.
        vectors_ = wide_.allocate(4 * pixels + 8) &&
                   ring_.allocate(sizeof(float) * stride_ * size_t(k_.n));
    }
    if (vectors_) return weigh_vectors(y, out);
    for (int x = 0; x < src_->width(); ++x)
        out[x] = weigh_window(src_, x, y, k_);
}

#if defined(__x86_64__) || defined(__i386__)

// other x each byte of row c (its edge pixels repeated n / 2 times on both sides), made when
// the slot of the ring does not hold them yet.
QUOR_AVX2 const float* dWindowRows::products(int c) {
    // Any n consecutive rows fall into different slots. With n = 3, rows 4, 5 and 6 use slots 1, 2
    // and 0, and row 7 then replaces row 4, which the window has left.
    const int slot = c % k_.n, r = k_.n / 2, W = src_->width();
    float* row = ring_.as<float>() + size_t(slot) * stride_;
    if (tags_[size_t(slot)] == c) return row;
    tags_[size_t(slot)] = c;
    const uint32_t* in = src_->pixels(c);
    auto* wide = wide_.as<uint32_t>();
    std::fill(wide, wide + r, in[0]);
    std::memcpy(wide + r, in, sizeof(uint32_t) * size_t(W));
    std::fill(wide + r + W, wide + 2 * r + W + 2, in[W - 1]);
    const auto* bytes = reinterpret_cast<const uint8_t*>(wide);
    const __m256 other = _mm256_set1_ps(k_.other);
    for (int q = 0; q < 4 * (W + 2 * r); q += 8)
        _mm256_storeu_ps(row + q, _mm256_mul_ps(other, floats_of(bytes + q)));
    return row;
}

// Sixteen pixels at a time in eight vectors of two pixels' channels (alpha is weighed too and
// dropped), the rest one channel at a time: the same additions in the same order as
// weigh_window, of the same products.
QUOR_AVX2 void dWindowRows::weigh_vectors(int y, uint32_t* out) {
    const int n = k_.n, r = n / 2, W = src_->width(), H = src_->height();
    for (int i = 0; i < n; ++i)
        rows_[size_t(i)] = products(std::clamp(y + i - r, 0, H - 1));
    // The centre has its own weight, so it is read from the unpadded source row, and y must be a
    // valid row.
    const auto* centre_bytes = reinterpret_cast<const uint8_t*>(src_->pixels(y));
    const __m256 centre = _mm256_set1_ps(k_.centre), finish = _mm256_set1_ps(k_.finish),
                 low = _mm256_setzero_ps(), high = _mm256_set1_ps(255.0f);
    int x = 0;
    for (; x + 16 <= W; x += 16) {
        __m256 acc[8];
        for (auto& a : acc)
            a = _mm256_set1_ps(k_.start);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (i == r && j == r) {
                    for (int a = 0; a < 8; ++a)
                        acc[a] = _mm256_add_ps(
                            acc[a], _mm256_mul_ps(centre, floats_of(centre_bytes + 4 * x + 8 * a)));
                    continue;
                }
                // The r padding pixels on the left cancel the window's reach: source column x + j
                // - r is stored at index x + j.
                const float* p = rows_[size_t(i)] + 4 * (x + j);
                for (int a = 0; a < 8; ++a)
                    acc[a] = _mm256_add_ps(acc[a], _mm256_loadu_ps(p + 8 * a));
            }
        for (int a = 0; a < 8; ++a) {
            const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(acc[a], finish), low), high);
            const __m256i q = _mm256_cvttps_epi32(v);
            // Joining the two halves by hand keeps the channels in order, since the 256-bit pack
            // works within each half.
            const __m128i words =
                _mm_packus_epi32(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
            const __m128i bytes =
                _mm_and_si128(_mm_packus_epi16(words, words), _mm_set1_epi32(0x00FFFFFF));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x + 2 * a), bytes);
        }
    }
    for (; x < W; ++x) {
        uint32_t pixel = 0;
        for (int channel = 0; channel < 3; ++channel) {
            float sum = k_.start;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    sum += i == r && j == r ? k_.centre * float(centre_bytes[4 * x + channel])
                                            : rows_[size_t(i)][4 * (x + j) + channel];
            pixel |= clamp_channel(sum + k_.finish) << (8 * channel);
        }
        out[x] = pixel;
    }
}

#else

const float* dWindowRows::products(int) {
    return nullptr;
}
void dWindowRows::weigh_vectors(int, uint32_t*) {}

#endif
