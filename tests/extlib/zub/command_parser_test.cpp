/*
 * Checks the parser that turns a command text into an id plus separate float and int arrays. One
 * table holds a sample text for each command word, and its order must match the library's own
 * command table, because the first test pairs the two by position. The other tests cover texts
 * that must be rejected with ZUB_ERROR_COMMAND and the longest text accepted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zub/zub.h"
#include "zub/zub_command.h"

namespace {

struct ParseCase {
    const char* text;
    int floats;
    int ints;
};

// One text per word, as the image library's wrappers print them.
const ParseCase kEveryCommand[] = {
    {"Add", 0, 0},
    {"And", 0, 0},
    {"Max", 0, 0},
    {"Min", 0, 0},
    {"MUL", 0, 0},
    {"Or", 0, 0},
    {"Sub", 0, 0},
    {"Xor", 0, 0},
    {"Wipe 1 0.500000 0.100000 [ 0.000000 0.000000 ] 45.000000 1.000000 1.000000 [ 16 16 ] "
     "2.000000 [ (argb) 255 10 20 30 ]",
     8, 7},
    {"Add_Noise 0.000000 0.500000 0.000000 0", 3, 1},
    {"BlurFilter 0.020000 0.020000 2 1", 2, 2},
    {"BlurMotionFilter 0.100000 360.000000 0 1", 2, 2},
    {"Bubble 0.000000 0.000000 1.000000 0.500000 1.000000 0.800000 0 0", 6, 2},
    {"ChromaKey [ (argb) 255 1 2 3 ] 0.500000", 1, 4},
    {"Convolve 3 3 0 0.000000 -1.000000 0.000000 -1.000000 5.000000 -1.000000 0.000000 "
     "-1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000",
     16, 3},
    {"Droplet 0.000000 0.000000 0.500000 3.000000 0.000000 0.500000 0.100000 0.400000 "
     "0.800000 0 0",
     9, 2},
    {"Edge 0 1 0", 0, 3},
    {"Emboss 0.500000 0 1 0", 1, 3},
    {"Kscope 0.000000 0.000000 0.000000 0.000000 1.000000 20.000000 0 0.800000 2 0", 7, 3},
    {"LumaKey 0.000000 0.100000", 2, 0},
    {"Median3x3", 0, 0},
    {"MedianX5", 0, 0},
    {"Mirage 0.200000 3.000000 0.000000 0.800000 0 0", 4, 2},
    {"Monochrome", 0, 0},
    {"Mul_Noise 0.000000 0.500000", 2, 0},
    {"Negate", 0, 0},
    {"Outlier3x3 0.200000 0", 1, 1},
    {"OutlierX5 0.200000 1", 1, 1},
    {"Pinch 0.000000 0.000000 1.200000 45.000000 0.800000 0 0", 5, 2},
    {"Ripple 0.010000 0.010000 0.100000 0.100000 0.000000 0.800000 0 0", 6, 2},
    {"Sharpen 0.200000 0.500000 0.000000 1.000000", 4, 0},
    {"Shear 0.000000 0.000000 0.200000 0.000000 10.000000 1.000000 1.000000 0 0", 7, 2},
    {"Tilt 0.000000 0.000000 20.000000 0.000000 0.000000 2.000000 1.000000 3 0", 7, 2},
    {"Turbulence 0.200000 1.000000 5.000000 100.000000 0.800000 0 0", 5, 2},
    {"Vortex 0.000000 0.000000 270.000000 1.000000 0.800000 0 0", 5, 2},
    {"Waves 0.000000 0.000000 0.500000 3.000000 0.000000 0.800000 0 0", 6, 2},
};

TEST(ZubCommandParser, EveryWordParsesWithItsNumbersInOrder) {
    std::size_t count = 0;
    zub::command_table(&count);
    // Has to be fatal: the loop below indexes kEveryCommand up to the library's count, so a
    // shorter table here would be read past its end.
    ASSERT_EQ(count, std::size(kEveryCommand)) << "a word of the table has no case here";
    for (std::size_t k = 0; k < count; ++k) {
        const ParseCase& c = kEveryCommand[k];
        zub::Command parsed;
        ASSERT_EQ(zub::parse_command(c.text, parsed), ZUB_OK) << c.text;
        // Ids are one-based table positions, so Add at index 0 has id 1 and Wipe at index 8 has id
        // 9. A case inserted out of order fails here and at every index it shifts.
        EXPECT_EQ(parsed.id, int(k) + 1) << c.text;
        // Searching backwards from position 0 can only match at the start, which makes this a
        // "begins with" test.
        EXPECT_EQ(std::string(c.text).rfind(parsed.spec->word, 0), 0u) << c.text;
        EXPECT_EQ(parsed.float_count, c.floats) << c.text;
        EXPECT_EQ(parsed.int_count, c.ints) << c.text;
    }
    // Wipe mixes both types, so it shows that each array fills in text order on its own. The
    // floats run 0.5, 0.1, 0, 0, 45, which puts 45 at f[4]. The ints run 1, 16, 16, 255, 10, 20,
    // 30, which puts the first 16 at i[1] and the last colour value at i[6].
    zub::Command wipe;
    ASSERT_EQ(zub::parse_command(kEveryCommand[8].text, wipe), ZUB_OK);
    EXPECT_EQ(wipe.i[0], 1);
    EXPECT_DOUBLE_EQ(wipe.f[4], 45.0);
    EXPECT_EQ(wipe.i[1], 16);
    EXPECT_EQ(wipe.i[6], 30);
}

TEST(ZubCommandParser, MalformedTextsFailCleanly) {
    const char* bad[] = {
        "",
        "   ",
        "add",                                // words are matched exactly
        "Mul",                                // the product's word is "MUL"
        "Frobnicate 1 2",                     // unknown word
        "Negate 1",                           // left over
        "LumaKey 0.1",                        // missing number
        "LumaKey 0.1 x",                      // not a number
        "LumaKey 0.1 0.2x",                   // trailing garbage
        "LumaKey nan 0.2",                    // not finite
        "LumaKey inf 0.2",                    //
        "LumaKey 1e999 0.2",                  // does not fit a double
        "Edge 0 1.5 0",                       // a float where an int belongs
        "Edge 0 2147483648 0",                // does not fit an int
        "Edge 0 +1 0",                        // "%d" never prints a plus
        "ChromaKey ( 255 1 2 3 ) 0.5",        // wrong brackets
        "ChromaKey [ (rgba) 255 1 2 3 ] 0.5", //
        "ChromaKey [ (argb) 255 1 2 3 0.5",   // missing bracket
    };
    for (const char* text : bad) {
        // A fresh Command for each text, so nothing left by an earlier parse can affect the
        // result.
        zub::Command parsed;
        EXPECT_EQ(zub::parse_command(text, parsed), ZUB_ERROR_COMMAND) << '"' << text << '"';
    }
    zub::Command parsed;
    // A null text has to be reported as an error like any other bad text, not dereferenced.
    EXPECT_EQ(zub::parse_command(nullptr, parsed), ZUB_ERROR_COMMAND);
}

TEST(ZubCommandParser, TextsUpToTheLimitAreRead) {
    // Spaces around tokens are allowed, so a text can be padded to any length.
    std::string text = "Negate";
    // Pads the six letters with trailing spaces to exactly ZUB_MAX_COMMAND characters, not
    // counting the terminator. The limit itself is still accepted.
    text.resize(ZUB_MAX_COMMAND, ' ');
    zub::Command parsed;
    EXPECT_EQ(zub::parse_command(text.c_str(), parsed), ZUB_OK);
    // The same command with one more space fails, so length alone decides.
    text += ' ';
    EXPECT_EQ(zub::parse_command(text.c_str(), parsed), ZUB_ERROR_COMMAND);
    // Over a million digits after "0." still spell a well-formed fraction just under 0.78, so the
    // text is refused for its length and not for its syntax or range.
    std::string huge(1 << 20, '7');
    huge = "LumaKey 0.1 0." + huge;
    EXPECT_EQ(zub::parse_command(huge.c_str(), parsed), ZUB_ERROR_COMMAND);
}

} // namespace
