/*
 * Checks the frame that holds the settings of a whole animation: screen size, global palette,
 * background index and looping. Setters are tried at the edges of their ranges, where a refused
 * value must leave the field alone. The rest covers the way to and from GIF structures, partly by
 * writing a small GIF to memory and comparing exact bytes. Looping needs the most care, since the
 * frame counts plays while the file counts repeats after the first play.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/document/attribute_frame.h"
#include "formats/gif/gif_image.h"

namespace {

// The bytes a GIF of no pages but `page` gets between its screen descriptor and trailer.
std::vector<uint8_t> page_bytes(dGifPage* page) {
    dGifImage gif;
    gif.add_page(page);
    std::vector<uint8_t> bytes(256);
    const int n = gif.write(bytes.data(), int(bytes.size()));
    EXPECT_GT(n, 14);
    // Skips the 6-byte signature and the 7-byte screen descriptor, and leaves out the 1-byte
    // trailer. These make up the 14 bytes of a GIF without pages, so the result must be longer
    // than that.
    return std::vector<uint8_t>(bytes.begin() + 13, bytes.begin() + n - 1);
}

TEST(AttributeFrame, NewFrameHoldsTheDefaults) {
    AttributeFrame a;
    EXPECT_EQ(a.Kind(), 1);
    EXPECT_EQ(a.GetWidth(), 1);
    EXPECT_EQ(a.GetHeight(), 1);
    EXPECT_FALSE(a.HasGlobalPalette());
    ASSERT_EQ(a.GetColormap().size(), 1);
    const dColorPacket& black = a.GetColormap()[0];
    EXPECT_EQ(black.r + black.g + black.b, 0);
    EXPECT_EQ(black.flag, 255);
    EXPECT_EQ(black.id, 0);
    EXPECT_TRUE(a.IsInfinite());
    EXPECT_EQ(a.GetLoopCount(), 1);
    EXPECT_TRUE(a.IsAutoSize());
    // -1 rather than 0 says that there is no record, to match the null pointer.
    EXPECT_EQ(a.ClipRecordSize(), -1);
    EXPECT_EQ(a.ClipRecord(), nullptr);
}

TEST(AttributeFrame, SettersRefuseValuesOutOfRangeAndKeepTheField) {
    AttributeFrame a;
    EXPECT_TRUE(a.SetWidth(0));
    EXPECT_TRUE(a.SetWidth(65535));
    EXPECT_FALSE(a.SetWidth(65536));
    EXPECT_FALSE(a.SetHeight(-1));
    // Still the last accepted width, not a value cut down to fit.
    EXPECT_EQ(a.GetWidth(), 65535);
    EXPECT_FALSE(a.SetLoopCount(0));
    EXPECT_TRUE(a.SetLoopCount(65535));
    EXPECT_FALSE(a.SetLoopCount(AttributeFrame::kMaxLoopCount + 1));
    EXPECT_EQ(a.GetLoopCount(), 65535);

    EXPECT_TRUE(a.SetBackgroundIndex(255)); // no global palette: any byte
    dColormap sixteen(16);
    EXPECT_TRUE(a.SetColormap(sixteen));
    a.SetGlobalPalette(true);
    // With the global palette on, the index must name one of its 16 entries, so 15 is the highest
    // accepted.
    EXPECT_FALSE(a.SetBackgroundIndex(255));
    EXPECT_FALSE(a.SetBackgroundIndex(16));
    EXPECT_TRUE(a.SetBackgroundIndex(15));
    EXPECT_FALSE(a.SetColormap(dColormap()));
}

TEST(AttributeFrame, CopyTestsTheBackgroundIndexAgainstTheNewPalette) {
    AttributeFrame source;
    source.SetColormap(dColormap(4));
    // The source now holds an index that its own palette of 4 entries would refuse once the global
    // palette is on.
    source.SetBackgroundIndex(200); // taken while the global palette is off
    source.SetGlobalPalette(true);
    source.SetWidth(40);
    source.SetInfinite(false);
    source.SetLoopCount(7);
    source.SetAutoSize(false);

    AttributeFrame copy;
    // A value other than the default shows that the refused index leaves the old one in place.
    copy.SetBackgroundIndex(3);
    // The palette and its flag must be in force before the index is tested. Tested against the
    // copy's old state, with no global palette, 200 would be accepted.
    copy.CopyAttributes(source);
    EXPECT_EQ(copy.GetWidth(), 40);
    EXPECT_EQ(copy.GetColormap().size(), 4);
    EXPECT_TRUE(copy.HasGlobalPalette());
    EXPECT_EQ(copy.GetBackgroundIndex(), 3); // 200 is refused by a 4-entry palette
    EXPECT_FALSE(copy.IsInfinite());
    EXPECT_EQ(copy.GetLoopCount(), 7);
    EXPECT_FALSE(copy.IsAutoSize());
}

// The block holds repeats, one less than the plays: 5 plays are written as 4. A single play needs
// no block, and 0 means forever whatever the count. 65536 plays still fit, as 65535 is the largest
// 16-bit value.
TEST(AttributeFrame, LoopBlockFollowsTheLoopSettings) {
    struct Case {
        bool infinite;
        int count;
        int written; // -1: no block
    };
    for (const Case c : {Case{false, 1, -1}, Case{false, 2, 1}, Case{false, 5, 4}, Case{true, 1, 0},
                         Case{true, 9, 0}, Case{false, 65536, 65535}}) {
        AttributeFrame a;
        a.SetInfinite(c.infinite);
        ASSERT_TRUE(a.SetLoopCount(c.count));
        std::unique_ptr<dGifApplicationExtension> block(a.MakeLoopExtension());
        if (c.written < 0) {
            EXPECT_EQ(block, nullptr) << c.count;
            continue;
        }
        ASSERT_NE(block, nullptr);
        EXPECT_STREQ(block->application_identifier, "NETSCAPE");
        EXPECT_STREQ(block->authentication_code, "2.0");
        EXPECT_EQ(block->loop_count, c.written) << c.count;
    }
}

TEST(AttributeFrame, LoopBlockBytesAreExact) {
    AttributeFrame a;
    a.SetInfinite(false);
    // 0x1235 plays are 0x1234 repeats, written low byte first as 0x34, 0x12. Two different bytes
    // would show a swapped order.
    a.SetLoopCount(0x1235);
    const std::vector<uint8_t> expected = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S',  'C',  'A', 'P',
                                           'E',  '2',  '.',  '0', 3,   1,   0x34, 0x12, 0};
    EXPECT_EQ(page_bytes(a.MakeLoopExtension()), expected);
}

// The reverse of the written block: plays are the value plus one, 0 is forever and -1 stands for a
// file without a loop block.
TEST(AttributeFrame, ReadLoopValueKeepsEveryRepeatCount) {
    struct Case {
        int value;
        bool infinite;
        int count;
    };
    // 65535 repeats are 65536 plays: kept, so the file is saved as it was read.
    for (const Case c :
         {Case{-1, false, 1}, Case{0, true, 1}, Case{3, false, 4}, Case{65535, false, 65536}}) {
        AttributeFrame a;
        // A new frame already has count 1, so another value is set first to show that -1 and 0
        // really put it back to 1.
        a.SetLoopCount(9);
        a.ReadLoopValue(c.value);
        EXPECT_EQ(a.IsInfinite(), c.infinite) << c.value;
        EXPECT_EQ(a.GetLoopCount(), c.count) << c.value;
    }
}

TEST(AttributeFrame, ScreenDescriptorIsWrittenExactly) {
    AttributeFrame a;
    a.SetWidth(0x0140);
    a.SetHeight(0x00F0);
    // 20 colours are no power of two, so the table is rounded up to 32 entries.
    a.SetColormap(dColormap(20));
    a.SetGlobalPalette(true);
    a.SetBackgroundIndex(19);

    dGifImage gif;
    a.WriteScreenDescriptor(gif.logical_screen);
    gif.set_colormap(a.GetColormap());
    std::vector<uint8_t> bytes(256);
    ASSERT_GT(gif.write(bytes.data(), int(bytes.size())), 13);
    // 32-entry table: 0x80 | resolution 7 << 4 | (5 - 1); background 19; aspect 0.
    const std::vector<uint8_t> expected = {0x40, 0x01, 0xF0, 0x00, 0xF4, 19, 0};
    // The seven descriptor bytes follow the 6-byte signature; width and height are stored low byte
    // first.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 6, bytes.begin() + 13), expected);

    a.SetGlobalPalette(false);
    // Reuses the descriptor filled above, so the table flag, size and background must be cleared
    // actively, not just left unset.
    a.WriteScreenDescriptor(gif.logical_screen);
    EXPECT_EQ(gif.logical_screen.global_color_table_flag, 0);
    EXPECT_EQ(gif.logical_screen.global_color_table_size, 0);
    EXPECT_EQ(gif.logical_screen.background_color_index, 0);
    EXPECT_EQ(gif.logical_screen.color_resolution, 7);
}

TEST(AttributeFrame, ReadsTheBackgroundOnlyWithAGlobalTable) {
    dGifLogicalScreenDescriptor screen;
    screen.logical_screen_width = 0x12345; // only the low 16 bits are kept
    screen.logical_screen_height = 30;
    screen.background_color_index = 7;
    AttributeFrame a;
    a.ReadScreenDescriptor(screen);
    EXPECT_EQ(a.GetWidth(), 0x2345);
    EXPECT_EQ(a.GetHeight(), 30);
    EXPECT_FALSE(a.HasGlobalPalette());
    EXPECT_EQ(a.GetBackgroundIndex(), 0);
    // The same descriptor with the flag set now yields its index 7, which was read as 0 before.
    screen.global_color_table_flag = 1;
    a.ReadScreenDescriptor(screen);
    EXPECT_TRUE(a.HasGlobalPalette());
    EXPECT_EQ(a.GetBackgroundIndex(), 7);
}

} // namespace
