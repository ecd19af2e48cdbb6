/*
 * Runs text commands through libzub on small made-up images and checks the result code and the
 * output bytes. Except for the pointer and size checks, which call ZUB_EffectBySize directly, a
 * command goes through zub_run, which allocates an output of the source's size and uses the source
 * as second plane when none is given. Expected bytes are worked out by hand, taken from the source
 * image, or computed by motion_reference, a slow model of the motion blur. The tests share no
 * state, and pixels lie as A, R, G, B, so index 0 is alpha and 1 to 3 are colour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "zub_test_image.h"

namespace {

TEST(ZubEntry, RefusesMissingPointersAndBadSizes) {
    ZubTestImage src = zub_pattern(4, 3), out(4, 3);
    // The second plane is null on purpose: Negate gets by with the first alone, while Add must be
    // refused for want of it.
    const unsigned char* planes[2] = {src.bytes.data(), nullptr};
    auto call = [&](const unsigned char* const* p, int sw, int sh, unsigned char* dst, int dw,
                    int dh, const char* command = "Negate") {
        return ZUB_EffectBySize(command, p, sw, sh, dst, dw, dh, nullptr);
    };
    EXPECT_EQ(call(nullptr, 4, 3, out.bytes.data(), 4, 3), ZUB_ERROR_ARGUMENT);
    EXPECT_EQ(call(planes, 4, 3, nullptr, 4, 3), ZUB_ERROR_ARGUMENT);
    EXPECT_EQ(call(planes, 4, 3, out.bytes.data(), 3, 3), ZUB_ERROR_ARGUMENT);
    EXPECT_EQ(call(planes, 0, 3, out.bytes.data(), 0, 3), ZUB_ERROR_ARGUMENT);
    EXPECT_EQ(call(planes, 4, -1, out.bytes.data(), 4, -1), ZUB_ERROR_ARGUMENT);
    // 65536 x 65536 is 2^32 pixels, a count that wraps to 0 in 32 bits. The buffers hold only 4 x
    // 3 pixels, so the refusal has to come before any pixel is read or written.
    EXPECT_EQ(call(planes, 65536, 65536, out.bytes.data(), 65536, 65536), ZUB_ERROR_ARGUMENT);
    EXPECT_EQ(call(planes, 4, 3, out.bytes.data(), 4, 3, "Add"), ZUB_ERROR_ARGUMENT)
        << "a two-source command needs its second plane";
    // A surplus number is an error in the text, so it gives the command code and not the argument
    // code, although pointers and sizes are all good.
    EXPECT_EQ(call(planes, 4, 3, out.bytes.data(), 4, 3, "Negate 1"), ZUB_ERROR_COMMAND);
    // The same call with nothing spoilt succeeds, which shows that each refusal above came from
    // the one argument changed there.
    EXPECT_EQ(call(planes, 4, 3, out.bytes.data(), 4, 3), ZUB_OK);
}

// Numbers that parse but lie outside what the effect accepts.
TEST(ZubEntry, OutOfRangeNumbersAreRefused) {
    // Some numbers are overstepped at both ends, such as BlurFilter's last one at 0 and at 17, so
    // that a missing check on either side shows.
    const char* bad[] = {
        "BlurFilter -0.1 0.1 2 1",
        "BlurFilter 0.1 0.1 3 1",
        "BlurFilter 0.1 0.1 2 0",
        "BlurFilter 0.1 0.1 2 17",
        "BlurMotionFilter 0.1 0 2 1",
        "Add_Noise 0 11 0 0",
        "Mul_Noise 0 -1",
        "ChromaKey [ (argb) 256 1 2 3 ] 0.5",
        "ChromaKey [ (argb) 255 1 2 3 ] 1.5",
        "LumaKey -0.1 0.5",
        "Convolve 5 1 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
        "Convolve 1 1 300 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
        "Convolve 1 1 0 1e9 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
        "Edge 3 0 0",
        "Edge 0 8 0",
        "Emboss 0.5 17 0 0",
        "Emboss 0.5 0 8 0",
        "Outlier3x3 1.5 0",
        "Sharpen 0.2 -0.5 0 1",
        "Bubble 0 0 1 0.5 0 0.8 0 0",
        "Bubble 0 0 1 0.5 1 1.8 0 0",
        "Bubble 0 0 1 0.5 1 0.8 4 0",
        "Bubble 0 0 1 0.5 1 0.8 0 2",
        "Kscope 0 0 0 0 1 0.5 0 0.8 2 0",
        "Kscope 0 0 0 0 1 20 2 0.8 2 0",
        "Pinch 0 0 11 45 0.8 0 0",
        "Ripple 0.1 0.1 0 0.1 0 0.8 0 0",
        "Shear 0 0 1 1 0 1 1 0 0",
        "Shear 0 0 0 0 0 0 1 0 0",
        "Tilt 0 0 90 0 0 2 1 0 0",
        "Tilt 0 0 0 0 0 0 1 0 0",
        "Turbulence 0.2 1 0 100 0.8 0 0",
        "Vortex 0 0 1e7 1 0.8 0 0",
        "Waves 2000 0 0.5 3 0 0.8 0 0",
        "Wipe 4 0.5 0 [ 0 0 ] 0 1 1 [ 8 8 ] 0 [ (argb) 255 0 0 0 ]",
        "Wipe 0 1.5 0 [ 0 0 ] 0 1 1 [ 8 8 ] 0 [ (argb) 255 0 0 0 ]",
        "Wipe 3 0.5 0 [ 0 0 ] 0 1 1 [ 0 8 ] 0 [ (argb) 255 0 0 0 ]",
    };
    const ZubTestImage src = zub_pattern(6, 5);
    for (const char* command : bad) {
        int rc = -1;
        // The source serves as both planes, so the two-source Wipe entries cannot fail for a
        // missing plane and the numbers alone decide the result.
        zub_run(command, src, &rc, &src);
        EXPECT_EQ(rc, ZUB_ERROR_COMMAND) << command;
    }
}

// Settings that leave every pixel where it is and as it is.
TEST(ZubEffects, NeutralSettingsGiveTheSourceBack) {
    const char* neutral[] = {
        "BlurFilter 0 0 2 1",
        "BlurMotionFilter 0 45 0 1",
        "Add_Noise 0 0 0 1",
        "Mul_Noise 0 0",
        "Convolve 1 1 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
        "Sharpen 0 0.5 0 1",
        "Sharpen 3 0.5 0 0",
        "Outlier3x3 1 0",
        "LumaKey 0.9 0.1",
        "ChromaKey [ (argb) 255 1 2 3 ] 0",
        "Bubble 0 0 1 0 1 0.8 0 0",
        "Droplet 0 0 0 3 0 0.5 0.1 0.4 0.8 0 0",
        "Kscope 0 0 0 0 0 20 0 0.8 2 0",
        "Mirage 0 3 0 0.8 0 0",
        "Pinch 0 0 0 0 0.8 0 0",
        "Ripple 0 0 0.1 0.1 0 0.8 0 0",
        "Shear 0 0 0 0 0 1 1 0 1",
        "Shear 0.3 -0.2 0 0 360 1 1 0 0",
        "Tilt 0 0 0 0 0 2 1 0 0",
        "Turbulence 0 1 5 100 0.8 0 0",
        "Vortex 0 0 0 1 0.8 0 0",
        "Waves 0 0 0 3 0 0.8 0 0",
    };
    const ZubTestImage src = zub_pattern(9, 7);
    for (const char* command : neutral) {
        int rc = -1;
        const ZubTestImage out = zub_run(command, src, &rc);
        ASSERT_EQ(rc, ZUB_OK) << command;
        int differ = 0;
        // Counts bytes that are off by more than 1, alpha included. One level of rounding is
        // allowed because a neutral setting may still pass through the effect's arithmetic.
        // Counting first gives one failure per command and not one per byte.
        for (std::size_t k = 0; k < src.bytes.size(); ++k)
            differ += std::abs(int(out.bytes[k]) - int(src.bytes[k])) > 1;
        EXPECT_EQ(differ, 0) << command;
    }
}

TEST(ZubEffects, CombineEachColourByteAndKeepTheFirstAlpha) {
    // The two alphas differ, so an operation that also combined alpha would show: Add would give
    // 250 and Min 50 where 200 is expected. The blues 0x0f and 0xf0 share no bits, so And gives 0
    // while Or and Xor give 0xff.
    ZubTestImage a(1, 1), b(1, 1);
    a.set(0, 0, 200, 200, 100, 0x0f);
    b.set(0, 0, 50, 100, 200, 0xf0);
    // Results stay within a byte: Add on red is 200 + 100 = 300, held at 255, and Sub on green is
    // 100 - 200, held at 0. MUL scales by 255: 200 x 100 / 255 = 78.4 gives 78, and 15 x 240 / 255
    // = 14.1 gives 0x0e.
    struct Case {
        const char* word;
        uint8_t r, g, b;
    } cases[] = {
        {"Add", 255, 255, 0xff},
        {"Sub", 100, 0, 0},
        {"MUL", 78, 78, 0x0e},
        {"Max", 200, 200, 0xf0},
        {"Min", 100, 100, 0x0f},
        {"And", 200 & 100, 100 & 200, 0},
        {"Or", 200 | 100, 100 | 200, 0xff},
        {"Xor", 200 ^ 100, 100 ^ 200, 0xff},
    };
    for (const Case& c : cases) {
        int rc = -1;
        const ZubTestImage out = zub_run(c.word, a, &rc, &b);
        ASSERT_EQ(rc, ZUB_OK) << c.word;
        const uint8_t* p = out.at(0, 0);
        EXPECT_EQ(p[0], 200) << c.word;
        EXPECT_EQ(p[1], c.r) << c.word;
        EXPECT_EQ(p[2], c.g) << c.word;
        EXPECT_EQ(p[3], c.b) << c.word;
    }
}

TEST(ZubEffects, WipeRunsFromTheFirstImageToTheSecond) {
    ZubTestImage a(8, 4), b(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            a.set(x, y, 255, 10, 10, 10), b.set(x, y, 255, 200, 200, 200);
    // The result code is checked with EXPECT because ASSERT returns without a value, which a
    // lambda that returns an image cannot do.
    auto wipe = [&](double position) {
        int rc = -1;
        const std::string command = "Wipe 0 " + std::to_string(position) +
                                    " 0 [ 0 0 ] 0 1 1 [ 1 1 ] 0 [ (argb) 255 0 0 0 ]";
        ZubTestImage out = zub_run(command.c_str(), a, &rc, &b);
        EXPECT_EQ(rc, ZUB_OK);
        return out;
    };
    // Both ends must be exact copies, alpha included, with no trace of the other image.
    EXPECT_EQ(wipe(0.0), a);
    EXPECT_EQ(wipe(1.0), b);
    // Angle 0 runs left to right: halfway, the left half shows the second image.
    const ZubTestImage half = wipe(0.5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(half.at(x, y)[1], x < 4 ? 200 : 10) << x;
}

TEST(ZubEffects, PointOperations) {
    ZubTestImage src(2, 1);
    // The alpha of 77 differs from every other value in play, so a step that touches alpha or
    // mixes up the byte order is caught. The second pixel is almost black, to be picked out by the
    // two keys below.
    src.set(0, 0, 77, 255, 0, 0);
    src.set(1, 0, 255, 1, 2, 3);
    int rc = -1;
    ZubTestImage out = zub_run("Negate", src, &rc);
    ASSERT_EQ(rc, ZUB_OK);
    EXPECT_EQ(out.at(0, 0)[0], 77);
    EXPECT_EQ(out.at(0, 0)[1], 0);
    EXPECT_EQ(out.at(0, 0)[2], 255);
    // Since 255 - (255 - v) = v, negating twice must give back every byte.
    EXPECT_EQ(zub_run("Negate", out, &rc), src);

    out = zub_run("Monochrome", src, &rc);
    EXPECT_EQ(out.at(0, 0)[0], 77);
    for (int ch = 1; ch < 4; ++ch)
        EXPECT_EQ(out.at(0, 0)[ch], 76); // 299 x 255 / 1000, rounded

    // The second pixel has exactly the key's colour but alpha 255 against the key's 0, and it
    // still matches, so alpha takes no part in the comparison.
    out = zub_run("ChromaKey [ (argb) 0 1 2 3 ] 0.01", src, &rc);
    EXPECT_EQ(out.at(0, 0)[0], 77);
    EXPECT_EQ(out.at(1, 0)[0], 0);
    EXPECT_EQ(out.at(1, 0)[3], 3) << "keying changes alpha only";

    // The second pixel's brightness is about 1.8 of 255, or 0.007, which is within 0.1 of black.
    // The red pixel's is 76 of 255, about 0.3, so it keeps its alpha.
    out = zub_run("LumaKey 0 0.1", src, &rc);
    EXPECT_EQ(out.at(0, 0)[0], 77);
    EXPECT_EQ(out.at(1, 0)[0], 0);
}

TEST(ZubEffects, NoiseRepeatsExactlyAndChangesTheImage) {
    const ZubTestImage src = zub_pattern(16, 16);
    int rc1 = -1, rc2 = -1;
    const ZubTestImage a = zub_run("Add_Noise 0 0.3 0 1", src, &rc1);
    const ZubTestImage b = zub_run("Add_Noise 0 0.3 0 1", src, &rc2);
    ASSERT_EQ(rc1, ZUB_OK);
    ASSERT_EQ(rc2, ZUB_OK);
    EXPECT_EQ(a, b);
    // Without this check, noise that did nothing at all would pass as repeatable.
    EXPECT_NE(a, src);
    // Grey noise moves the three colour bytes of a grey pixel alike.
    ZubTestImage grey(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            grey.set(x, y, 255, 128, 128, 128);
    // The last number is 0 here and 1 above. The three bytes start equal, so one shared offset
    // leaves them equal even where it is cut off at 0 or 255.
    const ZubTestImage noisy = zub_run("Add_Noise 0 0.3 0 0", grey, &rc1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(noisy.at(x, y)[1], noisy.at(x, y)[2]);
            EXPECT_EQ(noisy.at(x, y)[1], noisy.at(x, y)[3]);
        }
}

/// Opaque black 7 x 7 with a white pixel in the middle.
ZubTestImage white_dot() {
    // The odd size gives an exact middle, with three black pixels on each side of it.
    ZubTestImage dot(7, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            dot.set(x, y, 255, 0, 0, 0);
    dot.set(3, 3, 255, 255, 255, 255);
    return dot;
}

TEST(ZubEffects, FiltersActOnTheirNeighbourhoods) {
    const ZubTestImage dot = white_dot();
    int rc = -1;
    // A box of radius 1 (1 / 7 of the width) spreads the dot over nine pixels.
    ZubTestImage out = zub_run("BlurFilter 0.142857 0.142857 0 1", dot, &rc);
    ASSERT_EQ(rc, ZUB_OK);
    // The box holds nine pixels, one of them white: 255 / 9 = 28.3 gives 28. The pixel at (2, 2)
    // still has the dot in its corner, while (1, 1) is two steps away and stays black.
    EXPECT_EQ(out.at(3, 3)[1], 28);
    EXPECT_EQ(out.at(2, 2)[1], 28);
    EXPECT_EQ(out.at(1, 1)[1], 0);
    EXPECT_EQ(out.at(3, 3)[0], 255);

    // The medians remove a lone speck; the diagonal window sees only the diagonals.
    EXPECT_EQ(zub_run("Median3x3", dot, &rc).at(3, 3)[1], 0);
    EXPECT_EQ(zub_run("MedianX5", dot, &rc).at(3, 3)[1], 0);
    out = zub_run("Outlier3x3 0.5 1", dot, &rc);
    // The dot stands out from its surroundings by the full range, 1.0. That exceeds a threshold of
    // 0.5, so the dot is replaced, but it cannot exceed a threshold of 1, so the next call returns
    // the image unchanged.
    EXPECT_EQ(out.at(3, 3)[1], 0);
    EXPECT_EQ(zub_run("Outlier3x3 1 1", dot, &rc), dot);

    // Edges: nothing on a flat image, a ring around the dot.
    ZubTestImage flat(5, 5);
    // The image is still as constructed, all bytes 0 with alpha included, so equality also shows
    // that alpha is not forced to opaque.
    EXPECT_EQ(zub_run("Edge 0 0 0", flat, &rc), flat);
    out = zub_run("Edge 2 0 1", dot, &rc);
    EXPECT_EQ(out.at(3, 3)[1], 255);
    EXPECT_EQ(out.at(3, 2)[1], 255);
    EXPECT_EQ(out.at(0, 0)[1], 0);
    // A flat image embosses to mid grey, or to itself in colour.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            flat.set(x, y, 255, 10, 90, 200);
    out = zub_run("Emboss 1 0 3 0", flat, &rc);
    // Red was 10 and blue 200, yet both come out as 128: without slope the grey result does not
    // depend on the colour.
    EXPECT_EQ(out.at(2, 2)[1], 128);
    EXPECT_EQ(out.at(2, 2)[3], 128);
    EXPECT_EQ(zub_run("Emboss 1 0 3 1", flat, &rc), flat);
}

// Emboss and Outline lit from each of the dials' eight directions (0 the left, then
// counter-clockwise on screen): on a white square on black, the edge on the side the light
// comes from is bright, the opposite edge dark.
TEST(ZubEffects, EmbossAndOutlineAreLitFromTheirDirection) {
    // The square covers 4 to 7 in both directions, with four black pixels around it, so its edges
    // lie well away from the image border.
    ZubTestImage square(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const int v = x >= 4 && x < 8 && y >= 4 && y < 8 ? 255 : 0;
            square.set(x, y, 255, v, v, v);
        }
    // The way to the light for each direction, in screen steps (y down).
    const int towards[8][2] = {{-1, 0}, {-1, 1}, {0, 1},  {1, 1},
                               {1, 0},  {1, -1}, {0, -1}, {-1, -1}};
    for (int d = 0; d < 8; ++d) {
        // A zero step leaves that coordinate at 5, near the middle of the side. Direction 1, for
        // example, is (-1, 1) and gives the lower left corner (4, 7) as the lit pixel.
        const int dx = towards[d][0], dy = towards[d][1];
        // The square's pixel nearest the light, and the one nearest the shade.
        const int lit_x = dx < 0 ? 4 : dx > 0 ? 7 : 5, lit_y = dy < 0 ? 4 : dy > 0 ? 7 : 5;
        // Taking both coordinates from 11 reflects the point through the centre of the square: (4,
        // 7) becomes (7, 4).
        const int dark_x = 11 - lit_x, dark_y = 11 - lit_y;
        int rc = -1;
        const std::string emboss = "Emboss 0.5 0 " + std::to_string(d) + " 0";
        ZubTestImage out = zub_run(emboss.c_str(), square, &rc);
        ASSERT_EQ(rc, ZUB_OK) << d;
        // Flat areas emboss to 128, so lit means above it and shaded below it.
        EXPECT_GT(out.at(lit_x, lit_y)[1], 128) << emboss;
        EXPECT_LT(out.at(dark_x, dark_y)[1], 128) << emboss;
        for (const char* op : {"0", "1"}) {
            const std::string outline = std::string("Edge ") + op + " " + std::to_string(d) + " 1";
            out = zub_run(outline.c_str(), square, &rc);
            ASSERT_EQ(rc, ZUB_OK) << outline;
            EXPECT_GT(out.at(lit_x, lit_y)[1], 100) << outline;
            // Outlines have no mid grey to fall below, so the shaded edge is plain 0.
            EXPECT_EQ(out.at(dark_x, dark_y)[1], 0) << outline;
        }
    }
}

TEST(ZubEffects, GeometricEffectsMovePixels) {
    const ZubTestImage src = zub_pattern(12, 10);
    const char* moving[] = {
        "Bubble 0 0 1 0.5 1 0.8 0 0",   "Droplet 0 0 0.5 3 0 0.9 0.1 0.4 0.8 0 0",
        "Kscope 0 0 0 0 1 6 0 0.8 2 0", "Mirage 0.5 2 0 0.8 0 0",
        "Pinch 0 0 1.2 45 0.8 0 0",     "Ripple 0.05 0.05 0.3 0.3 0 1 0 0",
        "Shear 0 0 0.3 0 0 1 1 0 0",    "Tilt 0 0 30 10 0 2 1 3 0",
        "Turbulence 0.5 2 3 100 1 0 0", "Vortex 0 0 90 1 0.8 0 0",
        "Waves 0 0 0.5 3 0 1 0 0",
    };
    for (const char* command : moving) {
        int rc = -1;
        EXPECT_NE(zub_run(command, src, &rc), src) << command;
        EXPECT_EQ(rc, ZUB_OK) << command;
    }
    // A half turn about the middle by the affine map: nearest samples land exactly.
    int rc = -1;
    // Pixel centres map onto pixel centres, (x, y) to (11 - x, 9 - y), so all four bytes must
    // match without rounding.
    const ZubTestImage turned = zub_run("Shear 0 0 0 0 180 1 1 0 1", src, &rc);
    ASSERT_EQ(rc, ZUB_OK);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(0, std::memcmp(turned.at(x, y), src.at(11 - x, 9 - y), 4)) << x << ',' << y;
    // Edge mode 3 leaves transparent black where the scaled-down image does not reach.
    const ZubTestImage small = zub_run("Shear 0 0 0 0 0 0.5 0.5 3 1", src, &rc);
    // At half size the picture fills only the middle 6 x 5 pixels. The corner lies outside them,
    // and (6, 5) lies inside and keeps its opaque alpha.
    EXPECT_EQ(small.at(0, 0)[0], 0);
    EXPECT_EQ(small.at(6, 5)[0], 255);
}

/// The motion blur's definition evaluated pixel by pixel on an opaque image: n samples a
/// step apart along the major axis, each the mix of the two lines through whole minors
/// around the pixel, each line read between its two whole minors.
ZubTestImage motion_reference(const ZubTestImage& src, double length_widths, double degrees,
                              bool centred) {
    const int w = src.width, h = src.height;
    // The line is no longer than the image diagonal. For 23 x 17 that is 28.6 pixels, so a length
    // of 2 widths, 46 pixels, is cut to it.
    const double length = std::min(length_widths * w, std::hypot(w, h));
    const double angle = degrees * 3.14159265358979323846 / 180.0;
    // Angles turn counter-clockwise while y grows downwards, hence the minus sign.
    const double ux = std::cos(angle), uy = -std::sin(angle);
    // The major axis is the one the direction follows more closely. Its component is therefore not
    // zero, the division below is sound, and the slope stays within -1 to 1.
    const bool along_x = std::fabs(ux) >= std::fabs(uy);
    const double major = along_x ? ux : uy, slope = (along_x ? uy : ux) / major;
    const int majors = along_x ? w : h, minors = along_x ? h : w;
    // A line of 2 pixels gives three samples, at 0, 1 and 2.
    const int n = int(std::lround(length * std::fabs(major))) + 1;
    // Centred sampling runs from -1 to 1 for three samples; an even count has its extra sample on
    // the positive side. A trailing line covers the pixel and what lies behind it, which is at
    // lower majors when the direction is positive and at higher ones when it is negative.
    const int first = centred ? -((n - 1) / 2) : (major > 0 ? -(n - 1) : 0);
    const auto byte = [&](int k, int q, int ch) {
        return double(along_x ? src.at(k, q)[ch] : src.at(q, k)[ch]);
    };
    // Line r at major k, read between its whole minors.
    const auto on_line = [&](double r, int k, int ch) {
        // The position uses k before it is clamped, so the line keeps its slope beyond the image
        // and only the pixels read are held to the border. At the last minor the fraction is 0 and
        // q1 equals q0, so nothing is read outside.
        const double at = std::clamp(r + slope * k, 0.0, double(minors - 1));
        const int q0 = int(at), q1 = std::min(q0 + 1, minors - 1);
        const int kc = std::clamp(k, 0, majors - 1);
        return byte(kc, q0, ch) + (byte(kc, q1, ch) - byte(kc, q0, ch)) * (at - q0);
    };
    ZubTestImage out(w, h);
    for (int k = 0; k < majors; ++k)
        for (int q = 0; q < minors; ++q) {
            const double place = q - slope * k, r = std::floor(place), f = place - r;
            uint8_t* dst = along_x ? out.at(k, q) : out.at(q, k);
            for (int ch = 0; ch < 4; ++ch) {
                double sum = 0;
                for (int j = first; j < first + n; ++j)
                    sum += (1 - f) * on_line(r, k + j, ch) + f * on_line(r + 1, k + j, ch);
                // A single sample copies the pixel, because mixing two slanted lines would soften
                // it even with no length to blur. The case of 0.01 widths at 30 degrees ends up
                // here.
                dst[ch] = n == 1 ? uint8_t(byte(k, q, ch)) : uint8_t(std::lround(sum / n));
            }
        }
    return out;
}

TEST(ZubEffects, MotionBlurAveragesAlongTheLine) {
    // A dot on black: a horizontal line of three samples spreads it over three pixels.
    const ZubTestImage dot = white_dot();
    int rc = -1;
    ZubTestImage out = zub_run("BlurMotionFilter 0.285714 0 0 1", dot, &rc);
    ASSERT_EQ(rc, ZUB_OK);
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(out.at(x, 3)[1], x >= 2 && x <= 4 ? 85 : 0) << x;
    EXPECT_EQ(out.at(3, 2)[1], 0);
    // Trailing at 45 degrees: the dot is seen by the pixels ahead of it, up and right.
    out = zub_run("BlurMotionFilter 0.404061 45 1 1", dot, &rc);
    // The length is 0.404061 x 7 = 2.83 pixels, which is 2 steps along x at 45 degrees, so three
    // samples of weight 1/3 give 85. The fourth pixel is out of reach, and (2, 4), behind the dot,
    // sees nothing.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out.at(3 + i, 3 - i)[2], i < 3 ? 85 : 0) << i;
    EXPECT_EQ(out.at(2, 4)[2], 0);

    // Any angle, either kind, lines longer than the image: the running sums give the mean
    // the definition gives sample by sample.
    const ZubTestImage src = zub_pattern(23, 17);
    struct Case {
        double length, degrees;
        int kind;
    };
    // The angles make either axis the major one, in both directions along it, with centred and
    // trailing lines among them.
    for (const Case& c : {Case{0.3, 0, 0}, Case{0.3, 20, 0}, Case{0.5, 100, 1}, Case{2, 200, 0},
                          Case{0.4, -63, 1}, Case{0.2, 315, 1}, Case{0.01, 30, 0}}) {
        const std::string command = "BlurMotionFilter " + std::to_string(c.length) + " " +
                                    std::to_string(c.degrees) + " " + std::to_string(c.kind) + " 1";
        out = zub_run(command.c_str(), src, &rc);
        ASSERT_EQ(rc, ZUB_OK) << command;
        const ZubTestImage expected = motion_reference(src, c.length, c.degrees, c.kind == 0);
        int worst = 0;
        for (std::size_t i = 0; i < out.bytes.size(); ++i)
            worst = std::max(worst, std::abs(int(out.bytes[i]) - int(expected.bytes[i])));
        // One level of difference is allowed, for rounding only.
        EXPECT_LE(worst, 1) << command;
    }
}

struct ProgressLog {
    std::vector<ZUB_CallData> calls;
    // A negative value lets the run go to its end.
    int stop_after = -1;
};

int log_progress(const ZUB_CallData* data, void* user) {
    auto* log = static_cast<ProgressLog*>(user);
    log->calls.push_back(*data);
    // With stop_after at 2 the first two reports return 1 and the third returns 0, so a stopped
    // run logs three calls.
    return log->stop_after < 0 || int(log->calls.size()) <= log->stop_after;
}

TEST(ZubEffects, ProgressRunsFromZeroToTotalAndStopsOnRequest) {
    const ZubTestImage src = zub_pattern(5, 4);
    ProgressLog log;
    const ZUB_Progress progress{log_progress, &log};
    int rc = -1;
    zub_run("Negate", src, &rc, nullptr, &progress);
    ASSERT_EQ(rc, ZUB_OK);
    // One report of 0 before the work, then one for each of the four rows.
    ASSERT_EQ(log.calls.size(), 5u);
    EXPECT_EQ(log.calls.front().current, 0);
    EXPECT_EQ(log.calls.back().current, log.calls.back().total);
    EXPECT_EQ(log.calls.front().id, 26) << "Negate is the 26th word";

    for (const char* command : {"Negate", "BlurFilter 0.2 0.2 2 3", "BlurMotionFilter 0.5 0 0 2",
                                "Vortex 0 0 90 1 0.8 0 0"}) {
        // Cleared in place, because progress holds the address of this same log.
        log = ProgressLog();
        log.stop_after = 2;
        zub_run(command, src, &rc, nullptr, &progress);
        EXPECT_EQ(rc, ZUB_ERROR_CANCELLED) << command;
        EXPECT_EQ(log.calls.size(), 3u) << command << ": no report after the stop";
    }
}

} // namespace
