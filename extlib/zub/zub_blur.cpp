// Blurs: box passes, motion along a line, and the unsharp-mask sharpen that subtracts a
// Gaussian blur.

#include <algorithm>
#include <cmath>

#include "zub/zub_command.h"
#include "zub/zub_effects.h"
#include "zub/zub_planes.h"

namespace zub {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxRepeat = 16;
constexpr int kMaxMotionSamples = 257;

/// Averages n pixels of four floats, spaced stride floats apart, over a window of
/// 2 x radius + 1 with the ends repeated. line holds n x 4 floats of scratch.
void box_line(float* data, int n, std::size_t stride, int radius, std::vector<double>& line) {
    line.resize(std::size_t(n) * 4);
    for (int k = 0; k < n; ++k)
        for (int ch = 0; ch < 4; ++ch)
            line[std::size_t(k) * 4 + ch] = data[k * stride + ch];
    auto at = [&](int k, int ch) { return line[std::size_t(std::clamp(k, 0, n - 1)) * 4 + ch]; };
    const double count = 2.0 * radius + 1.0;
    double sum[4] = {};
    for (int k = -radius; k <= radius; ++k)
        for (int ch = 0; ch < 4; ++ch)
            sum[ch] += at(k, ch);
    for (int k = 0; k < n; ++k) {
        for (int ch = 0; ch < 4; ++ch) {
            data[k * stride + ch] = float(sum[ch] / count);
            sum[ch] += at(k + radius + 1, ch) - at(k - radius, ch);
        }
    }
}

/// One box pass over rows then columns; false when the caller stopped it.
bool box_pass(FloatImage& image, int rx, int ry, Progress& progress, std::vector<double>& line) {
    for (int y = 0; y < image.height; ++y) {
        if (rx > 0) box_line(image.at(0, y), image.width, 4, rx, line);
        if (!progress.step()) return false;
    }
    for (int x = 0; x < image.width; ++x) {
        if (ry > 0) box_line(image.at(x, 0), image.height, std::size_t(image.width) * 4, ry, line);
        if (!progress.step()) return false;
    }
    return true;
}

/// A length given in image widths, in pixels, limited to what the image can show.
int width_fraction_to_pixels(double fraction, const Job& job) {
    const double limit = std::max(job.width, job.height);
    return int(std::lround(std::min(fraction * job.width, limit)));
}

/// A separable Gaussian of deviation sigma over the colour floats, edges repeated.
void gaussian(FloatImage& image, double sigma) {
    const int half = std::min(int(std::ceil(3.0 * sigma)), std::max(image.width, image.height));
    std::vector<double> weights(std::size_t(half) + 1);
    double total = 0;
    for (int k = 0; k <= half; ++k) {
        weights[k] = std::exp(-k * k / (2.0 * sigma * sigma));
        total += k == 0 ? weights[k] : 2.0 * weights[k];
    }
    for (double& w : weights)
        w /= total;
    std::vector<float> line;
    auto run = [&](float* data, int n, std::size_t stride) {
        line.assign(std::size_t(n) * 4, 0.0f);
        for (int k = 0; k < n; ++k)
            for (int ch = kR; ch <= kB; ++ch) {
                double sum = 0;
                for (int j = -half; j <= half; ++j)
                    sum += weights[std::abs(j)] * data[std::clamp(k + j, 0, n - 1) * stride + ch];
                line[std::size_t(k) * 4 + ch] = float(sum);
            }
        for (int k = 0; k < n; ++k)
            for (int ch = kR; ch <= kB; ++ch)
                data[k * stride + ch] = line[std::size_t(k) * 4 + ch];
    };
    for (int y = 0; y < image.height; ++y)
        run(image.at(0, y), image.width, 4);
    for (int x = 0; x < image.width; ++x)
        run(image.at(x, 0), image.height, std::size_t(image.width) * 4);
}

} // namespace

