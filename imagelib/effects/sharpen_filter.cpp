#include "effects/sharpen_filter.h"

#include <algorithm>
#include <cstdlib>

#include "core/operation_frame.h"
#include "effects/heap_block.h"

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

} // namespace

int dSharpenImage(dDirectImage* dst, const dDirectImage* src, float amount) {
    if (int rc = check_images(dst, src)) return rc;
    if (!(amount > 0)) return src->set_error(dErrInvalidArg);
    static const float laplace[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};
    const float scale = 0.9f;
    float kernel[9];
    for (int i = 0; i < 9; ++i)
        kernel[i] = (i == 4 ? 1.0f : 0.0f) - amount * laplace[i] * scale;
    return dForEachRow(src, src->monitor_arg(), dSharpenProgressId, src->height() + 1, 0,
                       src->height(), [&](int y) {
                           const uint32_t* in = src->pixels(y);
                           uint32_t* out = dst->pixels(y);
                           for (int x = 0; x < src->width(); ++x)
                               out[x] = (in[x] & 0xFF000000u) |
                                        weigh_window(src, x, y, kernel, 3, 0.0f, 0.5f);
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
    return dForEachRow(src, src->monitor_arg(), dUnsharpMaskProgressId, src->height(), 0,
                       src->height(), [&](int y) {
                           const uint32_t* in = src->pixels(y);
                           uint32_t* out = dst->pixels(y);
                           for (int x = 0; x < src->width(); ++x) {
                               const uint32_t sharp =
                                   weigh_window(src, x, y, kernel, int(n), 0.5f, 0.0f);
                               auto differs = [&](int shift) {
                                   return std::abs(int((sharp >> shift) & 0xFF) -
                                                   int((in[x] >> shift) & 0xFF)) >= threshold;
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
