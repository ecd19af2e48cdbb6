#include "zub/zub_planes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#include <sys/mman.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zub {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// From two huge pages up a plane is given whole huge pages: the blurs' column passes step
// a row down at every float they read, and on small pages each row is another page, so
// the translation cache misses (a third slower when the rings outgrow it).
constexpr std::size_t kHugeBlock = 2 * kHugePage;

// The largest plane kept between calls: the rings of a blur of a picture 4000 pixels wide
// take 35 MiB, those of one 20000 wide 50 MiB.
constexpr std::size_t kMaxKeptFloats = (std::size_t(64) << 20) / sizeof(float);

/// The plane the last KeptPlane left, and its floats.
struct Kept {
    std::mutex mutex;
    FloatPlane plane;
    std::size_t count = 0;
};

Kept& kept() {
    static Kept k;
    return k;
}

} // namespace

KeptPlane::KeptPlane(std::size_t count) {
    {
        Kept& k = kept();
        std::lock_guard<std::mutex> lock(k.mutex);
        if (k.count >= count) {
            plane_ = std::move(k.plane);
            count_ = std::exchange(k.count, 0);
            return;
        }
    }
    plane_ = FloatPlane(count);
    count_ = count;
}

KeptPlane::~KeptPlane() {
    if (count_ > kMaxKeptFloats) return;
    Kept& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (count_ <= k.count) return;
    std::swap(k.plane, plane_);
    k.count = count_;
}

FloatPlane::FloatPlane(std::size_t count) {
    const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(float);
    if (count > SIZE_MAX / sizeof(float)) throw std::bad_alloc();
    void* block = nullptr;
    if (bytes >= kHugeBlock) {
        const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        if (whole < bytes || posix_memalign(&block, kHugePage, whole) != 0) block = nullptr;
#ifdef MADV_HUGEPAGE
        // A hint: without it the block works with small pages.
        if (block) madvise(block, whole, MADV_HUGEPAGE);
#endif
    } else {
        block = std::malloc(bytes);
    }
    if (!block) throw std::bad_alloc();
    floats_.reset(static_cast<float*>(block));
}

FloatImage make_float(int width, int height) {
    FloatImage image;
    image.width = width;
    image.height = height;
    image.data = FloatPlane(std::size_t(width) * std::size_t(height) * 4);
    return image;
}

FloatImage load_float(const Job& job, bool premultiply) {
    FloatImage image = make_float(job.width, job.height);
    for_row_bands(
        job.height,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                if (premultiply) {
                    load_premultiplied(job, job.offset(0, y), job.width, image.at(0, y));
                    continue;
                }
                for (int x = 0; x < job.width; ++x) {
                    uint8_t in[4];
                    job.src_argb(0, job.offset(x, y), in);
                    float* out = image.at(x, y);
                    for (int ch = 0; ch < 4; ++ch)
                        out[ch] = in[ch];
                }
            }
        },
        nullptr, job.width);
    return image;
}

void store_float(const FloatImage& image, const Job& job, bool premultiplied) {
    for_row_bands(
        job.height,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                if (premultiplied) {
                    store_premultiplied(image.at(0, y), job.width, job, job.offset(0, y));
                    continue;
                }
                for (int x = 0; x < job.width; ++x) {
                    uint8_t pixel[4];
                    store_pixel(image.at(x, y), pixel, false);
                    job.put_argb(job.offset(x, y), pixel);
                }
            }
        },
        nullptr, job.width);
}

void store_pixel(const float in[4], uint8_t* out, bool premultiplied) {
    out[kA] = to_byte(in[kA]);
    double scale = 1.0;
    if (premultiplied) scale = in[kA] > 1e-3f ? 255.0 / in[kA] : 0.0;
    for (int ch = kR; ch <= kB; ++ch)
        out[ch] = to_byte(in[ch] * scale);
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
bool have_avx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

/// The byte shuffle between the job's pixels and A, R, G, B: each pixel's bytes reversed
/// where the planes and destination hold B, G, R, A.
__attribute__((target("avx2"))) __m128i pixel_order(const Job& job) {
    return job.bgra ? _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                    : _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

/// Two pixels at a time of load_premultiplied: the colours' bytes as floats times the
/// alpha's float over 255, the alpha's float as it is. Returns the pixels read.
__attribute__((target("avx2"))) int load_premultiplied_avx2(const Job& job, std::size_t at,
                                                            int pixels, float* out) {
    static_assert(kA == 0, "the alpha is every pixel's first float");
    const __m128i order = pixel_order(job);
    const __m256 one = _mm256_set1_ps(1.0f), full = _mm256_set1_ps(255.0f);
    int x = 0;
    for (; x + 2 <= pixels; x += 2) {
        const __m128i two = _mm_shuffle_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(job.src[0] + at + std::size_t(x) * 4)),
            order);
        const __m256 v = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(two));
        const __m256 scales = _mm256_div_ps(_mm256_permute_ps(v, 0x00), full);
        _mm256_storeu_ps(out + std::size_t(x) * 4,
                         _mm256_mul_ps(v, _mm256_blend_ps(scales, one, 0x11)));
    }
    return x;
}

