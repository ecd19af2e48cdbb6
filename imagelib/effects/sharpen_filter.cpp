#include "effects/sharpen_filter.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/model/heap_block.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

namespace {

int check_images(const dDirectImage* dst, const dDirectImage* src) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    return dOk;
}

uint32_t clamp_channel(float sum) {
    return uint32_t(std::clamp(sum, 0.0f, 255.0f));
}

// Red, green and blue of the n x n window around (x, y), weighted by the row-major kernel and
// summed in single precision from start, in the kernel's order, with finish added last;
// neighbours beyond the edges repeat the edge. Returns the clamped channels as 0x00RRGGBB.
uint32_t weigh_window(const dDirectImage* src, int x, int y, const float* kernel, int n,
                      float start, float finish) {
    const int reach = n / 2, W = src->width(), H = src->height();
    float r = start, g = start, b = start;
    for (int i = 0; i < n; ++i) {
        const uint32_t* row = src->pixels(std::clamp(y + i - reach, 0, H - 1));
        for (int j = 0; j < n; ++j) {
            const uint32_t p = row[std::clamp(x + j - reach, 0, W - 1)];
            const float k = *kernel++;
            r += k * float((p >> 16) & 0xFF);
            g += k * float((p >> 8) & 0xFF);
            b += k * float(p & 0xFF);
        }
    }
    return clamp_channel(r + finish) << 16 | clamp_channel(g + finish) << 8 |
           clamp_channel(b + finish);
}

#if defined(__SSE2__)
// The same sums for the four pixels x .. x + 3, whose windows lie inside the image: every
// lane adds the same products in the same order as weigh_window, so the results are equal.
void weigh_block(const dDirectImage* src, int x, int y, const float* kernel, int n, float start,
                 float finish, uint32_t* out) {
    const int reach = n / 2;
    const __m128i zero = _mm_setzero_si128();
    __m128 acc[4];
    for (auto& a : acc)
        a = _mm_set1_ps(start);
    for (int i = 0; i < n; ++i) {
        const uint32_t* row = src->pixels(y + i - reach) + (x - reach);
        for (int j = 0; j < n; ++j) {
            const __m128 k = _mm_set1_ps(*kernel++);
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
            const __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
            const __m128i words[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                                      _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
            for (int q = 0; q < 4; ++q)
                acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(k, _mm_cvtepi32_ps(words[q])));
        }
    }
    const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(255.0f), bias = _mm_set1_ps(finish);
    for (int q = 0; q < 4; ++q) {
        const __m128 v = _mm_min_ps(_mm_max_ps(_mm_add_ps(acc[q], bias), lo), hi);
        alignas(16) int32_t c[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(c), _mm_cvttps_epi32(v));
        out[q] = uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[0]);
    }
}
#endif

// weigh_window for every pixel of row y, written as 0x00RRGGBB into out.
void weigh_row(const dDirectImage* src, int y, const float* kernel, int n, float start,
               float finish, uint32_t* out) {
    const int reach = n / 2, W = src->width();
    int x = 0;
#if defined(__SSE2__)
    if (y - reach >= 0 && y + reach < src->height()) {
        // An image narrower than the reach has no block: its row must not be overrun.
        for (; x < std::min(reach, W); ++x)
            out[x] = weigh_window(src, x, y, kernel, n, start, finish);
        for (; x + 3 + reach < W; x += 4)
            weigh_block(src, x, y, kernel, n, start, finish, out + x);
    }
#endif
    for (; x < W; ++x)
        out[x] = weigh_window(src, x, y, kernel, n, start, finish);
}

} // namespace

int dSharpenImage(dDirectImage* dst, const dDirectImage* src, float amount) {
    if (int rc = check_images(dst, src)) return rc;
    if (!(amount > 0)) return src->set_error(dErrInvalidArg);
    static const float laplace[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};
    const float scale = 0.9f;
    float kernel[9];
    for (int i = 0; i < 9; ++i)
        kernel[i] = (i == 4 ? 1.0f : 0.0f) - amount * laplace[i] * scale;
    return dParallelForEachRow(src, src->monitor_arg(), dSharpenProgressId, src->height() + 1, 0,
                               src->height(), [&](int y) {
                                   const uint32_t* in = src->pixels(y);
                                   uint32_t* out = dst->pixels(y);
                                   weigh_row(src, y, kernel, 3, 0.0f, 0.5f, out);
                                   for (int x = 0; x < src->width(); ++x)
                                       out[x] |= in[x] & 0xFF000000u;
                               });
}

dDirectImage* dSharpenImage(const dDirectImage* src, float amount) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrNoImage, [&](dDirectImage* dst) { return dSharpenImage(dst, src, amount); });
}

int dUnsharpMaskImage(dDirectImage* dst, const dDirectImage* src, float amount, int radius,
                      int threshold) {
    if (int rc = check_images(dst, src)) return rc;
    if (!(amount > 1) || radius < 1) return src->set_error(dErrInvalidArg);
    // A window whose kernel cannot be addressed is memory that cannot be had.
    const long long n = 2 * static_cast<long long>(radius) + 1;
    dHeapBlock block;
    if (n * n > (1LL << 28) || !block.allocate(size_t(n * n) * sizeof(float)))
        return src->set_error(dErrNoMemory);
    auto* kernel = block.as<float>();
    const float other = -1 / ((amount - 1) * float(n * n - 1));
    std::fill(kernel, kernel + n * n, other);
    kernel[n * n / 2] = amount / (amount - 1);

    // The total is the row count itself, not rows + 1.
    return dParallelForEachRow(src, src->monitor_arg(), dUnsharpMaskProgressId, src->height(), 0,
                               src->height(), [&](int y) {
                                   const uint32_t* in = src->pixels(y);
                                   uint32_t* out = dst->pixels(y);
                                   weigh_row(src, y, kernel, int(n), 0.5f, 0.0f, out);
                                   for (int x = 0; x < src->width(); ++x) {
                                       const uint32_t sharp = out[x];
                                       auto differs = [&](int shift) {
                                           return std::abs(int((sharp >> shift) & 0xFF) -
                                                           int((in[x] >> shift) & 0xFF)) >=
                                                  threshold;
                                       };
                                       const bool keep = !differs(16) && !differs(8) && !differs(0);
                                       out[x] = keep ? in[x] : (in[x] & 0xFF000000u) | sharp;
                                   }
                               });
}

dDirectImage* dUnsharpMaskImage(const dDirectImage* src, float amount, int radius, int threshold) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dUnsharpMaskImage(dst, src, amount, radius, threshold);
    });
}
