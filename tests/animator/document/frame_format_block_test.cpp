/*
 * Packs frames into one block of bytes and reads them back as records of a kind and its bytes. The
 * block starts with a record count, and each record has a kind, a size and then the frame's clip
 * record. The tests fix this layout byte by byte, pass an image and a comment through it, and then
 * damage the count, the sizes and the length to see how many records are still read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/document/comment_frame.h"
#include "animator/document/frame_fixtures.h"
#include "animator/document/frame_format_block.h"
#include "animator/document/image_frame.h"

using anm_test::MakeFrame;

namespace {

TEST(FrameFormatBlock, CommentBlockIsLaidOutExactly) {
    CommentFrame comment;
    comment.SetText("abc");
    const std::vector<uint8_t> block = MakeFrameFormatBlock({&comment});
    // All numbers are 4 bytes, low byte first: count 1, kind 3, size 4, then the text with its
    // NUL.
    const std::vector<uint8_t> expected = {1, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0};
    EXPECT_EQ(block, expected);
}

TEST(FrameFormatBlock, FramesTravelThroughTheBlock) {
    auto image = MakeFrame(nullptr, 6, 5, 8, -3, 4);
    image->SetName("hop");
    image->SetDelay(12);
    image->SetDisposal(3);
    image->SetLocalPalette(true);
    image->SetTransparentIndex(6);
    image->SetTransparent(true);
    CommentFrame comment;
    comment.SetText(std::string(400, 'q'));
    const std::vector<uint8_t> block = MakeFrameFormatBlock({image.get(), &comment});

    const std::vector<AnmFrameRecord> records = ReadFrameFormatBlock(block);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, 2);
    EXPECT_EQ(records[1].kind, 3);

    ImageFrame back;
    bool local = false;
    // The local palette flag is handed back through the second argument.
    ASSERT_TRUE(back.FromClipRecord(records[0].bytes, local));
    EXPECT_TRUE(local);
    EXPECT_EQ(back.GetName(), "hop");
    EXPECT_EQ(back.GetLeft(), -3);
    EXPECT_EQ(back.GetTop(), 4);
    EXPECT_EQ(back.GetWidth(), 6);
    EXPECT_EQ(back.GetDelay(), 12);
    EXPECT_EQ(back.GetDisposal(), 3);
    EXPECT_TRUE(back.IsTransparent());
    EXPECT_EQ(back.GetPicture().loader().transparent_index(), 6);
    CommentFrame text;
    ASSERT_TRUE(text.FromClipRecord(records[1].bytes));
    EXPECT_EQ(text.GetText().size(), 400u);

    // A record cut anywhere inside its properties is refused.
    for (size_t cut : {size_t(1), size_t(10), size_t(records[0].bytes.size() - 30)}) {
        ImageFrame partial;
        EXPECT_FALSE(partial.FromClipRecord(records[0].bytes.first(cut), local)) << cut;
    }
}

TEST(FrameFormatBlock, ReadingKeepsOnlyWholeRecordsInsideTheBlock) {
    CommentFrame a, b;
    a.SetText("first");
    b.SetText("second");
    // This block has 33 bytes: the count (4), a header and "first" with its NUL (8 + 6), then a
    // header and "second" with its NUL (8 + 7).
    const std::vector<uint8_t> good = MakeFrameFormatBlock({&a, &b});
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        size_t records;
    };
    std::vector<Case> cases;
    cases.push_back({"whole", good, 2});
    cases.push_back({"second record cut", {good.begin(), good.end() - 1}, 1});
    // Keeps 23 bytes, so only 5 of the second header's 8 are left.
    cases.push_back({"second header cut", {good.begin(), good.begin() + 4 + 8 + 6 + 5}, 1});
    std::vector<uint8_t> big_count = good;
    // The count now claims 65535 records; reading ends where the bytes do.
    big_count[0] = 0xFF;
    big_count[1] = 0xFF;
    cases.push_back({"count beyond the records", big_count, 2});
    std::vector<uint8_t> negative_count = good;
    // Byte 3 is the top byte of the count, so 0x80 sets its sign bit.
    negative_count[3] = 0x80;
    cases.push_back({"negative count", negative_count, 0});
    std::vector<uint8_t> huge_size = good;
    // The first size field starts at offset 8, after the count and the kind, and its top byte is
    // at 11. Reading stops at a bad size because the start of the next record depends on it, so
    // the intact second record is not returned either.
    huge_size[8 + 3] = 0x7F;
    cases.push_back({"size past the end", huge_size, 0});
    std::vector<uint8_t> negative_size = good;
    negative_size[8 + 3] = 0xFF;
    cases.push_back({"negative size", negative_size, 0});
    cases.push_back({"too short for a count", {1, 0}, 0});
    for (const Case& c : cases)
        EXPECT_EQ(ReadFrameFormatBlock(c.block).size(), c.records) << c.what;
}

} // namespace
