/*
 * Checks that a comment frame's text comes through unchanged as a GIF comment extension, as a clip
 * record and in a GIF written to memory and read back. The extension and the record are handed
 * over to the caller, so the tests hold them in a unique_ptr. The lengths used lie on both sides
 * of the 255-byte block limit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "animator/document/comment_frame.h"
#include "formats/gif/gif_image.h"

namespace {

TEST(CommentFrame, KeepsTextsOfAnyLength) {
    // A GIF comment is a chain of 255-byte blocks: 256 characters and more are kept.
    for (int length : {0, 255, 256, 300, 1000}) {
        CommentFrame frame;
        const std::string text(size_t(length), 'c');
        ASSERT_TRUE(frame.SetText(text)) << length;
        EXPECT_EQ(frame.GetText(), text);
        std::unique_ptr<dGifCommentExtension> extension(frame.ToCommentExtension());
        ASSERT_NE(extension, nullptr);
        EXPECT_EQ(int(extension->text.length()), length);
    }
}

TEST(CommentFrame, ClipRecordIsTheTextAndItsNul) {
    CommentFrame frame;
    ASSERT_TRUE(frame.SetText("hello"));
    EXPECT_EQ(frame.Kind(), 3);
    EXPECT_EQ(frame.ClipRecordSize(), 6);
    std::unique_ptr<uint8_t[]> record = frame.ClipRecord();
    ASSERT_NE(record, nullptr);
    // Six bytes take in the NUL of the literal, so a record without its terminator would differ.
    EXPECT_EQ(std::memcmp(record.get(), "hello", 6), 0);
}

TEST(CommentFrame, LongCommentSurvivesAGifWriteAndRead) {
    CommentFrame frame;
    std::string text;
    // 600 characters need three blocks (255 + 255 + 90).
    for (int i = 0; i < 600; ++i)
        text += char('a' + i % 26);
    ASSERT_TRUE(frame.SetText(text));
    dGifImage gif;
    gif.add_page(frame.ToCommentExtension());
    std::vector<uint8_t> bytes(1024);
    const int n = gif.write(bytes.data(), int(bytes.size()));
    ASSERT_GT(n, 0);
    dGifImage back;
    ASSERT_GT(back.read(bytes.data(), n), 0);
    auto* comment = dynamic_cast<dGifCommentExtension*>(back.get_page(0));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(std::string(comment->text, comment->text.length()), text);
}

} // namespace
