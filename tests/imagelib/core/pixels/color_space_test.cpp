/*
 * Checks the conversions between RGB and YUV, HSV and HLS, and the histogram functions for direct
 * and indexed images. Single colours are compared with worked values, while the table converters
 * are compared with the free functions over a grid of inputs. The conversions return a status and
 * write their results through pointers, so the tests check the status first and the values after
 * it. Reused output variables carry values from one call to the next, which some of the histogram
 * range checks depend on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/pixels/color_space.h"

namespace {

// Widening the bytes to int lets a failed comparison print numbers instead of characters. The
// conversion's status is checked here, so callers compare values only.
std::vector<int> yuv(uint8_t r, uint8_t g, uint8_t b) {
    uint8_t y, u, v;
    EXPECT_EQ(dTransformYUV(r, g, b, &y, &u, &v), 0);
    return {y, u, v};
}

std::vector<int> rgb(uint8_t y, uint8_t u, uint8_t v) {
    uint8_t r, g, b;
    EXPECT_EQ(dYUVTransform(y, u, v, &r, &g, &b), 0);
    return {r, g, b};
}

void expect_triple(const double (&got)[3], double a, double b, double c) {
    EXPECT_NEAR(got[0], a, 1e-4);
    EXPECT_NEAR(got[1], b, 1e-4);
    EXPECT_NEAR(got[2], c, 1e-4);
}

} // namespace

TEST(ColorSpace, YUVOnBytes) {
    EXPECT_EQ(yuv(255, 255, 255), (std::vector<int>{255, 128, 128}));
    EXPECT_EQ(yuv(255, 0, 0), (std::vector<int>{76, 90, 255})); // V clamped from 285
    EXPECT_EQ(yuv(0, 0, 255), (std::vector<int>{29, 239, 103}));
    EXPECT_EQ(rgb(0, 255, 255), (std::vector<int>{145, 0, 255})); // G from -124, B from 258
    EXPECT_EQ(rgb(128, 128, 128), (std::vector<int>{128, 128, 128}));
    EXPECT_EQ(rgb(255, 0, 0), (std::vector<int>{109, 255, 0}));
}

TEST(ColorSpace, TableConvertersEqualTheFreeFunctions) {
    const dRGB2YUV to_yuv;
    const dYUV2RGB to_rgb;
    // The first component is looked up through the copy and the other two through the original, so
    // a copied converter has to carry usable tables.
    const dRGB2YUV copy = to_yuv;
    // The steps 3, 5 and 7 give 86 * 52 * 37 = 165464 triples instead of 16.7 million. The first
    // two inputs reach both 0 and 255; the third stops at 252.
    for (int a = 0; a < 256; a += 3)
        for (int b = 0; b < 256; b += 5)
            for (int c = 0; c < 256; c += 7) {
                uint8_t p, q, r;
                dTransformYUV(uint8_t(a), uint8_t(b), uint8_t(c), &p, &q, &r);
                ASSERT_EQ(copy.x(uint8_t(a), uint8_t(b), uint8_t(c)), p);
                ASSERT_EQ(to_yuv.y(uint8_t(a), uint8_t(b), uint8_t(c)), q);
                ASSERT_EQ(to_yuv.z(uint8_t(a), uint8_t(b), uint8_t(c)), r);
                dYUVTransform(uint8_t(a), uint8_t(b), uint8_t(c), &p, &q, &r);
                ASSERT_EQ(to_rgb.x(uint8_t(a), uint8_t(b), uint8_t(c)), p);
                ASSERT_EQ(to_rgb.y(uint8_t(a), uint8_t(b), uint8_t(c)), q);
                ASSERT_EQ(to_rgb.z(uint8_t(a), uint8_t(b), uint8_t(c)), r);
            }
}

TEST(ColorSpace, ExportedTablesHoldTheirWeights) {
    // The weights are fixed-point fractions of 16384 (1 << 14). The three luminance weights must
    // add up to exactly one, or white would not come out as 255.
    EXPECT_EQ(dColTabYR[255] + dColTabYG[255] + dColTabYB[255], 255 * 16384);
    // An entry is the index times the weight: 2 * -2414 here, and 3 * -8437 for the VG entry
    // below.
    EXPECT_EQ(dColTabUR[2], -4828);
    EXPECT_EQ(dColTabUG[1], -4742);
    EXPECT_EQ(dColTabVG[3], -25311);
    EXPECT_EQ(dColTabVB[255], -1637 * 255);
    // Adding 8192, half of 16384, before the shift rounds to the nearest integer. The sum of three
    // table entries must then give the same luminance as the function.
    for (int r : {0, 17, 255})
        EXPECT_EQ((dColTabYR[r] + dColTabYG[40] + dColTabYB[200] + 8192) >> 14,
                  dLuminance(r, 40, 200));
}

TEST(ColorSpace, HSVAndHLS) {
    double o[3];
    ASSERT_EQ(dTransformHSV(0.5, 0.25, 0.75, &o[0], &o[1], &o[2]), 0);
    // The maximum 0.75 is the value, and the spread 0.5 / 0.75 gives the saturation 2/3. Blue is
    // largest, so the hue is 240 + 60 * (0.5 - 0.25) / 0.5 = 270 degrees, stored as 0.75 of a
    // turn.
    expect_triple(o, 0.75, 2.0 / 3, 0.75);
    ASSERT_EQ(dTransformHSV(0.2, 0.2, 0.2, &o[0], &o[1], &o[2]), 0);
    expect_triple(o, dUndefinedHue, 0, 0.2);
    ASSERT_EQ(dTransformHLS(0.3, 0.6, 0.6, &o[0], &o[1], &o[2]), 0);
    // The order is hue, lightness, saturation. Lightness is (0.6 + 0.3) / 2 = 0.45 and saturation
    // 0.3 / 0.9 = 1/3; cyan lies at half a turn.
    expect_triple(o, 0.5, 0.45, 1.0 / 3);
    // For black the sum of maximum and minimum is 0, which would be the divisor of the saturation,
    // so the result has to be a plain 0.
    ASSERT_EQ(dTransformHLS(0, 0, 0, &o[0], &o[1], &o[2]), 0);
    expect_triple(o, dUndefinedHue, 0, 0);

    // Hue 1.0 is a full turn and gives the same red as hue 0.
    ASSERT_EQ(dHSVTransform(1.0, 1, 1, &o[0], &o[1], &o[2]), 0);
    expect_triple(o, 1, 0, 0);
    ASSERT_EQ(dHSVTransform(dUndefinedHue, 0, 0.4, &o[0], &o[1], &o[2]), 0);
    expect_triple(o, 0.4, 0.4, 0.4);
    ASSERT_EQ(dHLSTransform(0.9, 0.7, 0.6, &o[0], &o[1], &o[2]), 0);
    // The upper level is 0.7 + 0.6 - 0.7 * 0.6 = 0.88 and the lower 2 * 0.7 - 0.88 = 0.52. At 324
    // degrees red has the upper and green the lower level, and blue lies between them: 0.52 + 0.36
    // * 0.6 = 0.736.
    expect_triple(o, 0.88, 0.52, 0.736);
    // A saturated colour without a hue takes hue 0 in both forms.
    ASSERT_EQ(dHSVTransform(dUndefinedHue, 1, 1, &o[0], &o[1], &o[2]), 0);
    expect_triple(o, 1, 0, 0);
    ASSERT_EQ(dHLSTransform(dUndefinedHue, 0.5, 1, &o[0], &o[1], &o[2]), 0);
    expect_triple(o, 1, 0, 0);

    // Out of range: -1 with the outputs untouched.
    o[0] = o[1] = o[2] = 9;
    EXPECT_EQ(dTransformHSV(1.2, 0, 0, &o[0], &o[1], &o[2]), -1);
    EXPECT_EQ(dTransformHLS(0, -0.1, 0, &o[0], &o[1], &o[2]), -1);
    EXPECT_EQ(dHSVTransform(0, 0, 0.4, &o[0], &o[1], &o[2]), -1); // a grey with a hue
    EXPECT_EQ(dHLSTransform(0.5, 0.5, 0, &o[0], &o[1], &o[2]), -1);
    EXPECT_EQ(dHSVTransform(1.5, 0.5, 0.5, &o[0], &o[1], &o[2]), -1);
    EXPECT_EQ(dHLSTransform(0.5, 1.5, 0.5, &o[0], &o[1], &o[2]), -1);
    expect_triple(o, 9, 9, 9);
}

TEST(ColorSpace, ConversionsRoundTripOverTheHueCircle) {
    for (int i = 0; i <= 20; ++i) {
        // Red rises while green falls and blue cycles through sevenths. Red equals green only at i
        // = 20/3, which is no integer, so no sample is a grey and the hue is defined throughout.
        const double r = i / 20.0, g = (20 - i) / 40.0, b = (i % 7) / 7.0;
        double h, s, v, back[3];
        ASSERT_EQ(dTransformHSV(r, g, b, &h, &s, &v), 0);
        ASSERT_EQ(dHSVTransform(h, s, v, &back[0], &back[1], &back[2]), 0);
        expect_triple(back, r, g, b);
        // The HLS functions take lightness before saturation, so v holds the lightness here and
        // comes before s in both calls.
        ASSERT_EQ(dTransformHLS(r, g, b, &h, &v, &s), 0);
        ASSERT_EQ(dHLSTransform(h, v, s, &back[0], &back[1], &back[2]), 0);
        expect_triple(back, r, g, b);
    }
}

TEST(ColorSpace, HistogramsOfImages) {
    dDirectImage direct;
    ASSERT_EQ(direct.set_dimension(3, 1, nullptr), 0);
    direct.pixels(0)[0] = 0xFFFF0000; // luminance 76
    direct.pixels(0)[1] = 0x80FF0000; // translucent: counted
    direct.pixels(0)[2] = 0x0000FF00; // transparent: skipped
    int hist[256], red[256], green[256], blue[256];
    // A stale count, to show that the bins are cleared before counting.
    hist[5] = 99;
    ASSERT_EQ(dCreateHistogram(hist, &direct), 0);
    EXPECT_EQ(hist[76], 2);
    EXPECT_EQ(hist[5], 0);
    ASSERT_EQ(dCreateHistogram(red, green, blue, &direct), 0);
    EXPECT_EQ(red[255], 2);
    EXPECT_EQ(green[0], 2);
    EXPECT_EQ(green[255], 0);

    dPseudoImage pseudo;
    ASSERT_EQ(pseudo.set_dimension(2, 2, nullptr), 0);
    // The low byte is the palette index and the high byte the alpha, so 0xFF07 and 0x0007 fall
    // into the same bin.
    const uint16_t px[4] = {0xFF07, 0x0007, 0x8003, 0x0000};
    for (int i = 0; i < 4; ++i)
        pseudo.pixels(i / 2)[i % 2] = px[i];
    ASSERT_EQ(dCreateHistogram(hist, &pseudo), 0);
    EXPECT_EQ(hist[7], 2); // transparent pixels count too
    EXPECT_EQ(hist[3], 1);
    EXPECT_EQ(hist[0], 1);

    // The cast chooses between the overloads for direct and indexed images, which a bare nullptr
    // would leave ambiguous.
    EXPECT_EQ(dCreateHistogram(hist, static_cast<const dDirectImage*>(nullptr)), dErrNoSource);
    EXPECT_EQ(dCreateHistogram(red, green, blue, nullptr), dErrNoSource);
    EXPECT_EQ(dCreateHistogram(hist, static_cast<const dPseudoImage*>(nullptr)), dErrNoSource);
}

TEST(ColorSpace, HistogramRange) {
    int hist[256] = {};
    // Bin i holds i, so the peak is 255 and a threshold in percent of the peak maps directly to a
    // bin number.
    for (int i = 10; i < 256; ++i)
        hist[i] = i;
    int low = -1, high = -1;
    ASSERT_EQ(dGetHistogramRange(&low, &high, hist, 0, 50, dHistogramOfPeak), 0);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 255);
    ASSERT_EQ(dGetHistogramRange(&low, &high, hist, 5, 100, dHistogramOfPeak), 0);
    EXPECT_EQ(low, 13);   // above trunc(12.75)
    EXPECT_EQ(high, 255); // no bin exceeds the peak: high is left as it was

    int two[256] = {};
    two[10] = 4, two[200] = 4;
    // Half of the total 8 is 4, and a running sum must exceed it. From below that happens at bin
    // 200 (4 + 4), from above at bin 10, so low ends up greater than high.
    ASSERT_EQ(dGetHistogramRange(&low, &high, two, 50, 50, dHistogramOfTotal), 0);
    EXPECT_EQ(low, 200);
    EXPECT_EQ(high, 10);
    // A threshold type outside the named ones is still accepted with status 0, and zero
    // percentages give the outermost occupied bins.
    ASSERT_EQ(dGetHistogramRange(&low, &high, two, 0, 0, dHistogramThresholdType(7)), 0);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 200);

    // With no pixels counted, no bin exceeds the threshold: the call succeeds but writes neither
    // output. Callers need to set both beforehand.
    low = high = 42;
    const int empty[256] = {};
    ASSERT_EQ(dGetHistogramRange(&low, &high, empty, 0, 0, dHistogramOfPeak), 0);
    EXPECT_EQ(low, 42);
    EXPECT_EQ(high, 42);
    EXPECT_EQ(dGetHistogramRange(nullptr, &high, two, 0, 0, dHistogramOfPeak), dErrInvalidArg);
    EXPECT_EQ(dGetHistogramRange(&low, &high, two, -1, 0, dHistogramOfPeak), dErrInvalidArg);
    EXPECT_EQ(dGetHistogramRange(&low, &high, two, 0, 100.5, dHistogramOfTotal), dErrInvalidArg);
}
