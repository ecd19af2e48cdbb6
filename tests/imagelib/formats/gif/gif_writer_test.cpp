/*
 * Builds dGifImage containers in memory, writes them into a byte buffer and compares the result
 * with the bytes the GIF89a layout calls for. The tests fill in the screen, the colour tables and
 * the pages (frames, comments, application blocks), then check either the whole stream or just the
 * part between screen and trailer. Failure cases expect a negative code from write; two of them
 * also expect error() to repeat it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/gif/gif_image.h"
#include "support/gif_bytes.h"

namespace {

// Writes the container into a large enough buffer; the bytes, or empty on failure.
Bytes written(const dGifImage& gif) {
    // The 1 MiB buffer is far larger than any stream built here, so a negative result means
    // refused content and not lack of room.
    Bytes out(1 << 20);
    int n = gif.write(out.data(), int(out.size()));
    if (n < 0) return {};
    out.resize(size_t(n));
    return out;
}

// The bytes of the written stream between the screen (and global table) and the trailer.
Bytes body(const dGifImage& gif, size_t table_bytes = 0) {
    Bytes all = written(gif);
    // 14 is the 13 bytes of signature and screen plus the trailer byte. The check also covers a
    // failed write, whose empty vector would make the iterators below invalid.
    if (all.size() < 14 + table_bytes) return {};
    return Bytes(all.begin() + 13 + long(table_bytes), all.end() - 1);
}

// Makes a frame from row-major indices, which must hold at least width * height bytes. The pixels
// go in row by row through row(), so nothing is assumed about the space between rows.
dGifImageData* written_frame(int width, int height, const Bytes& indices, int code_size) {
    auto* frame = new dGifImageData;
    frame->set_dimension(width, height, nullptr);
    for (int y = 0; y < height; ++y)
        std::memcpy(frame->row<unsigned char>(y), indices.data() + y * width, size_t(width));
    // The code size is stored unchecked, which lets a test build a frame that the writer has to
    // refuse.
    frame->lzw_minimum_code_size = uint8_t(code_size);
    return frame;
}

// Entry i is (10i, 10i + 1, 10i + 2), so for the small n used here no two bytes of the table are
// equal and a swapped channel or entry shows up.
dColormap writer_grey_map(int n) {
    dColormap map(n);
    for (int i = 0; i < n; ++i)
        map.set_color(i, i * 10, i * 10 + 1, i * 10 + 2, 255);
    return map;
}

} // namespace

// Signature 6, screen 7 and trailer 1 make 14 bytes. The width 0x0102 goes out low byte first as
// 02 01, and the colour resolution 5 sits in bits 4 to 6: 5 << 4 = 0x50, with the table flag in
// bit 7 clear.
TEST(GifWriter, EmptyContainerIsFourteenBytes) {
    dGifImage gif;
    gif.logical_screen.logical_screen_width = 0x0102;
    gif.logical_screen.logical_screen_height = 3;
    gif.logical_screen.color_resolution = 5;
    gif.logical_screen.background_color_index = 7;
    gif.logical_screen.pixel_aspect_ratio = 9;
    EXPECT_EQ(written(gif),
              (Bytes{'G', 'I', 'F', '8', '9', 'a', 0x02, 0x01, 3, 0, 0x50, 7, 9, 0x3B}));
}

// Five colours need a table of 8, as the format knows just powers of two: 8 * 3 = 24 bytes after
// the 13 of the screen.
TEST(GifWriter, GlobalTableIsPaddedWithZerosToItsSize) {
    dGifImage gif;
    gif.set_colormap(writer_grey_map(5));
    ASSERT_EQ(gif.logical_screen.global_color_table_size, 8);
    gif.logical_screen.sort_flag = 1;
    Bytes out = written(gif);
    ASSERT_EQ(out.size(), 13u + 24u + 1u);
    // 0x80 says a table follows, 0x08 is the sort flag, and the low bits 2 stand for 2^(2+1) = 8
    // entries.
    EXPECT_EQ(out[10], 0x80 | 0x08 | 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Bytes(out.begin() + 13 + 3 * i, out.begin() + 16 + 3 * i),
                  (Bytes{uint8_t(i * 10), uint8_t(i * 10 + 1), uint8_t(i * 10 + 2)}));
    // Entries 5 to 7 start at 13 + 5 * 3 = 28 and take 9 bytes.
    EXPECT_EQ(Bytes(out.begin() + 28, out.begin() + 37), Bytes(9, 0));
}

TEST(GifWriter, TableSizeThatIsNoPowerOfTwoIsWrittenAsTheTableItsBitsAnnounce) {
    dGifImage gif;
    gif.set_colormap(writer_grey_map(5));
    // Three size bits cannot express 5. A reader takes the table's length from those bits, so the
    // bytes written must match the 8 entries they announce, or all that follows would be misread.
    gif.logical_screen.global_color_table_size = 5;
    Bytes out = written(gif);
    EXPECT_EQ(out[10] & 7, 2);
    EXPECT_EQ(out.size(), 13u + 24u + 1u);
}

// A set flag promises a table; with no colormap to fill it, the write has to fail, for the
// screen's table and for a frame's own table alike.
TEST(GifWriter, TableFlagWithoutColormapFails) {
    dGifImage gif;
    gif.logical_screen.global_color_table_flag = 1;
    gif.logical_screen.global_color_table_size = 2;
    Bytes out(64);
    EXPECT_EQ(gif.write(out.data(), 64), -1110);
    EXPECT_EQ(gif.error(), -1110);

    dGifImage local;
    auto* frame = written_frame(1, 1, {0}, 2);
    frame->image_descriptor.local_color_table_flag = 1;
    local.add_page(frame);
    EXPECT_EQ(local.write(out.data(), 64), -1110);
}

// A data block's length is one byte, so 300 characters become 255 (FF) and 45 (2D), followed by
// the zero block that ends the extension. The empty comment has no data blocks and is just
// introducer, label and terminator.
TEST(GifWriter, CommentsAreCutIntoBlocksOf255) {
    dGifImage gif;
    auto* long_comment = new dGifCommentExtension;
    long_comment->text = std::string(300, 'c').c_str();
    gif.add_page(long_comment);
    gif.add_page(new dGifCommentExtension);
    Bytes expected = {0x21, 0xFE, 0xFF};
    expected.insert(expected.end(), 255, 'c');
    expected.push_back(0x2D);
    expected.insert(expected.end(), 45, 'c');
    expected.insert(expected.end(), {0x00, 0x21, 0xFE, 0x00});
    EXPECT_EQ(body(gif), expected);
}

// The loop count follows as a sub-block for the exact upper-case NETSCAPE identifier: 3 bytes
// long, id 1, then 0x1234 low byte first. The other two identifiers get the terminator alone,
// although their loop_count is set too.
TEST(GifWriter, ApplicationBlocks) {
    struct Case {
        const char* identifier;
        Bytes tail; ///< after the 11 bytes of identifier and authentication code
    } cases[] = {
        {"NETSCAPE", {0x03, 0x01, 0x34, 0x12, 0x00}},
        {"netscape", {0x00}},
        {"ANIMEXTS", {0x00}},
    };
    for (const auto& c : cases) {
        dGifImage gif;
        auto* app = new dGifApplicationExtension;
        // Both fields have a fixed width, 8 and 3 bytes, and are filled without a terminating
        // zero.
        std::memcpy(app->application_identifier, c.identifier, 8);
        std::memcpy(app->authentication_code, "2.0", 3);
        app->loop_count = 0x1234;
        gif.add_page(app);
        Bytes expected = {0x21, 0xFF, 0x0B};
        expected.insert(expected.end(), c.identifier, c.identifier + 8);
        expected.insert(expected.end(), {'2', '.', '0'});
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(body(gif), expected) << c.identifier;
    }
}

// The control byte is 0x0B: disposal 0xFA & 7 = 2 shifted to 8, plus 2 for user input and 1 for
// transparency. The data are three codes of 3 bits, clear 4, literal 0 and end 5: 4 | 0 << 3 | 5
// << 6 = 0x144, stored as 44 01.
TEST(GifWriter, OneFrameFileByteForByte) {
    dGifImage gif;
    gif.logical_screen.logical_screen_width = 1;
    gif.logical_screen.logical_screen_height = 1;
    gif.set_colormap(writer_grey_map(2));
    auto* frame = written_frame(1, 1, {0}, 2);
    frame->has_graphic_control = 1;
    frame->graphic_control.disposal_method = 0xFA; // only the low 3 bits count
    frame->graphic_control.user_input_flag = 1;
    frame->graphic_control.transparent_color_flag = 1;
    frame->graphic_control.delay_time = 0x0203;
    frame->graphic_control.transparent_color_index = 1;
    frame->image_descriptor.left = 0x0105;
    gif.add_page(frame);
    EXPECT_EQ(written(gif),
              (Bytes{'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1, 0,    0x80, 0, 0, // screen
                     0,    1,    2,    10,   11,   12,                                    // table
                     0x21, 0xF9, 0x04, 0x0B, 0x03, 0x02, 0x01, 0x00,                      // control
                     0x2C, 0x05, 0x01, 0,    0,    1,    0,    1,    0, 0x00, // descriptor
                     0x02, 0x02, 0x44, 0x01, 0x00,                            // data
                     0x3B}));
}

TEST(GifWriter, FrameWithoutControlFlagWritesNoControlBlock) {
    dGifImage gif;
    gif.set_colormap(writer_grey_map(4));
    auto* frame = written_frame(2, 1, {1, 2}, 2);
    frame->graphic_control.delay_time = 50; // ignored without the flag
    gif.add_page(frame);
    // 12 skips the global table of 4 entries, so the first byte left is the one that opens the
    // frame.
    Bytes out = body(gif, 12);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], 0x2C);
}

// The image descriptor is 10 bytes with its flags in the last one: table 0x80, interlace 0x40,
// sort 0x20 and size bits 1. Three colours are padded to 4 entries, hence 12 table bytes ending in
// three zeros.
TEST(GifWriter, LocalTableAndInterlaceBits) {
    dGifImage gif;
    auto* frame = written_frame(1, 1, {0}, 2);
    frame->set_colormap(writer_grey_map(3));
    frame->image_descriptor.interlace_flag = 1;
    frame->image_descriptor.sort_flag = 1;
    gif.add_page(frame);
    Bytes out = body(gif);
    ASSERT_GE(out.size(), 22u);
    EXPECT_EQ(out[9], 0x80 | 0x40 | 0x20 | 1);
    EXPECT_EQ(Bytes(out.begin() + 10, out.begin() + 22),
              (Bytes{0, 1, 2, 10, 11, 12, 20, 21, 22, 0, 0, 0}));
}

// The code width follows from the frame's minimum code size and not from its pixels: 3 would fit
// in 2 bits, yet each code takes 9. Three codes are 27 bits, which fill 4 bytes.
TEST(GifWriter, CodeSizeEightUsesNineBitCodesForSmallPixels) {
    dGifImage gif;
    gif.add_page(written_frame(1, 1, {3}, 8));
    // clear 256, literal 3, end 257 at 9 bits: 0x100 | 3 << 9 | 0x101 << 18.
    EXPECT_EQ(body(gif),
              (Bytes{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x08, 0x04, 0x00, 0x07, 0x04, 0x04, 0x00}));
}

// Sizes 0, 1 and 9 lie outside the 2 to 8 that are accepted, even where the pixel itself would
// fit. In the last two cases a pixel equals the clear code (4 for size 2, 8 for size 3), so it
// cannot be a literal; 7 is the largest one for size 3.
TEST(GifWriter, FramesThatCannotBeCodedAreRefused) {
    struct Case {
        int code_size;
        Bytes pixels;
    } cases[] = {{0, {0}}, {1, {1}}, {9, {0}}, {2, {4}}, {3, {7, 8}}};
    for (const auto& c : cases) {
        dGifImage gif;
        gif.add_page(written_frame(int(c.pixels.size()), 1, c.pixels, c.code_size));
        Bytes out(256);
        EXPECT_EQ(gif.write(out.data(), 256), -2030) << c.code_size;
    }
}

// Ten bytes cannot hold even the 13 of signature and screen.
TEST(GifWriter, ShortBufferGivesWriteError) {
    dGifImage gif;
    Bytes out(10);
    EXPECT_EQ(gif.write(out.data(), 10), -2030);
    EXPECT_EQ(gif.error(), -2030);
}
