// Neighbourhood filters over 3 x 3 windows and small kernels; samples beyond the image
// repeat its edge pixels. Every filter here keeps each pixel's alpha, and reads and
// writes the pixels in either byte order.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "zub/zub_command.h"
#include "zub/zub_effects.h"
#include "zub/zub_job.h"

namespace zub {
namespace {

/// A source pixel's bytes in A, R, G, B, whichever order the job's planes hold.
struct Argb {
    uint8_t v[4];
    uint8_t operator[](int ch) const { return v[ch]; }
};

Argb pixel(const Job& job, int x, int y) {
    Argb p;
    job.src_argb(0, job.offset(x, y), p.v);
    return p;
}

Argb clamped(const Job& job, int x, int y) {
    return pixel(job, std::clamp(x, 0, job.width - 1), std::clamp(y, 0, job.height - 1));
}

struct Offset {
    int dx, dy;
};

constexpr Offset kBox3x3[9] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                               {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
constexpr Offset kDiagonalX5[5] = {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};

/// Per colour channel, the median of the pixels at the window's offsets around (x, y).
template <int N>
void window_median(const Job& job, int x, int y, const Offset (&window)[N], int out[4]) {
    for (int ch = kR; ch <= kB; ++ch) {
        int values[N];
        for (int k = 0; k < N; ++k)
            values[k] = clamped(job, x + window[k].dx, y + window[k].dy)[ch];
        std::nth_element(values, values + N / 2, values + N);
        out[ch] = values[N / 2];
    }
}

template <int N> int median(const Job& job, const Offset (&window)[N]) {
    return each_row(job, [&](int y) {
        for (int x = 0; x < job.width; ++x) {
            int med[4];
            window_median(job, x, y, window, med);
            uint8_t out[4];
            out[kA] = pixel(job, x, y)[kA];
            for (int ch = kR; ch <= kB; ++ch)
                out[ch] = uint8_t(med[ch]);
            job.put_argb(job.offset(x, y), out);
        }
    });
}

/// Threshold (of 255), per-channel flag: a colour byte further than the threshold from
/// its window's median is replaced by the median; with the flag 0 one such byte replaces
/// all three.
template <int N> int outlier(const Command& c, const Job& job, const Offset (&window)[N]) {
    if (!in_range(c.f[0], 0.0, 1.0)) return ZUB_ERROR_COMMAND;
    const double threshold = c.f[0] * 255.0;
    const bool per_channel = c.i[0] != 0;
    return each_row(job, [&](int y) {
        for (int x = 0; x < job.width; ++x) {
            int med[4];
            window_median(job, x, y, window, med);
            const Argb in = pixel(job, x, y);
            uint8_t out[4];
            bool far[4] = {}, any = false;
            for (int ch = kR; ch <= kB; ++ch)
                any |= far[ch] = std::abs(in[ch] - med[ch]) > threshold;
            out[kA] = in[kA];
            for (int ch = kR; ch <= kB; ++ch)
                out[ch] = uint8_t((per_channel ? far[ch] : any) ? med[ch] : in[ch]);
            job.put_argb(job.offset(x, y), out);
        }
    });
}

using Kernel3 = int[3][3];
constexpr Kernel3 kSobelX = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
constexpr Kernel3 kSobelY = {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}};
constexpr Kernel3 kSobelDown = {{-2, -1, 0}, {-1, 0, 1}, {0, 1, 2}};
constexpr Kernel3 kSobelUp = {{0, 1, 2}, {-1, 0, 1}, {-2, -1, 0}};
constexpr Kernel3 kPrewittX = {{-1, 0, 1}, {-1, 0, 1}, {-1, 0, 1}};
constexpr Kernel3 kPrewittY = {{-1, -1, -1}, {0, 0, 0}, {1, 1, 1}};
constexpr Kernel3 kPrewittDown = {{-1, -1, 0}, {-1, 0, 1}, {0, 1, 1}};
constexpr Kernel3 kPrewittUp = {{0, 1, 1}, {-1, 0, 1}, {-1, -1, 0}};
constexpr Kernel3 kLaplacian = {{0, 1, 0}, {1, -4, 1}, {0, 1, 0}};

/// The response of a 3 x 3 kernel at (x, y) for one channel, or for luma when ch is kA.
int respond(const Job& job, int x, int y, const Kernel3& k, int ch) {
    int sum = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Argb p = clamped(job, x + i - 1, y + j - 1);
            sum += k[j][i] * (ch == kA ? luma(p.v) : p[ch]);
        }
    return sum;
}

/// The way the light travels, one step, for each direction it comes from as the effects'
/// dials number them: 0 from the left, each step 45 degrees counter-clockwise on screen
/// (1 from the bottom left, 2 from the bottom...), to 7 from the top left.
constexpr Offset kLightTravel[8] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1},
                                    {-1, 0}, {-1, 1}, {0, 1},  {1, 1}};

/// A Sobel or Prewitt kernel for each direction of kLightTravel, with the sign that makes
/// the response positive on an edge that faces the light.
struct FacingKernel {
    int kernel; // 0 along x, 1 along y, 2 the falling diagonal, 3 the rising one
    int sign;
};
constexpr FacingKernel kFacing[8] = {{0, 1},  {3, 1},  {1, -1}, {2, -1},
                                     {0, -1}, {3, -1}, {1, 1},  {2, 1}};

} // namespace

