// The two-source commands: per-byte combinations and the wipe between two images.

#include <algorithm>
#include <cmath>

#include "zub/zub_command.h"
#include "zub/zub_effects.h"
#include "zub/zub_job.h"

namespace zub {
namespace {

/// Writes op(a, b) for the colour bytes of every pixel; alpha comes from the first source.
template <class Op> int combine(const Job& job, Op op) {
    return each_row(job, [&](int y) {
        for (int x = 0; x < job.width; ++x) {
            const std::size_t at = job.offset(x, y);
            uint8_t a[4], b[4], out[4];
            job.src_argb(0, at, a);
            job.src_argb(1, at, b);
            out[kA] = a[kA];
            for (int ch = kR; ch <= kB; ++ch)
                out[ch] = uint8_t(op(int(a[ch]), int(b[ch])));
            job.put_argb(at, out);
        }
    });
}

constexpr double kPi = 3.14159265358979323846;

/// The wipe's shape: for a pixel centre, how far the wipe must have run (0 to 1) before the
/// pixel shows the second image, and how many pixels one unit of that measure spans.
struct WipeShape {
    int kind = 0;
    double cx = 0, cy = 0; // centre in pixels
    double dx = 1, dy = 0; // direction of a linear wipe
    double sx = 1, sy = 1; // stretch of the iris and box shapes
    int cell_w = 1, cell_h = 1;
    double low = 0, span = 1; // range of the measure over the image, in pixels

    double raw(double x, double y) const {
        switch (kind) {
        case 0:
            return x * dx + y * dy;
        case 1:
            return std::hypot((x - cx) / sx, (y - cy) / sy);
        case 2:
            return std::max(std::fabs(x - cx) / sx, std::fabs(y - cy) / sy);
        default: {
            const double ox = std::fmod(x, double(cell_w)) - cell_w * 0.5;
            const double oy = std::fmod(y, double(cell_h)) - cell_h * 0.5;
            return std::hypot(ox, oy);
        }
        }
    }
    double measure(double x, double y) const { return (raw(x, y) - low) / span; }
};

WipeShape make_wipe_shape(const Command& c, const Job& job) {
    WipeShape s;
    s.kind = c.i[0];
    s.cx = (c.f[2] + 1.0) * job.width * 0.5;
    s.cy = (1.0 - c.f[3]) * job.height * 0.5;
    const double angle = c.f[4] * kPi / 180.0;
    s.dx = std::cos(angle), s.dy = -std::sin(angle);
    s.sx = c.f[5], s.sy = c.f[6];
    s.cell_w = c.i[1], s.cell_h = c.i[2];
    if (s.kind == 3) {
        s.low = 0;
        s.span = std::hypot(s.cell_w * 0.5, s.cell_h * 0.5);
        return s;
    }
    const double xs[2] = {0.0, double(job.width)}, ys[2] = {0.0, double(job.height)};
    double lo = s.kind == 0 ? s.raw(0, 0) : 0.0, hi = lo;
    for (double x : xs)
        for (double y : ys)
            lo = std::min(lo, s.raw(x, y)), hi = std::max(hi, s.raw(x, y));
    s.low = lo;
    s.span = std::max(hi - lo, 1e-9);
    return s;
}

} // namespace

int combine_add(const Command&, const Job& job) {
    return combine(job, [](int a, int b) { return std::min(a + b, 255); });
}
int combine_and(const Command&, const Job& job) {
    return combine(job, [](int a, int b) { return a & b; });
}
int combine_max(const Command&, const Job& job) {
    return combine(job, [](int a, int b) { return std::max(a, b); });
}
int combine_min(const Command&, const Job& job) {
    return combine(job, [](int a, int b) { return std::min(a, b); });
}
int combine_mul(const Command&, const Job& job) {
    return combine(job, [](int a, int b) { return (a * b + 127) / 255; });
}
int combine_or(const Command&, const Job& job) {
    return combine(job, [](int a, int b) { return a | b; });
}
int combine_sub(const Command&, const Job& job) {
    return combine(job, [](int a, int b) { return std::max(a - b, 0); });
}
int combine_xor(const Command&, const Job& job) {
    return combine(job, [](int a, int b) { return a ^ b; });
}

// Wipe kind, position, softness, [ centre x, centre y ], angle, stretch x, stretch y,
// [ cell width, cell height ], border width, [ (argb) border colour ].
int wipe(const Command& c, const Job& job) {
    const double position = c.f[0], soft = c.f[1], border = c.f[7];
    const int* colour = &c.i[3];
    if (!in_range(c.i[0], 0, 3) || !in_range(position, 0.0, 1.0) || !in_range(soft, 0.0, 1.0) ||
        !in_range(c.f[5], 1e-3, 1e3) || !in_range(c.f[6], 1e-3, 1e3) ||
        !in_range(c.i[1], 1, 1 << 16) || !in_range(c.i[2], 1, 1 << 16) ||
        !in_range(border, 0.0, 1e6) || !in_range(std::fabs(c.f[4]), 0.0, 1e6) ||
        !in_range(std::fabs(c.f[2]), 0.0, 1e3) || !in_range(std::fabs(c.f[3]), 0.0, 1e3))
        return ZUB_ERROR_COMMAND;
    for (int k = 0; k < 4; ++k)
        if (!in_range(colour[k], 0, 255)) return ZUB_ERROR_COMMAND;
    const WipeShape shape = make_wipe_shape(c, job);
    // The front runs from 0 to 1 + soft so that position 0 and 1 show one image each.
    const double front = position * (1.0 + soft);
    const bool show_border = border > 0 && position > 0 && position < 1;
    const double border_alpha = colour[0] / 255.0;
    return each_row(job, [&](int y) {
        for (int x = 0; x < job.width; ++x) {
            const double v = shape.measure(x + 0.5, y + 0.5);
            double w;
            if (soft > 0)
                w = std::clamp((front - v) / soft, 0.0, 1.0);
            else
                w = position >= 1.0 || v < position ? 1.0 : 0.0;
            const std::size_t at = job.offset(x, y);
            uint8_t a[4], b[4], out[4];
            job.src_argb(0, at, a);
            job.src_argb(1, at, b);
            double px[4];
            for (int ch = 0; ch < 4; ++ch)
                px[ch] = a[ch] + (b[ch] - a[ch]) * w;
            const double edge = front - soft * 0.5;
            if (show_border && std::fabs(v - edge) * shape.span <= border * 0.5) {
                for (int ch = kR; ch <= kB; ++ch)
                    px[ch] += (colour[ch] - px[ch]) * border_alpha;
                px[kA] += (255.0 - px[kA]) * border_alpha;
            }
            for (int ch = 0; ch < 4; ++ch)
                out[ch] = to_byte(px[ch]);
            job.put_argb(at, out);
        }
    });
}

} // namespace zub
