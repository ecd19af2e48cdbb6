/*
 * Converts 32-bit pixels in B, G, R, A order to subsampled YCbCr and writes them strip by strip;
 * alpha is ignored. set_ycbcr_layout stores the tags, and write_ycbcr_strips later reads the
 * subsampling, coefficients and reference values back from the directory state. From these it
 * builds one YCbCrConverter, whose pack method turns each block of pixels into a data unit. A full
 * strip of units then goes to write_encoded_strip.
 */
#include "formats/tiff/tiff_writer.h"

#include <new>

namespace {

// Table positions count quarter levels, so 1024 steps span 256 levels on either side of zero.
constexpr int kTableHalf = 1024;

// Rounds and clamps a table value to a byte.
uint8_t to_byte(float v) {
    // The conversion only cuts off the fraction; the rounding comes from the 0.5 that callers add
    // beforehand.
    int i = int(v);
    return uint8_t(i < 0 ? 0 : i > 255 ? 255 : i);
}

int rounded(float v) {
    return int(v + 0.5f);
}

// The conversion of one directory: integer coefficients and the three output tables,
// indexed by t + 1024 for t in -1024 .. 1023.
struct YCbCrConverter {
    // Chroma is (B - Y) / (2 - 2 Kb) and (R - Y) / (2 - 2 Kr), as TIFF and Exif define it,
    // so that readers get the colours back at full saturation.
    int kr = 1225, kg = 2404, kb = 467, kcb = 2312, kcr = 2921;
    uint8_t y[2 * kTableHalf];
    uint8_t cb[2 * kTableHalf];
    uint8_t cr[2 * kTableHalf];

    explicit YCbCrConverter(const OTiffDirState& dir) {
        const float* k = dir.ycbcr_coefficients;
        // Red and blue must lie strictly between 0 and 1, which keeps the divisors below above
        // zero; otherwise the defaults stay. The factors are in 4096ths: 0.299 becomes 1225.
        if (k[0] > 0 && k[0] < 1 && k[2] > 0 && k[2] < 1) {
            kr = rounded(k[0] * 4096), kg = rounded(k[1] * 4096), kb = rounded(k[2] * 4096);
            kcb = rounded(4096 / (2 - 2 * k[2]));
            kcr = rounded(4096 / (2 - 2 * k[0]));
        }
        const float* r = dir.reference_black_white;
        // Both luma references at zero, as in a fresh directory state, mean that none were given,
        // and the full range is used.
        bool reference = r[0] > 0 || r[1] > 0;
        for (int t = -kTableHalf; t < kTableHalf; ++t) {
            int i = t + kTableHalf;
            if (reference) {
                // The factor is 1 / 1020, and 1020 is white in quarter levels: t = 508 gives
                // exactly r[1], t = -512 gives r[0]. The chroma factor is 1 / 508, with r[2] and
                // r[4] as the values for no colour.
                y[i] = to_byte(r[0] + (r[1] - r[0]) * float(t + 512) * 0.0009803922f + 0.5f);
                cb[i] = to_byte(r[2] + (r[3] - r[2]) * float(t) * 0.0019685039f + 0.5f);
                cr[i] = to_byte(r[4] + (r[5] - r[4]) * float(t) * 0.0019685039f + 0.5f);
            } else {
                // White has t = 508, so 1020 * 0.25 + 0.5 is cut to 255. Chroma is centred on 128.
                y[i] = to_byte(float(t + 512) * 0.25f + 0.5f);
                cb[i] = to_byte(float(t) * 0.25f + 128 + 0.5f);
                cr[i] = to_byte(128 + 127 * float(t) * 0.0019685039f + 0.5f);
            }
        }
    }

    // Caller coefficients may push an index outside the tables; keep it inside.
    static int index(int t) {
        return t < -kTableHalf ? 0 : t >= kTableHalf ? 2 * kTableHalf - 1 : t + kTableHalf;
    }

