#include "compose/warp_cubic.h"

#include <algorithm>

#include "compose/warp_kernels.h"

namespace warp_cubic {
namespace {

// A float that is a whole pixel index inside 0..size - 1 (NaN and infinities are not).
bool inside(float v, int size) {
    return v >= 0 && v < float(size);
}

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
    columns_.resize(u.size());
    for (size_t k = 0; k < u.size(); ++k) {
        Column& c = columns_[k];
        c.inside = inside(u[k], w);
        if (!c.inside) continue;
        const int i = int(u[k]);
        warp_kernels::cubic_weights(u[k] - float(i), B_, C_, c.wx);
        for (int t = 0; t < 4; ++t)
            c.cols[t] = std::clamp(i - 1 + t, 0, w - 1);
    }
}

void CubicRows::row(uint32_t* out, float v, long count, uint32_t background) const {
    const int h = src_->height();
    if (!inside(v, h)) return (void)std::fill_n(out, count, background);
    const int j = int(v);
    float wy[4];
    warp_kernels::cubic_weights(v - float(j), B_, C_, wy);
    const uint32_t* rows[4];
    for (int t = 0; t < 4; ++t)
        rows[t] = src_->pixels(std::clamp(j - 1 + t, 0, h - 1));
    for (long k = 0; k < count; ++k) {
        const Column& c = columns_[size_t(k)];
        out[k] = c.inside ? warp_kernels::cubic_pixel(rows, c.cols, c.wx, wy, false) : background;
    }
}

} // namespace warp_cubic
