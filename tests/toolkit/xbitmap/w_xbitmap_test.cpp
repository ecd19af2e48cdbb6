/*
 * Feeds small XBM texts to wXbitmap::parse through a string stream and checks the sizes, hot spot
 * and packed rows it keeps, then the 1-bit DIB that NewXbitmapDib makes of them. Each case parses
 * into a fresh wXbitmap, so nothing carries over from one to the next. The tests separate two
 * outcomes that both leave bits() null: input without a recognised array still parses, while an
 * array that cannot be filled makes the parse fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/display/kro_dib.h"
#include "toolkit/xbitmap/w_xbitmap.h"

namespace {

// The null test comes before the pointer arithmetic, so an object without an array gives an empty
// vector. The braces pick the vector's iterator-range constructor, since pointers cannot be
// elements of type uint8_t.
std::vector<uint8_t> bytes_of(const wXbitmap& xbm) {
    if (!xbm.bits()) return {};
    return {xbm.bits(), xbm.bits() + xbm.bits_size()};
}

bool parse(wXbitmap& xbm, const std::string& text) {
    std::istringstream in(text);
    return xbm.parse(in);
}

const char* kSize = "#define foo_width 16\n#define foo_height 2\n";

} // namespace

// Each byte is mirrored, so 0x01 is stored as 0x80. A short gives its high byte first: 0x0180
// splits into 0x01 and 0x80, which become 0x80 and 0x01, the same row that the two char values
// produce.
TEST(XBitmap, ValuesAreBitReversedIntoRows) {
    struct Case {
        const char* declaration;
        const char* values;
        std::vector<uint8_t> rows;
    } cases[] = {
        {"static char foo_bits[] = {", "0x01, 0x80, 0xff, 0x00 }", {0x80, 0x01, 0xff, 0x00}},
        {"static unsigned char foo_bits[] = {", "0x01,0x80,\r\n0xff,0x00}", {0x80, 0x01, 0xff, 0}},
        {"static short foo_bits[] = {", "0x0180, 0x00ff }", {0x80, 0x01, 0x00, 0xff}},
        // Values on the line of the brace are not read: the array starts on the next line.
        {"static char foo_bits[] = { 0x33, 0x44,", "0x01, 0x80, 0xff, 0x00 }", {0x80, 1, 0xff, 0}},
    };
    for (const Case& c : cases) {
        wXbitmap xbm;
        // ASSERT rather than EXPECT, because the sizes and rows compared below mean nothing after
        // a failed parse.
        ASSERT_TRUE(parse(xbm, std::string(kSize) + c.declaration + "\n" + c.values + ";\n"))
            << c.declaration;
        EXPECT_EQ(xbm.width(), 16);
        EXPECT_EQ(xbm.height(), 2);
        EXPECT_EQ(xbm.row_bytes(), 2);
        EXPECT_EQ(bytes_of(xbm), c.rows) << c.declaration;
    }
}

// A row takes whole values of the declared type: 20 pixels need two shorts, so 4 bytes, but only
// three chars, so 3 bytes. With a height of 1, bits_size() equals one row.
TEST(XBitmap, RowBytesHoldWholeValues) {
    struct Case {
        int width;
        const char* type;
        int row_bytes;
    } cases[] = {{20, "short", 4}, {28, "short", 4}, {4, "short", 2}, {16, "short", 2},
                 {9, "char", 2},   {20, "char", 3},  {1, "char", 1}};
    for (const Case& c : cases) {
        std::string values;
        // Four values are enough for the widest case, which uses three chars; the surplus must not
        // make the parse fail.
        for (int i = 0; i < 4; ++i)
            values += "0xFFFF, ";
        wXbitmap xbm;
        ASSERT_TRUE(parse(xbm, "#define a_width " + std::to_string(c.width) +
                                   "\n#define a_height 1\nstatic " + c.type + " a_bits[] = {\n" +
                                   values + "};\n"));
        EXPECT_EQ(xbm.row_bytes(), c.row_bytes) << c.width << " " << c.type;
        EXPECT_EQ(xbm.bits_size(), c.row_bytes);
    }
}

TEST(XBitmap, LinesOfOtherFormsAreIgnored) {
    const char* ignored[] = {
        "static unsigned short foo_bits[] = {", // only char may follow unsigned
        "static char foo_bits[]={",             // not three separate tokens
        "static char foo_bits[] ={",
        "static int foo_bits[] = {",
        "char foo_bits[] = {",
        "static char foo_data[] = {",
    };
    for (const char* line : ignored) {
        wXbitmap xbm;
        // An unrecognised declaration is no error: the line of values after it is passed over too,
        // and only the missing bits show that no array was read.
        EXPECT_TRUE(parse(xbm, std::string(kSize) + line + "\n0x01, 0x80, 0xff, 0x00 };\n"))
            << line;
        EXPECT_EQ(xbm.bits(), nullptr) << line;
        EXPECT_EQ(NewXbitmapDib(xbm), nullptr);
    }

    wXbitmap sizes_only; // the input ends before any array
    EXPECT_TRUE(parse(sizes_only, kSize));
    EXPECT_EQ(sizes_only.bits(), nullptr);
    EXPECT_EQ(NewXbitmapDib(sizes_only), nullptr);
}

// A name may be the bare suffix, as "width" is, or carry a prefix. "_hot" has one character before
// "hot" and sets neither coordinate, an unknown suffix is skipped, and the last line, whose value
// is not a number, leaves the height at 1.
TEST(XBitmap, DefinitionsBySuffix) {
    wXbitmap xbm;
    ASSERT_TRUE(parse(xbm, "#define width 3\n#define img_height 1\n#define a_x_hot 2\n"
                           "#define _hot 9\n#define y_hot 1\n#define b_depth 7\n"
                           "#define img_height x\n"));
    EXPECT_EQ(xbm.width(), 3);
    EXPECT_EQ(xbm.height(), 1);
    EXPECT_EQ(xbm.x_hot(), 2);
    EXPECT_EQ(xbm.y_hot(), 1); // "y_hot" has two characters before "hot"
}

TEST(XBitmap, BadInputFailsWithoutBits) {
    const char* inputs[] = {
        // The array before a positive size.
        "#define foo_width 16\nstatic char foo_bits[] = {\n0x01, 0x02 };\n",
        "#define foo_width 16\n#define foo_height 0\nstatic char foo_bits[] = {\n0x01 };\n",
        // The values end with the input.
        "#define foo_width 16\n#define foo_height 2\nstatic char foo_bits[] = {\n0x01, 0x80, 0xff",
        // A size that the rest of the input could never fill is refused before allocating.
        ("#define foo_width 2000000000\n#define foo_height 2000000000\n"
         "static char foo_bits[] = {\n0x01, 0x80 };\n"),
        "#define foo_width 64\n#define foo_height 64\nstatic char foo_bits[] = {\n0x01 };\n",
    };
    // The 64 by 64 case needs 8 * 64 = 512 char values and offers one, so it fails just as the
    // huge size does.
    for (const char* input : inputs) {
        wXbitmap xbm;
        EXPECT_FALSE(parse(xbm, input)) << input;
        EXPECT_EQ(xbm.bits(), nullptr);
    }
}

// The comment opener and the stars make 2 + 252 = 254 characters, so the split has to fall right
// before "#define" for the width to be seen.
TEST(XBitmap, LongLinesAreSplit) {
    // A definition pushed past the line length starts a line of its own.
    std::string text = "/*" + std::string(252, '*') + "#define foo_width 16\n" +
                       "#define foo_height 2\nstatic char foo_bits[] = {\n0x01,0x80,0xff,0x00};\n";
    wXbitmap xbm;
    ASSERT_TRUE(parse(xbm, text));
    EXPECT_EQ(xbm.width(), 16);
    EXPECT_EQ(bytes_of(xbm), (std::vector<uint8_t>{0x80, 0x01, 0xff, 0x00}));
}

// Set bits are black, as table entry 1 is. 0x0001 becomes the bytes 0x00, 0x80, which is column 8
// of the top row; 0x0300 becomes 0xC0, 0x00, columns 0 and 1 of the second.
TEST(XBitmap, DibHasWhiteAndBlackRowsFromTheTop) {
    wXbitmap xbm;
    ASSERT_TRUE(parse(xbm, "#define foo_width 12\n#define foo_height 2\n"
                           "static short foo_bits[] = {\n0x0001, 0x0300 };\n"));
    std::unique_ptr<kroIndex1bDib> dib(NewXbitmapDib(xbm));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->width(), 12);
    EXPECT_EQ(dib->height(), 2);
    EXPECT_EQ(dib->bit_count(), 1);
    const RGBQUAD* table = dib->colour_table();
    EXPECT_EQ(table[0].rgbRed + table[0].rgbGreen + table[0].rgbBlue, 3 * 255);
    EXPECT_EQ(table[1].rgbRed + table[1].rgbGreen + table[1].rgbBlue, 0);
    EXPECT_EQ(table[0].rgbReserved, 255);
    EXPECT_EQ(table[1].rgbReserved, 255);
    EXPECT_EQ(dib->pixel_address(0, 0)[0], 0x00);
    EXPECT_EQ(dib->pixel_address(0, 0)[1], 0x80);
    EXPECT_EQ(dib->pixel_address(0, 1)[0], 0xC0);
    EXPECT_EQ(dib->pixel_address(0, 1)[1], 0x00);

    // A size defined again after the array no longer matches its bits.
    wXbitmap grown;
    // The parse succeeds with one byte of bits for one row, but the later height asks for nine
    // rows, so the DIB has to be refused.
    ASSERT_TRUE(parse(grown, "#define foo_width 8\n#define foo_height 1\n"
                             "static char foo_bits[] = {\n0x01 };\n#define foo_height 9\n"));
    EXPECT_EQ(NewXbitmapDib(grown), nullptr);
}
