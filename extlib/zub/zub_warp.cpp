/*
 * Turns a real-valued source position into a weighted sum of source pixels, and supplies the
 * centre, scale and falloff for mappings. sample blends up to four neighbours through add_pixel,
 * which has fold bring each index inside the image or reject it. No state is kept between calls.
 */
#include "zub/zub_warp.h"

#include <algorithm>
#include <cmath>

namespace zub {
namespace {

constexpr double kFarthest = 1e9;

/// A whole-pixel index inside 0..n-1 for the edge mode, or -1 for none.
long long fold(long long i, long long n, int edge) {
    if (i >= 0 && i < n) return i;
    switch (edge) {
    case 1:
        // A C++ remainder keeps the dividend's sign, hence the added n: with n = 4, -1 stays -1,
        // then becomes 3.
        return ((i % n) + n) % n;
    case 2: {
        // Mirrors with period 2n, repeating the border pixel: with n = 4, index 4 gives 3 and -1
        // gives 0.
        long long m = ((i % (2 * n)) + 2 * n) % (2 * n);
        return m < n ? m : 2 * n - 1 - m;
    }
    case 3:
        return -1;
    default:
        return std::clamp(i, 0LL, n - 1);
    }
}

/// Adds weight times the pixel (ix, iy) under the edge mode into out.
void add_pixel(const Job& job, int edge, long long ix, long long iy, double weight, double out[4]) {
    const long long x = fold(ix, job.width, edge), y = fold(iy, job.height, edge);
    // The skipped weight is not redistributed, so blends across the border fade towards
    // transparent black.
    if (x < 0 || y < 0) return;
    uint8_t p[4];
    job.src_argb(0, job.offset(int(x), int(y)), p);
    for (int ch = 0; ch < 4; ++ch)
        out[ch] += weight * p[ch];
}

} // namespace

bool valid_tail(double feather, int edge, int interp) {
    return in_range(feather, 0.0, 1.0) && in_range(edge, 0, 3) && in_range(interp, 0, 1);
}

bool valid_centre(double cx, double cy) {
    return in_range(std::fabs(cx), 0.0, 1e3) && in_range(std::fabs(cy), 0.0, 1e3);
}

Frame make_frame(const Job& job, double cx, double cy) {
    Frame f;
    f.x = (cx + 1.0) * job.width * 0.5;
    // cy points up while rows run down, so cy = 1 lands on the top edge.
    f.y = (1.0 - cy) * job.height * 0.5;
    f.unit = job.width * 0.5;
    double corner = 0;
    for (double x : {0.0, double(job.width)})
        for (double y : {0.0, double(job.height)})
            corner = std::max(corner, std::hypot(x - f.x, y - f.y));
    f.corner = std::max(corner, 1e-9);
    return f;
}

double fade(double t, double feather) {
    // The negated test also sends NaN to 0. With feather = 1, every t below 1 returns on the next
    // test, so the division never meets zero.
    if (!(t < 1.0)) return 0.0;
    if (t <= feather) return 1.0;
    const double u = (t - feather) / (1.0 - feather);
    return 1.0 - u * u * (3.0 - 2.0 * u);
}

void sample(const Job& job, SampleMode mode, double x, double y, double out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // Far positions are pulled in before the conversion to whole pixels; every edge mode
    // treats them alike from there.
    x = std::clamp(x - 0.5, -kFarthest, kFarthest);
    y = std::clamp(y - 0.5, -kFarthest, kFarthest);
    if (mode.interp == 1) {
        add_pixel(job, mode.edge, std::llround(x), std::llround(y), 1.0, out);
        return;
    }
    // floor rather than truncation keeps the fractions in 0..1 left of the image: -0.25 gives
    // pixel -1 and fraction 0.75.
    const double fx = std::floor(x), fy = std::floor(y);
    const long long x0 = (long long)fx, y0 = (long long)fy;
    const double ax = x - fx, ay = y - fy;
    add_pixel(job, mode.edge, x0, y0, (1 - ax) * (1 - ay), out);
    add_pixel(job, mode.edge, x0 + 1, y0, ax * (1 - ay), out);
    add_pixel(job, mode.edge, x0, y0 + 1, (1 - ax) * ay, out);
    add_pixel(job, mode.edge, x0 + 1, y0 + 1, ax * ay, out);
}

} // namespace zub
