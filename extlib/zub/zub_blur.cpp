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

/// Averages the four-float pixels of one row over a window of 2 x radius + 1 with the
/// ends repeated. line receives the row padded by radius + 1 repeated pixels each side.
void box_row(float* row, int n, int radius, std::vector<double>& line) {
    const int pad = radius + 1;
    line.resize((std::size_t(n) + 2 * std::size_t(pad)) * 4);
    for (int k = -pad; k < n + pad; ++k)
        for (int ch = 0; ch < 4; ++ch)
            line[std::size_t(k + pad) * 4 + ch] =
                row[std::size_t(std::clamp(k, 0, n - 1)) * 4 + ch];
    const double* p = line.data() + std::size_t(pad) * 4; // p[k * 4 + ch] is pixel k
    const double scale = 1.0 / (2.0 * radius + 1.0);
    double sum[4] = {};
    for (int k = -radius; k <= radius; ++k)
        for (int ch = 0; ch < 4; ++ch)
            sum[ch] += p[k * 4 + ch];
    for (int k = 0; k < n; ++k)
        for (int ch = 0; ch < 4; ++ch) {
            row[std::size_t(k) * 4 + ch] = float(sum[ch] * scale);
            sum[ch] += p[(k + radius + 1) * 4 + ch] - p[(k - radius) * 4 + ch];
        }
}

/// One box pass: every row across, then down the columns a row at a time with running
/// column sums (rows stay contiguous in memory). out is scratch of the image's size.
/// False when the caller stopped it.
bool box_pass(FloatImage& image, FloatImage& out, int rx, int ry, Progress& progress,
              std::vector<double>& line) {
    for (int y = 0; y < image.height; ++y) {
        if (rx > 0) box_row(image.at(0, y), image.width, rx, line);
        if (!progress.step()) return false;
    }
    const std::size_t floats = std::size_t(image.width) * 4;
    auto row = [&](int y) { return image.at(0, std::clamp(y, 0, image.height - 1)); };
    line.assign(floats, 0.0);
    for (int y = -ry; y <= ry; ++y)
        for (std::size_t k = 0; k < floats; ++k)
            line[k] += row(y)[k];
    const double scale = 1.0 / (2.0 * ry + 1.0);
    for (int y = 0; y < image.height; ++y) {
        float* dst = out.at(0, y);
        const float *enter = row(y + ry + 1), *leave = row(y - ry);
        for (std::size_t k = 0; k < floats; ++k) {
            dst[k] = float(line[k] * scale);
            line[k] += enter[k] - leave[k];
        }
        if (!progress.step()) return false;
    }
    std::swap(image.data, out.data);
    return true;
}

/// A length given in image widths, in pixels, limited to what the image can show.
int width_fraction_to_pixels(double fraction, const Job& job) {
    const double limit = std::max(job.width, job.height);
    return int(std::lround(std::min(fraction * job.width, limit)));
}

/// A separable Gaussian of deviation sigma over the colour floats, edges repeated.
void gaussian(FloatImage& image, double sigma) {
    const int w = image.width, h = image.height;
    const int half = std::min(int(std::ceil(3.0 * sigma)), std::max(w, h));
    std::vector<float> weights(std::size_t(half) + 1);
    double total = 0;
    for (int k = 0; k <= half; ++k) {
        weights[k] = float(std::exp(-k * k / (2.0 * sigma * sigma)));
        total += k == 0 ? weights[k] : 2.0 * weights[k];
    }
    for (float& wk : weights)
        wk = float(wk / total);
    FloatImage across = image;
    for (int y = 0; y < h; ++y) {
        const float* in = image.at(0, y);
        float* out = across.at(0, y);
        for (int x = 0; x < w; ++x)
            for (int ch = kR; ch <= kB; ++ch) {
                float sum = 0;
                for (int j = -half; j <= half; ++j)
                    sum += weights[std::abs(j)] * in[std::clamp(x + j, 0, w - 1) * 4 + ch];
                out[x * 4 + ch] = sum;
            }
    }
    // Down the columns a row at a time, so that every read runs along a row.
    const std::size_t floats = std::size_t(w) * 4;
    for (int y = 0; y < h; ++y) {
        float* out = image.at(0, y);
        for (std::size_t k = 0; k < floats; ++k)
            if (k % 4 != kA) out[k] = 0;
        for (int j = -half; j <= half; ++j) {
            const float* in = across.at(0, std::clamp(y + j, 0, h - 1));
            const float wj = weights[std::abs(j)];
            for (std::size_t k = 0; k < floats; ++k)
                if (k % 4 != kA) out[k] += wj * in[k];
        }
    }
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
    FloatImage scratch = image;
    if (!job.progress->begin(2LL * passes * job.height)) return ZUB_ERROR_CANCELLED;
    std::vector<double> line;
    for (int pass = 0; pass < passes; ++pass)
        if (!box_pass(image, scratch, rx, ry, *job.progress, line)) return ZUB_ERROR_CANCELLED;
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
        // Each row of out is read from image alone: the rows run over row bands.
        const auto row = [&](int y) {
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
        };
        const auto band = [](void* context, int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                (*static_cast<decltype(row)*>(context))(y);
        };
        if (!run_row_bands(job.height, band, const_cast<void*>(static_cast<const void*>(&row)),
                           *job.progress, (long long)job.width * samples))
            return ZUB_ERROR_CANCELLED;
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
