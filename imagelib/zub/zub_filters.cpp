/*
 * Turns typed filter calls into libzub command texts. A wrapper with parameters lists them in the
 * order of its template's placeholders; the form with a dst hands the list to dZUBRunCommand and
 * returns its code, the other hands it to dZUBCreateCommand and returns the new image. No state is
 * kept between calls, and apart from a null test for grey edges no argument is checked here.
 */
#include "zub/zub_filters.h"

#include "zub/zub_driver.h"

namespace {

// One template serves both forms of a filter, so the same arguments give the same command text.
// Numbers fill the placeholders by position: reordering a template means reordering the lists in
// both of its wrappers.
constexpr char kAddNoise[] = "Add_Noise %f %f %f %d";
constexpr char kBlur[] = "BlurFilter %f %f %d %d";
constexpr char kBlurMotion[] = "BlurMotionFilter %f %f %d %d";
constexpr char kChromaKey[] = "ChromaKey [ (argb) %d %d %d %d ] %f";
constexpr char kConvolve[] = "Convolve %d %d %d %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f";
constexpr char kEdge[] = "Edge %d %d %d";
constexpr char kEmboss[] = "Emboss %f %d %d %d";
constexpr char kLumaKey[] = "LumaKey %f %f";
constexpr char kMulNoise[] = "Mul_Noise %f %f";
constexpr char kOutlier3x3[] = "Outlier3x3 %f %d";
constexpr char kOutlierX5[] = "OutlierX5 %f %d";
constexpr char kSharpen[] = "Sharpen %f %f %f %f";

} // namespace

// Mean shifts the noise and amount spreads it: with mean 0.1 and amount 0.2 the bytes change by
// 255 x -0.1 = -25.5 up to 255 x 0.3 = 76.5, before the threshold is applied.
int dZUBAddNoiseImage(dDirectImage* dst, const dDirectImage* src, float mean, float amount,
                      float threshold, int colour) {
    return dZUBRunCommand(dst, src, kAddNoise, {mean, amount, threshold, colour});
}
dDirectImage* dZUBAddNoiseImage(const dDirectImage* src, float mean, float amount, float threshold,
                                int colour) {
    return dZUBCreateCommand(src, kAddNoise, {mean, amount, threshold, colour});
}

// Both radii are fractions of the width, the vertical one too: 0.01 on an 800 x 200 image is 8
// pixels either way.
int dZUBBlurFilterImage(dDirectImage* dst, const dDirectImage* src, float radius_x, float radius_y,
                        int kind, int repeat) {
    return dZUBRunCommand(dst, src, kBlur, {radius_x, radius_y, kind, repeat});
}
dDirectImage* dZUBBlurFilterImage(const dDirectImage* src, float radius_x, float radius_y, int kind,
                                  int repeat) {
    return dZUBCreateCommand(src, kBlur, {radius_x, radius_y, kind, repeat});
}

int dZUBBlurMotionFilterImage(dDirectImage* dst, const dDirectImage* src, float length, float angle,
                              int kind, int repeat) {
    return dZUBRunCommand(dst, src, kBlurMotion, {length, angle, kind, repeat});
}
dDirectImage* dZUBBlurMotionFilterImage(const dDirectImage* src, float length, float angle,
                                        int kind, int repeat) {
    return dZUBCreateCommand(src, kBlurMotion, {length, angle, kind, repeat});
}

int dZUBChromaKeyImage(dDirectImage* dst, const dDirectImage* src, const ARGB& key,
                       float tolerance) {
    // The key is passed field by field in the order that the (argb) tag announces, so the text
    // does not depend on how ARGB lays out its members.
    return dZUBRunCommand(dst, src, kChromaKey, {key.a, key.r, key.g, key.b, tolerance});
}
dDirectImage* dZUBChromaKeyImage(const dDirectImage* src, const ARGB& key, float tolerance) {
    return dZUBCreateCommand(src, kChromaKey, {key.a, key.r, key.g, key.b, tolerance});
}

int dZUBConvolveImage(dDirectImage* dst, const dDirectImage* src, int columns, int rows, int bias,
                      float w1, float w2, float w3, float w4, float w5, float w6, float w7,
                      float w8, float w9, float w10, float w11, float w12, float w13, float w14,
                      float w15, float w16) {
    // All 16 weights are sent whatever the kernel's size, since the template has a fixed 19
    // placeholders. With columns 3 and rows 2 the kernel is w1 to w6, w4 starting the second row;
    // the rest just fill their places.
    return dZUBRunCommand(dst, src, kConvolve,
                          {columns, rows, bias, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12,
                           w13, w14, w15, w16});
}
dDirectImage* dZUBConvolveImage(const dDirectImage* src, int columns, int rows, int bias, float w1,
                                float w2, float w3, float w4, float w5, float w6, float w7,
                                float w8, float w9, float w10, float w11, float w12, float w13,
                                float w14, float w15, float w16) {
    return dZUBCreateCommand(src, kConvolve,
                             {columns, rows, bias, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11,
                              w12, w13, w14, w15, w16});
}

