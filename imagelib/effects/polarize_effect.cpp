#include "effects/polarize_effect.h"

#include <algorithm>
#include <cmath>

#include "core/model/operation_frame.h"
#include "core/parallel/row_bands.h"

namespace {

constexpr double kDegrees = 180.0 / M_PI;

struct Centre {
    int cx, cy;
    float inv_cx2, inv_cy2;
};

// The source place of destination (x, y) when the rows are wrapped into rings: the angle,
// counter-clockwise from straight up, picks the column and the normalised elliptical radius
// the row.
void to_polar(const Centre& c, int x, int y, int W, int H, float& sx, float& sy) {
    const float dx = float(x - c.cx), dy = float(c.cy - y);
    const float radius = std::sqrt(dx * dx * c.inv_cx2 + dy * dy * c.inv_cy2);
    const float d = std::sqrt(dx * dx + dy * dy);
    float angle = float(std::acos(c.cy * dy / (d * c.cy + 1e-8)) * kDegrees);
    if (dx > 0) angle = 360 - angle;
    sx = angle * float(W) / 360;
    sy = radius * float(H);
}

// The inverse: column x is the angle and row y the radius of a point on the ellipse.
void to_rectangular(const Centre& c, int x, int y, int W, int H, float& sx, float& sy) {
    const float theta = 360.0f * float(x) / float(W);
    const float r = float(y) / float(H);
    const float cosine = float(std::cos(theta / kDegrees));
    const float k = float((1 - cosine * cosine) / (cosine * cosine + 1e-8));
    float v = std::sqrt(r * r / (k * c.inv_cx2 + c.inv_cy2));
    if (cosine < 0) v = -v;
    float u = std::sqrt(v * v * k);
    if (theta < 180) u = -u;
    sx = float(c.cx) + u;
    sy = float(c.cy) - v;
}

int nearest(float v, int size) {
    const float p = std::trunc(v + 0.5f);
    if (!(p >= 0)) return 0; // also a place that is not a number
    return p >= float(size - 1) ? size - 1 : int(p);
}

} // namespace

int dPolarizeImage(dDirectImage* dst, const dDirectImage* src, int mode) {
    if (int rc = dBeginInPlace(dst, src, dErrNoSource)) return rc;
    const int W = src->width(), H = src->height();
    if (dst->width() != W || dst->height() != H) return src->set_error(dErrBadSize);
    Centre c{(W - 1) / 2, (H - 1) / 2, 0, 0};
    if (c.cx < 1 || c.cy < 1) return src->set_error(dErrBadSize);
    c.inv_cx2 = 1.0f / (float(c.cx) * float(c.cx));
    c.inv_cy2 = 1.0f / (float(c.cy) * float(c.cy));
    return dParallelForEachRow(src, src->monitor_arg(), dPolarizeProgressId, H + 1, 0, H,
                               [&](int y) {
                                   uint32_t* out = dst->pixels(y);
                                   for (int x = 0; x < W; ++x) {
                                       float sx, sy;
                                       if (mode == dPolarizeToPolar)
                                           to_polar(c, x, y, W, H, sx, sy);
                                       else
                                           to_rectangular(c, x, y, W, H, sx, sy);
                                       out[x] = src->pixels(nearest(sy, H))[nearest(sx, W)];
                                   }
                               });
}

dDirectImage* dPolarizeImage(const dDirectImage* src, int mode) {
    return dCreateByInPlace<dDirectImage>(
        src, dErrBadSize, [&](dDirectImage* dst) { return dPolarizeImage(dst, src, mode); });
}
