/*
 * Checks the conversion of YCbCr rows to four-byte pixels, stored as blue, green, red, alpha. The
 * plain row converter is tested against hand-worked fixed-point sums. The converter for chroma
 * halved both ways is run with its eight-column kernel forced on and off through dForceMMX, and
 * compared with the plain merged path and with a model of the kernel's arithmetic. The forced
 * choice outlives a call, so the tests that use it end with -1.
 */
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
    // Five pixels need three chroma samples: pixel 3 still uses the second, while pixel 4 has the
    // third to itself. Its red is 128 + 28 = 156.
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
    // Of 13 columns the kernel takes the first eight, which are 32 bytes, and may differ there by
    // 1 because it rounds differently. The last five must match the plain path exactly.
    EXPECT_EQ(std::memcmp(with + 32, merged + 32, 5 * 4), 0);
    for (int i = 0; i < 32; ++i)
        EXPECT_LE(std::abs(int(with[i]) - int(merged[i])), 1) << i;
    // R = 90 + (((92 x 4 + 1) x 22970) >> 16) = 90 + 129.
    EXPECT_EQ(with[2], 219);
}

// The 8-column kernel's own arithmetic, as the kernel states it.
int kernel_channel(int y, int cb, int cr, int channel) {
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    cb -= 128, cr -= 128;
    if (channel == 2) return clamp(y + (((cr * 4 + 1) * 22970) >> 16));
    if (channel == 0) return clamp(y + (((cb * 4 + 1) * 29032) >> 16));
    // Green shifts its two products separately, so each is rounded down by itself; adding them
    // before one shift could give another result. Neutral chroma leaves y as it is, since -6 x
    // -5638 = 33828 still shifts to 0.
    return clamp(y + (((cb * 4 - 6) * -5638) >> 16) + (((cr * 4) * -11701) >> 16));
}

TEST(JpegYCbCr, TwoByTwoKernelMatchesItsArithmeticForEveryChroma) {
    const uint8_t y[8] = {0, 37, 90, 128, 160, 200, 230, 255};
    dForceMMX(1);
    int mismatches = 0;
    for (int u = 0; u < 256; ++u)
        for (int v = 0; v < 256; ++v) {
            // The first three chroma columns each run through all 65536 pairs, at different
            // brightness; the fourth stays fixed. Mismatches are counted, so a broken kernel gives
            // one failure and not up to 1.5 million.
            const uint8_t cb[4] = {uint8_t(u), uint8_t(255 - u), uint8_t(u), 0};
            const uint8_t cr[4] = {uint8_t(v), uint8_t(v), uint8_t(255 - v), 128};
            uint8_t out[32];
            h2v2_rows_to_pixels(out, nullptr, y, nullptr, cb, cr, 8);
            for (int x = 0; x < 8; ++x)
                for (int c = 0; c < 3; ++c)
                    mismatches += out[4 * x + c] != kernel_channel(y[x], cb[x / 2], cr[x / 2], c);
        }
    dForceMMX(-1);
    EXPECT_EQ(mismatches, 0);
}

} // namespace
