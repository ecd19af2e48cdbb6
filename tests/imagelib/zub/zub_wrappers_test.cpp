/*
 * Checks the command texts that the wrappers build and the formatter that turns numbers into them.
 * A table pairs each expected text with two callables, one writing into a given image and one
 * returning a new image; the test runs both with no answer set, so libzub must accept the text,
 * and compares what the recorder caught. The formatter is then tested directly for digits,
 * refusals and locale. There is no fixture here, so the table test clears the recorder itself,
 * before each row and after the last.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <string>

#include "core/model/image_exports.h"
#include "quor105.h"
#include "zub/zub_command_text.h"
#include "zub_recorder.h"

namespace {

// One row of the table. Both callables take two sources so that one loop can serve them; rows for
// one-source wrappers leave the last parameter unnamed and ignore it.
struct WrapperCase {
    // Compared character for character, so spaces, brackets and the number of decimals count. It
    // also labels the row in failure messages.
    const char* text;
    std::function<int(dDirectImage* dst, const dDirectImage* src, const dDirectImage* src2)>
        in_place;
    // The caller owns the image returned and has to destroy it.
    std::function<dDirectImage*(const dDirectImage* src, const dDirectImage* src2)> creating;
};

using D = dDirectImage;
using C = const dDirectImage;
// Four different values, so a wrapper that sends the channels in another order than "255 1 2 3" is
// caught.
const ARGB kColour(255, 1, 2, 3); // alpha, red, green, blue

// Every wrapper with typical numbers (most as the composer's effects pass them) and the
// text it must send.
const WrapperCase kCases[] = {
    {"Add", [](D* d, C* a, C* b) { return dZUBAddImage(d, a, b); },
     [](C* a, C* b) { return dZUBAddImage(a, b); }},
    {"And", [](D* d, C* a, C* b) { return dZUBAndImage(d, a, b); },
     [](C* a, C* b) { return dZUBAndImage(a, b); }},
    {"Max", [](D* d, C* a, C* b) { return dZUBMaxImage(d, a, b); },
     [](C* a, C* b) { return dZUBMaxImage(a, b); }},
    {"Min", [](D* d, C* a, C* b) { return dZUBMinImage(d, a, b); },
     [](C* a, C* b) { return dZUBMinImage(a, b); }},
    {"MUL", [](D* d, C* a, C* b) { return dZUBMulImage(d, a, b); },
     [](C* a, C* b) { return dZUBMulImage(a, b); }},
    {"Or", [](D* d, C* a, C* b) { return dZUBOrImage(d, a, b); },
     [](C* a, C* b) { return dZUBOrImage(a, b); }},
    {"Sub", [](D* d, C* a, C* b) { return dZUBSubImage(d, a, b); },
     [](C* a, C* b) { return dZUBSubImage(a, b); }},
    {"Xor", [](D* d, C* a, C* b) { return dZUBXorImage(d, a, b); },
     [](C* a, C* b) { return dZUBXorImage(a, b); }},
    {"Wipe 2 0.250000 0.100000 [ -0.500000 0.500000 ] 30.000000 1.000000 2.000000 [ 8 4 ] "
     "1.500000 [ (argb) 255 1 2 3 ]",
     [](D* d, C* a, C* b) {
         // The first 2 is an integer and prints bare, while 0.25f prints as 0.250000. The dSize
         // becomes the bracketed pair "[ 8 4 ]", and the colour closes the text after 1.5f.
         return dZUBWipeImage(d, a, b, 2, 0.25f, 0.1f, -0.5f, 0.5f, 30.0f, 1.0f, 2.0f, dSize(8, 4),
                              1.5f, kColour);
     },
     [](C* a, C* b) {
         return dZUBWipeImage(a, b, 2, 0.25f, 0.1f, -0.5f, 0.5f, 30.0f, 1.0f, 2.0f, dSize(8, 4),
                              1.5f, kColour);
     }},
    {"Add_Noise 0.000000 0.500000 0.000000 0",
     [](D* d, C* s, C*) { return dZUBAddNoiseImage(d, s, 0.0f, 0.5f, 0.0f, 0); },
     [](C* s, C*) { return dZUBAddNoiseImage(s, 0.0f, 0.5f, 0.0f, 0); }},
    {"BlurFilter 0.125000 0.125000 2 1",
     [](D* d, C* s, C*) { return dZUBBlurFilterImage(d, s, 0.125f, 0.125f, 2, 1); },
     [](C* s, C*) { return dZUBBlurFilterImage(s, 0.125f, 0.125f, 2, 1); }},
    {"BlurMotionFilter 0.250000 330.000000 0 1",
     [](D* d, C* s, C*) { return dZUBBlurMotionFilterImage(d, s, 0.25f, 330.0f, 0, 1); },
     [](C* s, C*) { return dZUBBlurMotionFilterImage(s, 0.25f, 330.0f, 0, 1); }},
    {"Bubble 0.000000 0.000000 1.000000 0.500000 1.000000 0.800000 0 0",
     [](D* d, C* s, C*) { return dZUBBubbleImage(d, s, 0, 0, 1.0f, 0.5f, 1.0f, 0.8f, 0, 0); },
     [](C* s, C*) { return dZUBBubbleImage(s, 0, 0, 1.0f, 0.5f, 1.0f, 0.8f, 0, 0); }},
    {"ChromaKey [ (argb) 255 1 2 3 ] 0.500000",
     [](D* d, C* s, C*) { return dZUBChromaKeyImage(d, s, kColour, 0.5f); },
     [](C* s, C*) { return dZUBChromaKeyImage(s, kColour, 0.5f); }},
    {"Convolve 3 3 0 0.000000 -1.000000 0.000000 -1.000000 5.000000 -1.000000 0.000000 "
     "-1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000",
     [](D* d, C* s, C*) {
         // After the integers 3 3 0 come sixteen numbers: nine for the 3 x 3 kernel and seven
         // zeros that fill the remaining places. They are written here as integers but print with
         // six decimals, because the text depends on the wrapper's parameter types, not on the
         // literals.
         return dZUBConvolveImage(d, s, 3, 3, 0, 0, -1, 0, -1, 5, -1, 0, -1, 0, 0, 0, 0, 0, 0, 0,
                                  0);
     },
     [](C* s, C*) {
         return dZUBConvolveImage(s, 3, 3, 0, 0, -1, 0, -1, 5, -1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0);
     }},
    {"Droplet 0.000000 0.000000 0.500000 3.000000 0.000000 0.500000 0.100000 0.400000 "
     "0.800000 0 0",
     [](D* d, C* s, C*) {
         // The nine leading values print as floats and the last two as integers, so a plain 0
         // gives 0.000000 at the front and 0 at the end.
         return dZUBDropletImage(d, s, 0, 0, 0.5f, 3.0f, 0, 0.5f, 0.1f, 0.4f, 0.8f, 0, 0);
     },
     [](C* s, C*) {
         return dZUBDropletImage(s, 0, 0, 0.5f, 3.0f, 0, 0.5f, 0.1f, 0.4f, 0.8f, 0, 0);
     }},
    {"Edge 0 2 1", [](D* d, C* s, C*) { return dZUBEdgeImage(d, s, 0, 2, 1); },
     [](C* s, C*) { return dZUBEdgeImage(s, 0, 2, 1); }},
    {"Emboss 0.500000 0 1 0", [](D* d, C* s, C*) { return dZUBEmbossImage(d, s, 0.5f, 0, 1, 0); },
     [](C* s, C*) { return dZUBEmbossImage(s, 0.5f, 0, 1, 0); }},
    {"Kscope 0.000000 0.000000 0.000000 0.000000 1.000000 20.000000 0 0.800000 2 0",
     [](D* d, C* s, C*) {
         // The seventh value is an integer between floats, so this row also catches a wrapper that
         // groups its numbers by type instead of keeping their order.
         return dZUBKscopeImage(d, s, 0, 0, 0.0f, 0.0f, 1.0f, 20.0f, 0, 0.8f, 2, 0);
     },
     [](C* s, C*) { return dZUBKscopeImage(s, 0, 0, 0.0f, 0.0f, 1.0f, 20.0f, 0, 0.8f, 2, 0); }},
    {"LumaKey 0.000000 0.100000", [](D* d, C* s, C*) { return dZUBLumaKeyImage(d, s, 0, 0.1f); },
     [](C* s, C*) { return dZUBLumaKeyImage(s, 0, 0.1f); }},
    {"Median3x3", [](D* d, C* s, C*) { return dZUBMedian3x3Image(d, s); },
     [](C* s, C*) { return dZUBMedian3x3Image(s); }},
    {"MedianX5", [](D* d, C* s, C*) { return dZUBMedianX5Image(d, s); },
     [](C* s, C*) { return dZUBMedianX5Image(s); }},
    {"Mirage 0.200000 3.000000 0.000000 0.800000 0 0",
     [](D* d, C* s, C*) { return dZUBMirageImage(d, s, 0.2f, 3.0f, 0.0f, 0.8f, 0, 0); },
     [](C* s, C*) { return dZUBMirageImage(s, 0.2f, 3.0f, 0.0f, 0.8f, 0, 0); }},
    {"Monochrome", [](D* d, C* s, C*) { return dZUBMonochromeImage(d, s); },
     [](C* s, C*) { return dZUBMonochromeImage(s); }},
    {"Mul_Noise 0.000000 0.500000", [](D* d, C* s, C*) { return dZUBMulNoiseImage(d, s, 0, 0.5f); },
     [](C* s, C*) { return dZUBMulNoiseImage(s, 0, 0.5f); }},
    {"Negate", [](D* d, C* s, C*) { return dZUBNegateImage(d, s); },
     [](C* s, C*) { return dZUBNegateImage(s); }},
    {"Outlier3x3 0.200000 0", [](D* d, C* s, C*) { return dZUBOutlier3x3Image(d, s, 0.2f, 0); },
     [](C* s, C*) { return dZUBOutlier3x3Image(s, 0.2f, 0); }},
    {"OutlierX5 0.200000 1", [](D* d, C* s, C*) { return dZUBOutlierX5Image(d, s, 0.2f, 1); },
     [](C* s, C*) { return dZUBOutlierX5Image(s, 0.2f, 1); }},
    {"Pinch 0.000000 0.000000 1.200000 45.000000 0.800000 0 0",
     [](D* d, C* s, C*) { return dZUBPinchImage(d, s, 0, 0, 1.2f, 45.0f, 0.8f, 0, 0); },
     [](C* s, C*) { return dZUBPinchImage(s, 0, 0, 1.2f, 45.0f, 0.8f, 0, 0); }},
    {"Ripple 0.010000 0.020000 0.100000 0.200000 90.000000 0.800000 1 1",
     [](D* d, C* s, C*) {
         // The leading values differ, so swapped arguments show. 0.01f is slightly below 0.01 once
         // widened to double, and six decimals round it back to 0.010000.
         return dZUBRippleImage(d, s, 0.01f, 0.02f, 0.1f, 0.2f, 90.0f, 0.8f, 1, 1);
     },
     [](C* s, C*) { return dZUBRippleImage(s, 0.01f, 0.02f, 0.1f, 0.2f, 90.0f, 0.8f, 1, 1); }},
    {"Sharpen 0.200000 0.500000 0.000000 1.000000",
     [](D* d, C* s, C*) { return dZUBSharpenImage(d, s, 0.2f, 0.5f, 0.0f, 1.0f); },
     [](C* s, C*) { return dZUBSharpenImage(s, 0.2f, 0.5f, 0.0f, 1.0f); }},
    {"Shear 0.000000 0.000000 0.200000 0.000000 10.000000 1.000000 1.000000 2 0",
     [](D* d, C* s, C*) { return dZUBShearImage(d, s, 0, 0, 0.2f, 0, 10.0f, 1, 1, 2, 0); },
     [](C* s, C*) { return dZUBShearImage(s, 0, 0, 0.2f, 0, 10.0f, 1, 1, 2, 0); }},
    {"Tilt 0.000000 0.000000 20.000000 -10.000000 5.000000 2.000000 1.000000 3 0",
     [](D* d, C* s, C*) { return dZUBTiltImage(d, s, 0, 0, 20.0f, -10.0f, 5.0f, 2, 1, 3, 0); },
     [](C* s, C*) { return dZUBTiltImage(s, 0, 0, 20.0f, -10.0f, 5.0f, 2, 1, 3, 0); }},
    {"Turbulence 0.200000 1.000000 5.000000 100.000000 0.800000 0 0",
     [](D* d, C* s, C*) { return dZUBTurbulenceImage(d, s, 0.2f, 1.0f, 5.0f, 100.0f, 0.8f, 0, 0); },
     [](C* s, C*) { return dZUBTurbulenceImage(s, 0.2f, 1.0f, 5.0f, 100.0f, 0.8f, 0, 0); }},
    {"Vortex 0.000000 0.000000 270.000000 1.000000 0.800000 0 0",
     [](D* d, C* s, C*) { return dZUBVortexImage(d, s, 0, 0, 270.0f, 1.0f, 0.8f, 0, 0); },
     [](C* s, C*) { return dZUBVortexImage(s, 0, 0, 270.0f, 1.0f, 0.8f, 0, 0); }},
    {"Waves 0.000000 0.000000 0.500000 3.000000 0.000000 0.800000 0 0",
     [](D* d, C* s, C*) { return dZUBWavesImage(d, s, 0, 0, 0.5f, 3.0f, 0.0f, 0.8f, 0, 0); },
     [](C* s, C*) { return dZUBWavesImage(s, 0, 0, 0.5f, 3.0f, 0.0f, 0.8f, 0, 0); }},
};

// Both forms of every wrapper send the same text, and libzub accepts it.
TEST(ZubWrappers, EveryWrapperSendsItsCommandText) {
    const dDirectImage a = make_image(9, 7, 0xff336699u), b = make_image(9, 7, 0x80a0b0c0u);
    for (const WrapperCase& c : kCases) {
        // Cleared for each row, so index 0 is the call into dst and index 1 the call that creates
        // an image. It also makes sure no answer is set, so a result of 0 comes from libzub.
        zub_recorder().reset();
        dDirectImage dst = make_image(9, 7);
        EXPECT_EQ(c.in_place(&dst, &a, &b), 0) << c.text;
        dDirectImage* made = c.creating(&a, &b);
        EXPECT_NE(made, nullptr) << c.text;
        dDestroyDirectImage(made);
        // One call from each form. A wrapper that sent a helper command as well would fail here,
        // and stopping keeps the indexing below within range.
        ASSERT_EQ(zub_recorder().calls.size(), 2u) << c.text;
        EXPECT_EQ(zub_recorder().calls[0].command, c.text);
        EXPECT_EQ(zub_recorder().calls[1].command, c.text);
    }
    // Leaves no calls behind for tests that run later in the same process.
    zub_recorder().reset();
}

TEST(ZubWrappers, SrtIsAStubThatTouchesNothing) {
    dDirectImage src = make_image(4, 4), dst = make_image(4, 4);
    // Two different errors are planted beforehand, so an error that is cleared, replaced or copied
    // from one image to the other would show.
    src.set_error(dErrInvalidArg);
    dst.set_error(dErrRead);
    EXPECT_EQ(dZUBSRTImage(&dst, &src, 1, 2, 3, 4, 5, 6, 0, 0), dErrFailure);
    EXPECT_EQ(dZUBSRTImage(&src, 1, 2, 3, 4, 5, 6, 0, 0), nullptr);
    EXPECT_EQ(src.error(), dErrInvalidArg);
    EXPECT_EQ(dst.error(), dErrRead);
}

TEST(ZubCommandText, FillsPlaceholdersInOrderAndRefusesMismatches) {
    char text[dZUBCommandCapacity];
    // Integers and floating values are mixed in one list, and each has to suit the placeholder at
    // its position.
    EXPECT_TRUE(
        dZUBFormatCommand(text, "ChromaKey [ (argb) %d %d %d %d ] %f", {255, 1, 2, 3, 0.5}));
    EXPECT_STREQ(text, "ChromaKey [ (argb) 255 1 2 3 ] 0.500000");
    // The same digits as C's "%f" and "%d", for floats as the wrappers widen them.
    for (float f : {0.0f, -0.0f, 1e-7f, 0.8f, -1.5f, 270.0f, 123456.789f, 3.4e38f, -3.4e38f}) {
        // The smallest int is written as a subtraction because 2147483648 does not fit an int as a
        // literal.
        for (int i : {0, -7, 2147483647, -2147483647 - 1}) {
            char expected[dZUBCommandCapacity];
            // The C library supplies the expected text. The floats include -0.0f, which keeps its
            // sign as -0.000000, 1e-7f, which rounds to 0.000000, and 3.4e38f, which needs 39
            // digits before the point.
            std::snprintf(expected, sizeof expected, "X %f %d", double(f), i);
            EXPECT_TRUE(dZUBFormatCommand(text, "X %f %d", {f, i}));
            EXPECT_STREQ(text, expected);
        }
    }

    // A floating value is not cut down to fit %d. The buffer still holds the last text of the loop
    // above, so finding it empty shows that a refusal clears it.
    EXPECT_FALSE(dZUBFormatCommand(text, "X %d", {1.5}));
    EXPECT_STREQ(text, "");
    // The reverse is refused as well: an integer is not widened for %f, so the caller has to pass
    // 1.0.
    EXPECT_FALSE(dZUBFormatCommand(text, "X %f", {1}));
    // Too few values and, on the next line, too many are both refused, so the count must match
    // exactly.
    EXPECT_FALSE(dZUBFormatCommand(text, "X %f %f", {1.0}));
    EXPECT_FALSE(dZUBFormatCommand(text, "X %f", {1.0, 2.0}));
    // A text that does not fit the buffer is refused outright rather than sent shortened.
    const std::string long_format(2000, 'a');
    EXPECT_FALSE(dZUBFormatCommand(text, long_format.c_str(), {}));
    EXPECT_STREQ(text, "");
}

TEST(ZubCommandText, NumbersIgnoreTheLocale) {
    // The name is copied into a string because a later setlocale call may overwrite the storage it
    // returns.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // The second locale is tried only if the first is not installed. A failed setlocale changes
    // nothing, so the skip needs no restoring.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    char text[dZUBCommandCapacity];
    // A comma locale would make printf write 0,250000. The check does not stop the test on
    // failure, so the line that restores the locale still runs.
    EXPECT_TRUE(dZUBFormatCommand(text, "LumaKey %f %f", {0.25, 0.5}));
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_STREQ(text, "LumaKey 0.250000 0.500000");
}

} // namespace
