#include <gtest/gtest.h>

#include <cstring>

#include "core/model/cpu_features.h"
#include "formats/jpeg/jpeg_ycbcr.h"

namespace {

struct Bgra {
    uint8_t b, g, r, a;
};

Bgra one_pixel(uint8_t y, uint8_t cb, uint8_t cr) {
    uint8_t out[4];
    ycbcr_row_to_pixels(out, &y, &cb, &cr, 1);
    return {out[0], out[1], out[2], out[3]};
}

TEST(JpegYCbCr, RowConverterArithmetic) {
    Bgra p = one_pixel(128, 128, 128);
    EXPECT_EQ(p.b, 128);
    EXPECT_EQ(p.g, 128);
    EXPECT_EQ(p.r, 128);
    EXPECT_EQ(p.a, 255);
    EXPECT_EQ(one_pixel(255, 128, 255).r, 255);
    EXPECT_EQ(one_pixel(0, 0, 128).b, 0);
    // B = 100 + ((72 x 14516 + 4096) >> 13) = 100 + 128.
    EXPECT_EQ(one_pixel(100, 200, 128).b, 228);
    // G uses -2818 and -5849: (-2818 x 50 - 5849 x -60 + 4096) >> 13 = 26.
    EXPECT_EQ(one_pixel(100, 178, 68).g, 126);
}

TEST(JpegYCbCr, OddWidthTakesTheLastChromaSample) {
    const uint8_t y[5] = {128, 128, 128, 128, 128};
    const uint8_t cb[3] = {128, 128, 128};
    const uint8_t cr[3] = {128, 128, 148};
    uint8_t out[20];
    ycbcr_row_to_pixels(out, y, cb, cr, 5);
    EXPECT_EQ(out[4 * 3 + 2], 128);
    EXPECT_EQ(out[4 * 4 + 2], 128 + ((20 * 11485 + 4096) >> 13));
}

TEST(JpegYCbCr, TwoByTwoKernelCoversFullGroupsOfEight) {
    uint8_t y[13], cb[7], cr[7];
    std::memset(y, 90, sizeof y);
    std::memset(cb, 30, sizeof cb);
    std::memset(cr, 220, sizeof cr);
    uint8_t with[13 * 4], without[13 * 4], merged[13 * 4];
    dForceMMX(1);
    h2v2_rows_to_pixels(with, nullptr, y, nullptr, cb, cr, 13);
    dForceMMX(0);
    h2v2_rows_to_pixels(without, nullptr, y, nullptr, cb, cr, 13);
    dForceMMX(-1);
    merged_row_to_pixels(merged, y, cb, cr, 0, 13);
    EXPECT_EQ(std::memcmp(without, merged, sizeof merged), 0);
    EXPECT_EQ(std::memcmp(with + 32, merged + 32, 5 * 4), 0);
    for (int i = 0; i < 32; ++i)
        EXPECT_LE(std::abs(int(with[i]) - int(merged[i])), 1) << i;
    // R = 90 + (((92 x 4 + 1) x 22970) >> 16) = 90 + 129.
    EXPECT_EQ(with[2], 219);
}

} // namespace