/// Four pixels at a time of store_premultiplied: store_pixel's double arithmetic on lanes,
/// the four alphas in one division, the bytes packed on lanes. Returns the pixels written.
__attribute__((target("avx2"))) int store_premultiplied_avx2(const float* in, int pixels,
                                                             const Job& job, std::size_t at) {
    static_assert(kA == 0, "the alpha is every pixel's first float");
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m256d top = _mm256_set1_pd(255.0), half = _mm256_set1_pd(0.5);
    const __m256d least_alpha = _mm256_set1_pd(double(1e-3f));
    const __m128i order = pixel_order(job);
    // A pixel's bytes: colours times its scale (the alpha times 1), then to_byte: nothing
    // above 0 (NaN too) is 0, 255 and above is 255, the rest rounded.
    const auto bytes = [&](__m128 pixel, __m256d scale) __attribute__((target("avx2"))) {
        const __m256d v = _mm256_mul_pd(_mm256_cvtps_pd(pixel), _mm256_blend_pd(scale, one, 1));
        const __m256d clamped =
            _mm256_and_pd(_mm256_cmp_pd(v, zero, _CMP_GT_OQ), _mm256_min_pd(v, top));
        return _mm256_cvttpd_epi32(_mm256_add_pd(clamped, half));
    };
    int x = 0;
    for (; x + 4 <= pixels; x += 4) {
        const float* p = in + std::size_t(x) * 4;
        const __m128 p0 = _mm_loadu_ps(p), p1 = _mm_loadu_ps(p + 4);
        const __m128 p2 = _mm_loadu_ps(p + 8), p3 = _mm_loadu_ps(p + 12);
        const __m256d alphas =
            _mm256_cvtps_pd(_mm_movelh_ps(_mm_unpacklo_ps(p0, p1), _mm_unpacklo_ps(p2, p3)));
        // 255 / alpha, or 0 where the alpha is 1e-3 or less.
        const __m256d scales = _mm256_and_pd(_mm256_cmp_pd(alphas, least_alpha, _CMP_GT_OQ),
                                             _mm256_div_pd(top, alphas));
        const __m128i b0 = bytes(p0, _mm256_permute4x64_pd(scales, 0x00));
        const __m128i b1 = bytes(p1, _mm256_permute4x64_pd(scales, 0x55));
        const __m128i b2 = bytes(p2, _mm256_permute4x64_pd(scales, 0xAA));
        const __m128i b3 = bytes(p3, _mm256_permute4x64_pd(scales, 0xFF));
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(b0, b1), _mm_packs_epi32(b2, b3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(job.dst + at + std::size_t(x) * 4),
                         _mm_shuffle_epi8(packed, order));
    }
    return x;
}
#endif

} // namespace

void load_premultiplied(const Job& job, std::size_t at, int pixels, float* out) {
    int x = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (have_avx2()) x = load_premultiplied_avx2(job, at, pixels, out);
#endif
    for (; x < pixels; ++x) {
        uint8_t in[4];
        job.src_argb(0, at + std::size_t(x) * 4, in);
        float* to = out + std::size_t(x) * 4;
        const float scale = in[kA] / 255.0f;
        to[kA] = in[kA];
        for (int ch = kR; ch <= kB; ++ch)
            to[ch] = in[ch] * scale;
    }
}

void store_premultiplied(const float* in, int pixels, const Job& job, std::size_t at) {
    int x = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (have_avx2()) x = store_premultiplied_avx2(in, pixels, job, at);
#endif
    for (; x < pixels; ++x) {
        uint8_t pixel[4];
        store_pixel(in + std::size_t(x) * 4, pixel, true);
        job.put_argb(at + std::size_t(x) * 4, pixel);
    }
}

void sample_float(const FloatImage& image, double x, double y, double out[4]) {
    x = std::clamp(x, 0.0, double(image.width - 1));
    y = std::clamp(y, 0.0, double(image.height - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
    const double fx = x - x0, fy = y - y0;
    const float* p00 = image.at(x0, y0);
    const float* p10 = image.at(x1, y0);
    const float* p01 = image.at(x0, y1);
    const float* p11 = image.at(x1, y1);
    for (int ch = 0; ch < 4; ++ch) {
        const double top = p00[ch] + (p10[ch] - p00[ch]) * fx;
        const double bottom = p01[ch] + (p11[ch] - p01[ch]) * fx;
        out[ch] = top + (bottom - top) * fy;
    }
}

} // namespace zub
