#include "zub/zub_planes.h"

#include <algorithm>
#include <cmath>

namespace zub {

FloatImage load_float(const Job& job, bool premultiply) {
    FloatImage image;
    image.width = job.width;
    image.height = job.height;
    image.data.resize(job.pixel_count() * 4);
    for_row_bands(
        job.height,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < job.width; ++x) {
                    const uint8_t* in = job.src_pixel(0, x, y);
                    float* out = image.at(x, y);
                    const float scale = premultiply ? in[kA] / 255.0f : 1.0f;
                    out[kA] = in[kA];
                    for (int ch = kR; ch <= kB; ++ch)
                        out[ch] = in[ch] * scale;
                }
        },
        nullptr, job.width);
    return image;
}

void store_float(const FloatImage& image, const Job& job, bool premultiplied) {
    for_row_bands(
        job.height,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < job.width; ++x) {
                    const float* in = image.at(x, y);
                    uint8_t* out = job.dst_pixel(x, y);
                    out[kA] = to_byte(in[kA]);
                    double scale = 1.0;
                    if (premultiplied) scale = in[kA] > 1e-3f ? 255.0 / in[kA] : 0.0;
                    for (int ch = kR; ch <= kB; ++ch)
                        out[ch] = to_byte(in[ch] * scale);
                }
        },
        nullptr, job.width);
}

void sample_float(const FloatImage& image, double x, double y, double out[4]) {
    x = std::clamp(x, 0.0, double(image.width - 1));
    y = std::clamp(y, 0.0, double(image.height - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
    const double fx = x - x0, fy = y - y0;
    const float* p00 = image.at(x0, y0);
    const float* p10 = image.at(x1, y0);
    const float* p01 = image.at(x0, y1);
    const float* p11 = image.at(x1, y1);
    for (int ch = 0; ch < 4; ++ch) {
        const double top = p00[ch] + (p10[ch] - p00[ch]) * fx;
        const double bottom = p01[ch] + (p11[ch] - p01[ch]) * fx;
        out[ch] = top + (bottom - top) * fy;
    }
}

} // namespace zub
