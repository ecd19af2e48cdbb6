/*
 * Marks the pixels where the grey Laplacian changes sign, testing each pixel against its four
 * pairs of opposite neighbours. Rows are computed independently, reading src and writing dst.
 */
#include "edges/zero_crossing_image.h"

#include "core/model/operation_frame.h"
#include "edges/derivative_kernels.h"
#include "edges/neighbours.h"

namespace {

bool on_zero_crossing(const dDirectImage* image, const dPoint& p) {
    const dRectangle whole(0, 0, image->width(), image->height());
    auto laplacian = [&](const dPoint& q) {
        // Stays 0 outside the image, so the border itself never counts as a sign change.
        long l = 0;
        if (whole.contain(q)) dLaplacian8GreySafe(l, image, q);
        return l;
    };
    const long l = laplacian(p);
    // Only the non-positive side is marked, so between neighbours of 5 and -3 just the -3 pixel
    // turns white.
    if (l > 0) return false;
    for (int k = 0; k < 4; ++k) {
        const long ln = laplacian(dNeighbour(p, k)), lm = laplacian(dNeighbour(p, k + 4));
        // A pixel at exactly 0 needs opposite signs on its two sides: -2 and 4 qualify, 0 and 4 do
        // not.
        if (l < 0 ? (ln > 0 || lm > 0) : ln * lm < 0) return true;
    }
    return false;
}

} // namespace

int dLaplacianZeroCrossingImage(dDirectImage* dst, const dDirectImage* src) {
    if (int rc = dBeginInPlace(dst, src, dErrNoImage)) return rc;
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(dErrNoImage);
    const int32_t w = src->width(), h = src->height();
    return dForEachRow(src, src->monitor_arg(), dZeroCrossingProgressId, h + 1, 0, h, [&](int y) {
        const uint32_t* in = src->pixels(y);
        uint32_t* out = dst->pixels(y);
        for (int32_t x = 0; x < w; ++x)
            out[x] =
                (in[x] & 0xFF000000u) | (on_zero_crossing(src, dPoint(x, y)) ? 0x00FFFFFFu : 0u);
    });
}

dDirectImage* dLaplacianZeroCrossingImage(const dDirectImage* src) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrNoImage, [&](dDirectImage* dst) { return dLaplacianZeroCrossingImage(dst, src); });
}