// Horizontal radius, vertical radius (both in image widths), kind (0 box, 1 triangle,
// 2 near-Gaussian: one, two or three box passes), repeat count: blurs every channel, the
// colours premultiplied by alpha.
int blur_filter(const Command& c, const Job& job) {
    if (!in_range(c.f[0], 0.0, 100.0) || !in_range(c.f[1], 0.0, 100.0) || !in_range(c.i[0], 0, 2) ||
        !in_range(c.i[1], 1, kMaxRepeat))
        return ZUB_ERROR_COMMAND;
    const int rx = width_fraction_to_pixels(c.f[0], job);
    const int ry = width_fraction_to_pixels(c.f[1], job);
    const int passes = (c.i[0] + 1) * c.i[1];
    FloatImage image = load_float(job, true);
    if (!job.progress->begin(passes * (static_cast<long long>(job.width) + job.height)))
        return ZUB_ERROR_CANCELLED;
    std::vector<double> line;
    for (int pass = 0; pass < passes; ++pass)
        if (!box_pass(image, rx, ry, *job.progress, line)) return ZUB_ERROR_CANCELLED;
    store_float(image, job, true);
    return ZUB_OK;
}

// Length (in image widths), angle (degrees counter-clockwise from the right), kind (0 the
// line centred on the pixel, 1 the line trailing behind it), repeat count: averages
// evenly spaced samples along the line, at most 257 of them.
int blur_motion(const Command& c, const Job& job) {
    if (!in_range(c.f[0], 0.0, 100.0) || !in_range(std::fabs(c.f[1]), 0.0, 1e6) ||
        !in_range(c.i[0], 0, 1) || !in_range(c.i[1], 1, kMaxRepeat))
        return ZUB_ERROR_COMMAND;
    const double length = std::min(c.f[0] * job.width, std::hypot(job.width, job.height));
    const double angle = c.f[1] * kPi / 180.0;
    const double ux = std::cos(angle), uy = -std::sin(angle);
    const int samples = std::clamp(int(std::ceil(length)) + 1, 1, kMaxMotionSamples);
    const double start = c.i[0] == 0 ? -length * 0.5 : -length;
    const double spacing = samples > 1 ? length / (samples - 1) : 0.0;
    FloatImage image = load_float(job, true);
    FloatImage out = image;
    if (!job.progress->begin(static_cast<long long>(c.i[1]) * job.height))
        return ZUB_ERROR_CANCELLED;
    for (int repeat = 0; repeat < c.i[1]; ++repeat) {
        for (int y = 0; y < job.height; ++y) {
            for (int x = 0; x < job.width; ++x) {
                double sum[4] = {}, px[4];
                for (int k = 0; k < samples; ++k) {
                    const double t = start + k * spacing;
                    sample_float(image, x + ux * t, y + uy * t, px);
                    for (int ch = 0; ch < 4; ++ch)
                        sum[ch] += px[ch];
                }
                for (int ch = 0; ch < 4; ++ch)
                    out.at(x, y)[ch] = float(sum[ch] / samples);
            }
            if (!job.progress->step()) return ZUB_ERROR_CANCELLED;
        }
        std::swap(image, out);
    }
    store_float(image, job, true);
    return ZUB_OK;
}

// Amount, radius (Gaussian deviation in pixels), threshold (of 255), opacity: each colour
// byte moves away from its blurred value by amount times the difference, where the
// difference reaches the threshold; the result is mixed over the source by the opacity.
// Alpha is kept.
int sharpen(const Command& c, const Job& job) {
    const double amount = c.f[0], radius = c.f[1], threshold = c.f[2] * 255.0, opacity = c.f[3];
    if (!in_range(amount, 0.0, 100.0) || !in_range(radius, 0.0, 100.0) ||
        !in_range(c.f[2], 0.0, 1.0) || !in_range(opacity, 0.0, 1.0))
        return ZUB_ERROR_COMMAND;
    FloatImage blurred = load_float(job, false);
    if (radius >= 0.01) gaussian(blurred, radius);
    return each_row(job, [&](int y) {
        for (int x = 0; x < job.width; ++x) {
            const uint8_t* in = job.src_pixel(0, x, y);
            uint8_t* out = job.dst_pixel(x, y);
            out[kA] = in[kA];
            for (int ch = kR; ch <= kB; ++ch) {
                const double diff = in[ch] - blurred.at(x, y)[ch];
                const double sharp = std::fabs(diff) >= threshold ? in[ch] + amount * diff : in[ch];
                out[ch] = to_byte(in[ch] + (sharp - in[ch]) * opacity);
            }
        }
    });
}

} // namespace zub