// The grey form reads each neighbour's luma, which is the byte a monochrome copy holds
// (the luma of a grey pixel is its grey): no copy of the picture is made for it.
int dZUBEdgeImage(dDirectImage* dst, const dDirectImage* src, int op, int direction, int colour) {
    // Tested before the driver sees the call: a null src with colour 0 ends here, while with
    // another colour it goes on and gets the driver's missing-image code, -1200.
    if (!colour && !src) return dErrFailure;
    return dZUBRunCommand(dst, src, kEdge, {op, direction, colour});
}
dDirectImage* dZUBEdgeImage(const dDirectImage* src, int op, int direction, int colour) {
    if (!colour && !src) return nullptr;
    return dZUBCreateCommand(src, kEdge, {op, direction, colour});
}

int dZUBEmbossImage(dDirectImage* dst, const dDirectImage* src, float strength, int distance,
                    int direction, int colour) {
    return dZUBRunCommand(dst, src, kEmboss, {strength, distance, direction, colour});
}
dDirectImage* dZUBEmbossImage(const dDirectImage* src, float strength, int distance, int direction,
                              int colour) {
    return dZUBCreateCommand(src, kEmboss, {strength, distance, direction, colour});
}

// Both ends count: with low 0.5 and high 1 a luma of 128 (0.502) turns transparent and 127 (0.498)
// stays.
int dZUBLumaKeyImage(dDirectImage* dst, const dDirectImage* src, float low, float high) {
    return dZUBRunCommand(dst, src, kLumaKey, {low, high});
}
dDirectImage* dZUBLumaKeyImage(const dDirectImage* src, float low, float high) {
    return dZUBCreateCommand(src, kLumaKey, {low, high});
}

int dZUBMedian3x3Image(dDirectImage* dst, const dDirectImage* src) {
    return dZUBRunCommand(dst, src, "Median3x3");
}
dDirectImage* dZUBMedian3x3Image(const dDirectImage* src) {
    return dZUBCreateCommand(src, "Median3x3");
}

// Five values have a true middle: a pixel of 200 among 10, 12, 14 and 11 sorts to 10, 11, 12, 14,
// 200 and becomes 12, so a lone bright pixel vanishes.
int dZUBMedianX5Image(dDirectImage* dst, const dDirectImage* src) {
    return dZUBRunCommand(dst, src, "MedianX5");
}
dDirectImage* dZUBMedianX5Image(const dDirectImage* src) {
    return dZUBCreateCommand(src, "MedianX5");
}

int dZUBMonochromeImage(dDirectImage* dst, const dDirectImage* src) {
    return dZUBRunCommand(dst, src, "Monochrome");
}
dDirectImage* dZUBMonochromeImage(const dDirectImage* src) {
    return dZUBCreateCommand(src, "Monochrome");
}

// With mean 0 and amount 0.25 the factor runs from 0.75 to 1.25, so a byte of 100 lands between 75
// and 125.
int dZUBMulNoiseImage(dDirectImage* dst, const dDirectImage* src, float mean, float amount) {
    return dZUBRunCommand(dst, src, kMulNoise, {mean, amount});
}
dDirectImage* dZUBMulNoiseImage(const dDirectImage* src, float mean, float amount) {
    return dZUBCreateCommand(src, kMulNoise, {mean, amount});
}

int dZUBNegateImage(dDirectImage* dst, const dDirectImage* src) {
    return dZUBRunCommand(dst, src, "Negate");
}
dDirectImage* dZUBNegateImage(const dDirectImage* src) {
    return dZUBCreateCommand(src, "Negate");
}

// With threshold 0.1 the limit is 25.5: against a median of 100 a byte of 125 stays and 126
// becomes 100.
int dZUBOutlier3x3Image(dDirectImage* dst, const dDirectImage* src, float threshold,
                        int per_channel) {
    return dZUBRunCommand(dst, src, kOutlier3x3, {threshold, per_channel});
}
dDirectImage* dZUBOutlier3x3Image(const dDirectImage* src, float threshold, int per_channel) {
    return dZUBCreateCommand(src, kOutlier3x3, {threshold, per_channel});
}

int dZUBOutlierX5Image(dDirectImage* dst, const dDirectImage* src, float threshold,
                       int per_channel) {
    return dZUBRunCommand(dst, src, kOutlierX5, {threshold, per_channel});
}
dDirectImage* dZUBOutlierX5Image(const dDirectImage* src, float threshold, int per_channel) {
    return dZUBCreateCommand(src, kOutlierX5, {threshold, per_channel});
}

// Unlike the blur's radii, this one is in pixels and does not scale with the image. A threshold of
// 0.02 leaves differences below 5.1 alone.
int dZUBSharpenImage(dDirectImage* dst, const dDirectImage* src, float amount, float radius,
                     float threshold, float opacity) {
    return dZUBRunCommand(dst, src, kSharpen, {amount, radius, threshold, opacity});
}
dDirectImage* dZUBSharpenImage(const dDirectImage* src, float amount, float radius, float threshold,
                               float opacity) {
    return dZUBCreateCommand(src, kSharpen, {amount, radius, threshold, opacity});
}