    // One data unit of rows x cols real pixels, padded to h x v luma bytes, then Cb, Cr.
    uint8_t* pack(uint8_t* out, const uint8_t* pixels, long stride, int rows, int cols, int h,
                  int v) const {
        long sum_cb = 0, sum_cr = 0;
        for (int row = 0; row < rows; ++row) {
            const uint8_t* p = pixels + row * stride;
            for (int col = 0; col < cols; ++col, p += 4) {
                int b = p[0], g = p[1], r = p[2];
                // Shifting by 10 instead of 12 leaves four times the luma: white gives 1020.
                // Subtracting 512 then centres it in the table.
                int y4 = (r * kr + g * kg + b * kb) >> 10;
                *out++ = y[index(y4 - 512)];
                // The differences are in quarter levels too. Pure blue has y4 = 116, so (1020 -
                // 116) * 2312 >> 12 = 510, which the table clamps to 255.
                sum_cb += long(4 * b - y4) * kcb;
                sum_cr += long(4 * r - y4) * kcr;
            }
            // Padding repeats the luma of black and stays out of the chroma sums.
            for (int col = cols; col < h; ++col)
                *out++ = y[index(-512)];
        }
        for (int row = rows; row < v; ++row)
            for (int col = 0; col < h; ++col)
                *out++ = y[index(-512)];
        // Dividing by the real pixels only keeps padding from weakening the colour at the edges: a
        // 2 x 2 unit with one real column divides by 2.
        long n = long(rows) * cols;
        *out++ = cb[index(int((sum_cb >> 12) / n))];
        *out++ = cr[index(int((sum_cr >> 12) / n))];
        return out;
    }
};

} // namespace

bool OTiffWtr::set_ycbcr_layout(uint32_t width, uint32_t height, int compression, uint32_t rows,
                                const uint16_t subsampling[2]) {
    static constexpr uint16_t kDefault[2] = {2, 2};
    const uint16_t* pair = subsampling ? subsampling : kDefault;
    // The chain stops at the first tag that fails. Photometric 6 is YCbCr, and planar
    // configuration 1 keeps luma and chroma together in one strip.
    return set_image_size(width, height) && set_value(258, OTiffShort, 8) &&
           set_value(259, OTiffShort, uint32_t(compression)) && set_value(262, OTiffShort, 6) &&
           set_value(278, OTiffLong, rows) && set_value(277, OTiffShort, 3) &&
           set_value(284, OTiffShort, 1) && set_array(530, OTiffShort, 2, pair) &&
           set_value(531, OTiffShort, 1);
}

bool OTiffWtr::write_ycbcr_strips(const uint8_t* pixels, int width, int height) {
    int h = dir_.ycbcr_subsampling[0], v = dir_.ycbcr_subsampling[1];
    bool valid_unit = (h == 1 || h == 2 || h == 4) && (v == 1 || v == 2 || v == 4);
    if (!pixels || width <= 0 || height <= 0 || uint32_t(width) != dir_.image_width ||
        uint32_t(height) != dir_.image_length || !valid_unit)
        return fail(OCodecInvalid);
    // Rounds up to whole units: width 5 with h = 2 gives 6.
    long padded_w = long(h) * ((width + h - 1) / h);
    long padded_h = long(v) * ((height + v - 1) / v);
    uint32_t rows_per_strip = dir_.rows_per_strip;
    // The default rows_per_strip of 0xFFFFFFFF is cut to the padded height here, which puts the
    // whole image into one strip.
    long m = uint64_t(padded_h) < rows_per_strip ? padded_h : long(rows_per_strip);
    uint64_t luma = uint64_t(padded_w) * uint64_t(m);
    uint64_t bytes = luma + 2 * (luma / (h * v));
    if (bytes > (1u << 30)) return fail(OCodecRange);
    std::unique_ptr<uint8_t[]> strip(new (std::nothrow) uint8_t[bytes]);
    // The tables are fixed here, so coefficients and reference values must be set before this
    // call.
    std::unique_ptr<YCbCrConverter> conv(new (std::nothrow) YCbCrConverter(dir_));
    if (!strip || !conv) return fail(OCodecNoMemory, int32_t(bytes));
    long stride = long(width) * 4;
    uint32_t index = 0;
    for (long y = 0; y < height; y += m, ++index) {
        // The last strip may be shorter: height 10 with m = 4 leaves 2 rows.
        int r = int(height - y < m ? height - y : m);
        uint8_t* out = strip.get();
        for (int top = 0; top < r; top += v) {
            int unit_rows = r - top < v ? r - top : v;
            const uint8_t* row = pixels + (y + top) * stride;
            for (int left = 0; left < width; left += h) {
                // Units at the right and bottom edges pass only their real columns and rows, so
                // pack doesn't read beyond the image.
                int cols = width - left < h ? width - left : h;
                out = conv->pack(out, row + long(left) * 4, stride, unit_rows, cols, h, v);
            }
        }
        // Counts the padded luma of the rows in this strip: r = 3, v = 2 and padded_w = 6 give 24
        // bytes. With h = 2, Cb and Cr add 6 each, 36 in all.
        long s = long(v) * ((r + v - 1) / v) * padded_w;
        if (!write_encoded_strip(index, strip.get(), s + 2 * s / (h * v))) return false;
        // Progress is reported once per strip, with the strip's first row. Strips written before a
        // cancellation stay in the stream.
        if (!progress.notify(height, int(y))) return fail(OCodecCancelled);
    }
    return true;
}
