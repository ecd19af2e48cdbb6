#include "formats/jpeg/jpeg_ycbcr.h"

#include "core/model/cpu_features.h"

namespace {

inline uint8_t clamp(int v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline void put(uint8_t* out, int x, int r, int g, int b) {
    out[4 * x] = clamp(b);
    out[4 * x + 1] = clamp(g);
    out[4 * x + 2] = clamp(r);
    out[4 * x + 3] = 255;
}

// One pixel of the 2 x 1 kernel: offsets of 1.772, -0.34414, -0.71414 and 1.402 in 1/8192.
inline void h2v1_pixel(uint8_t* out, int x, int y, int cb, int cr) {
    cb -= 128, cr -= 128;
    const int b = (cb * 14516 + 4096) >> 13;
    const int g = (-2818 * cb - 5849 * cr + 4096) >> 13;
    const int r = (cr * 11485 + 4096) >> 13;
    put(out, x, y + r, y + g, y + b);
}

// The merged upsampler's offsets, rounded as its tables are built (units of 1/65536).
struct MergedOffsets {
    int r, g, b;
};

inline MergedOffsets merged_offsets(int cb, int cr) {
    cb -= 128, cr -= 128;
    constexpr int one_half = 1 << 15;
    return {(91881 * cr + one_half) >> 16, (-22554 * cb + one_half - 46802 * cr) >> 16,
            (116130 * cb + one_half) >> 16};
}

// The 8-column kernel's offsets (units of 1/16384 on chroma scaled by 4).
inline MergedOffsets kernel_offsets(int cb, int cr) {
    cb -= 128, cr -= 128;
    return {((cr * 4 + 1) * 22970) >> 16,
            (((cb * 4 - 6) * -5638) >> 16) + (((cr * 4) * -11701) >> 16),
            ((cb * 4 + 1) * 29032) >> 16};
}

template <class Offsets>
void pair_columns(uint8_t* out0, uint8_t* out1, const uint8_t* y0, const uint8_t* y1,
                  const uint8_t* cb, const uint8_t* cr, int from, int to, Offsets offsets) {
    for (int x = from; x < to; ++x) {
        const MergedOffsets o = offsets(cb[x / 2], cr[x / 2]);
        put(out0, x, y0[x] + o.r, y0[x] + o.g, y0[x] + o.b);
        if (out1) put(out1, x, y1[x] + o.r, y1[x] + o.g, y1[x] + o.b);
    }
}

} // namespace

void ycbcr_row_to_pixels(uint8_t* out, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                         int width) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        h2v1_pixel(out, x, y[x], cb[x / 2], cr[x / 2]);
        h2v1_pixel(out, x + 1, y[x + 1], cb[x / 2], cr[x / 2]);
        h2v1_pixel(out, x + 2, y[x + 2], cb[x / 2 + 1], cr[x / 2 + 1]);
        h2v1_pixel(out, x + 3, y[x + 3], cb[x / 2 + 1], cr[x / 2 + 1]);
    }
    for (; x < width; ++x)
        h2v1_pixel(out, x, y[x], cb[x / 2], cr[x / 2]);
}

void merged_row_to_pixels(uint8_t* out, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                          int from, int width) {
    pair_columns(out, nullptr, y, nullptr, cb, cr, from, width, merged_offsets);
}

void h2v2_rows_to_pixels(uint8_t* out0, uint8_t* out1, const uint8_t* y0, const uint8_t* y1,
                         const uint8_t* cb, const uint8_t* cr, int width) {
    const int kernel_end = dMMXEnabled() ? width / 8 * 8 : 0;
    pair_columns(out0, out1, y0, y1, cb, cr, 0, kernel_end, kernel_offsets);
    pair_columns(out0, out1, y0, y1, cb, cr, kernel_end, width, merged_offsets);
}