int median_3x3(const Command&, const Job& job) {
    return median(job, kBox3x3);
}
int median_x5(const Command&, const Job& job) {
    return median(job, kDiagonalX5);
}
int outlier_3x3(const Command& c, const Job& job) {
    return outlier(c, job, kBox3x3);
}
int outlier_x5(const Command& c, const Job& job) {
    return outlier(c, job, kDiagonalX5);
}

// Columns (1 to 4), rows (1 to 4), bias, then sixteen weights of which the first
// columns x rows are the kernel, row by row; the kernel's anchor is its middle (rounded
// up and left). Colour bytes become the weighted sum plus the bias.
int convolve(const Command& c, const Job& job) {
    const int cols = c.i[0], rows = c.i[1], bias = c.i[2];
    if (!in_range(cols, 1, 4) || !in_range(rows, 1, 4) || !in_range(bias, -255, 255))
        return ZUB_ERROR_COMMAND;
    for (int k = 0; k < 16; ++k)
        if (!in_range(std::fabs(c.f[k]), 0.0, 1e4)) return ZUB_ERROR_COMMAND;
    const int ax = (cols - 1) / 2, ay = (rows - 1) / 2;
    return each_row(job, [&](int y) {
        for (int x = 0; x < job.width; ++x) {
            double sum[4] = {};
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < cols; ++i) {
                    const Argb p = clamped(job, x + i - ax, y + j - ay);
                    for (int ch = kR; ch <= kB; ++ch)
                        sum[ch] += c.f[j * cols + i] * p[ch];
                }
            uint8_t out[4];
            out[kA] = pixel(job, x, y)[kA];
            for (int ch = kR; ch <= kB; ++ch)
                out[ch] = to_byte(sum[ch] + bias);
            job.put_argb(job.offset(x, y), out);
        }
    });
}

// Operator (0 Sobel, 1 Prewitt, 2 Laplacian), direction the light comes from (0 to 7, as
// kLightTravel numbers them): the edges that face the light, the others stay black; the
// Laplacian has no direction and outlines every edge. Colour flag: bright edges on black,
// the response clamped to 0..255; with the colour flag 0 from luma as grey, otherwise per
// channel.
int edge(const Command& c, const Job& job) {
    const int op = c.i[0];
    if (!in_range(op, 0, 2) || !in_range(c.i[1], 0, 7)) return ZUB_ERROR_COMMAND;
    const FacingKernel facing = kFacing[c.i[1]];
    const bool colour = c.i[2] != 0;
    const Kernel3* sobel[] = {&kSobelX, &kSobelY, &kSobelDown, &kSobelUp};
    const Kernel3* prewitt[] = {&kPrewittX, &kPrewittY, &kPrewittDown, &kPrewittUp};
    const Kernel3& kernel = *(op == 0 ? sobel : prewitt)[facing.kernel];
    auto magnitude = [&](int x, int y, int ch) {
        if (op == 2) return std::abs(respond(job, x, y, kLaplacian, ch));
        return std::max(facing.sign * respond(job, x, y, kernel, ch), 0);
    };
    return each_row(job, [&](int y) {
        for (int x = 0; x < job.width; ++x) {
            uint8_t out[4];
            out[kA] = pixel(job, x, y)[kA];
            if (colour) {
                for (int ch = kR; ch <= kB; ++ch)
                    out[ch] = uint8_t(std::min(magnitude(x, y, ch), 255));
            } else {
                out[kR] = out[kG] = out[kB] = uint8_t(std::min(magnitude(x, y, kA), 255));
            }
            job.put_argb(job.offset(x, y), out);
        }
    });
}

// Strength, extra distance (0 to 16: samples 1 + distance pixels apart), light direction
// (0 to 7, as kLightTravel numbers them: 0 from the left, counter-clockwise on screen), colour
// flag: the relief is strength times the luma step across the pixel, bright where the
// surface faces the light; with the colour flag 0 it is drawn as grey around 128,
// otherwise added to the pixel's colours.
int emboss(const Command& c, const Job& job) {
    const double strength = c.f[0];
    if (!in_range(strength, 0.0, 100.0) || !in_range(c.i[0], 0, 16) || !in_range(c.i[1], 0, 7))
        return ZUB_ERROR_COMMAND;
    const int reach = 1 + c.i[0];
    const Offset light = kLightTravel[c.i[1]];
    const bool colour = c.i[2] != 0;
    return each_row(job, [&](int y) {
        for (int x = 0; x < job.width; ++x) {
            // Brighter ahead of the light's way than behind: the surface rises into the light.
            const int lit = luma(clamped(job, x + light.dx * reach, y + light.dy * reach).v);
            const int shaded = luma(clamped(job, x - light.dx * reach, y - light.dy * reach).v);
            const double relief = strength * (lit - shaded);
            const Argb in = pixel(job, x, y);
            uint8_t out[4];
            out[kA] = in[kA];
            for (int ch = kR; ch <= kB; ++ch)
                out[ch] = to_byte((colour ? in[ch] : 128.0) + relief);
            job.put_argb(job.offset(x, y), out);
        }
    });
}

} // namespace zub
