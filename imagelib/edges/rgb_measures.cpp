#include "edges/rgb_measures.h"

#include <algorithm>

#include "edges/derivative_kernels.h"

namespace {

// The premultiplied R, G and B of a pixel.
void rgb_values(uint32_t px, int* v) {
    const int a = px >> 24;
    v[0] = dPremultiplied((px >> 16) & 0xFF, a);
    v[1] = dPremultiplied((px >> 8) & 0xFF, a);
    v[2] = dPremultiplied(px & 0xFF, a);
}

// Weights of the x result over rows y - 2 .. y + 2 and columns x - 3 .. x + 3; the y result
// uses the transposed table.
constexpr int kGradient7[5][7] = {
    {0, -1, -2, 0, 2, 1, 0},  {-1, -6, -9, 0, 9, 6, 1}, {-2, -10, -14, 0, 14, 10, 2},
    {-1, -6, -9, 0, 9, 6, 1}, {0, -1, -2, 0, 2, 1, 0},
};

// Rows and columns p - 3 .. p + 3, clamped to the image.
struct Neighbourhood7 {
    const uint32_t* rows[7];
    int cols[7];

    Neighbourhood7(const dDirectImage* image, const dPoint& p) {
        for (int i = 0; i < 7; ++i) {
            rows[i] = image->pixels(std::clamp(p.y - 3 + i, 0, image->height() - 1));
            cols[i] = std::clamp(p.x - 3 + i, 0, image->width() - 1);
        }
    }
    void values(int r, int c, int* v) const { rgb_values(rows[r][cols[c]], v); }
};

} // namespace

void dRGBMean3x3(int& red, int& green, int& blue, const dDirectImage* image, const dPoint& p) {
    const Neighbourhood7 n(image, p);
    int sum[3] = {};
    for (int r = 2; r <= 4; ++r)
        for (int c = 2; c <= 4; ++c) {
            int v[3];
            n.values(r, c, v);
            sum[0] += v[0], sum[1] += v[1], sum[2] += v[2];
        }
    red = sum[0] / 9, green = sum[1] / 9, blue = sum[2] / 9;
}

void dRGBGradient7x7(dPoint& red, dPoint& green, dPoint& blue, const dDirectImage* image,
                     const dPoint& p) {
    const Neighbourhood7 n(image, p);
    int sx[3] = {}, sy[3] = {};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 7; ++j) {
            const int w = kGradient7[i][j];
            if (w == 0) continue;
            int v[3];
            n.values(i + 1, j, v); // x result: row y - 2 + i, column x - 3 + j
            for (int ch = 0; ch < 3; ++ch)
                sx[ch] += w * v[ch];
            n.values(j, i + 1, v); // y result: row y - 3 + j, column x - 2 + i
            for (int ch = 0; ch < 3; ++ch)
                sy[ch] += w * v[ch];
        }
    red.set_value(sx[0] / 64, sy[0] / 64);
    green.set_value(sx[1] / 64, sy[1] / 64);
    blue.set_value(sx[2] / 64, sy[2] / 64);
}
