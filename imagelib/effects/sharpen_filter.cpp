#include "effects/sharpen_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/model/cpu_vector_features.h"
#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"
#include "effects/window_weights.h"

namespace {

int check_images(const dDirectImage* dst, const dDirectImage* src) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    return dOk;
}

// Runs finish_row(y, out) on every row after the window's sums of the row were written into
// out, with the progress of the operation (a step per row) on the row-band loop; each thread
// keeps its own window rows.
template <class FinishRow>
int weigh_rows(const dDirectImage* dst, const dDirectImage* src, const dWindowKernel& kernel,
               int progress_id, int total, FinishRow finish_row) {
    dProgress progress(progress_id, total, src->monitor_arg());
    progress.begin();
    auto band = [&](dWindowRows& window, int y0, int y1) {
        if (!window.started()) window.start(src, kernel);
        for (int y = y0; y < y1; ++y) {
            window.weigh(y, dst->pixels(y));
            finish_row(y, dst->pixels(y));
        }
    };
    if (!dParallelRowsWithScratch<dWindowRows>(src->height(), band,
                                               progress.active() ? &progress : nullptr))
        return src->set_error(dErrCancelled);
    progress.finish();
    return dOk;
}

// The unsharp mask's choice for pixels [x, W) of a row: the source pixel where red, green and
// blue of the sharpened one (0x00RRGGBB in out) all differ from it by less than threshold,
// else the sharpened one with the source's alpha.
void keep_or_sharpen(const uint32_t* in, uint32_t* out, int x, int W, int threshold) {
    for (; x < W; ++x) {
        const uint32_t sharp = out[x];
        auto differs = [&](int shift) {
            return std::abs(int((sharp >> shift) & 0xFF) - int((in[x] >> shift) & 0xFF)) >=
                   threshold;
        };
        const bool keep = !differs(16) && !differs(8) && !differs(0);
        out[x] = keep ? in[x] : (in[x] & 0xFF000000u) | sharp;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// keep_or_sharpen eight pixels at a time; returns where the rest begins.
__attribute__((target("avx2"))) int keep_or_sharpen_avx2(const uint32_t* in, uint32_t* out, int W,
                                                         int threshold) {
    if (threshold > 255) { // no difference reaches it
        std::memcpy(out, in, sizeof(uint32_t) * size_t(W));
        return W;
    }
    const __m256i t = _mm256_set1_epi8(char(std::max(threshold, 0)));
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u)), colour = _mm256_set1_epi32(0xFFFFFF);
    int x = 0;
    for (; x + 8 <= W; x += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        auto* p = reinterpret_cast<__m256i*>(out + x);
        const __m256i s = _mm256_loadu_si256(p);
        const __m256i d = _mm256_sub_epi8(_mm256_max_epu8(a, s), _mm256_min_epu8(a, s));
        const __m256i reaches = _mm256_cmpeq_epi8(_mm256_max_epu8(d, t), d);
        const __m256i keep =
            _mm256_cmpeq_epi32(_mm256_and_si256(reaches, colour), _mm256_setzero_si256());
        const __m256i sharp = _mm256_or_si256(_mm256_and_si256(a, alpha), s);
        _mm256_storeu_si256(p, _mm256_blendv_epi8(sharp, a, keep));
    }
    return x;
}
#endif

} // namespace

int dSharpenImage(dDirectImage* dst, const dDirectImage* src, float amount) {
    if (int rc = check_images(dst, src)) return rc;
    if (!(amount > 0)) return src->set_error(dErrInvalidArg);
    static const float laplace[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};
    const float scale = 0.9f;
    // Every entry but the centre is 0 - amount x 1 x scale.
    const dWindowKernel kernel{3, 1.0f - amount * laplace[4] * scale,
                               0.0f - amount * laplace[0] * scale, 0.0f, 0.5f};
    return weigh_rows(dst, src, kernel, dSharpenProgressId, src->height() + 1,
                      [&](int y, uint32_t* out) {
                          const uint32_t* in = src->pixels(y);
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
    const long long n = 2 * static_cast<long long>(radius) + 1;
    // A window whose kernel could not be addressed is memory that cannot be had.
    if (n * n > (1LL << 28)) return src->set_error(dErrNoMemory);
    const dWindowKernel kernel{int(n), amount / (amount - 1),
                               -1 / ((amount - 1) * float(n * n - 1)), 0.5f, 0.0f};
    // The total is the row count itself, not rows + 1.
    return weigh_rows(
        dst, src, kernel, dUnsharpMaskProgressId, src->height(), [&](int y, uint32_t* out) {
            int x = 0;
#if defined(__x86_64__) || defined(__i386__)
            if (dHaveAvx2()) x = keep_or_sharpen_avx2(src->pixels(y), out, src->width(), threshold);
#endif
            keep_or_sharpen(src->pixels(y), out, x, src->width(), threshold);
        });
}

dDirectImage* dUnsharpMaskImage(const dDirectImage* src, float amount, int radius, int threshold) {
    return dCreateByInPlace<dDirectImage>(src, dErrNoImage, [&](dDirectImage* dst) {
        return dUnsharpMaskImage(dst, src, amount, radius, threshold);
    });
}
