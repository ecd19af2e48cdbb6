#pragma once
// One GIF comment of an animation. A GIF comment is a chain of 255-byte blocks of any
// length, so the frame keeps texts of any length that its clip record can measure.

#include <span>
#include <string>

#include "animator/document/anm_frame.h"

class dGifCommentExtension;

class CommentFrame : public AnmFrame {
  public:
    /// The longest text a comment frame keeps: its clip record size must fit an int.
    static constexpr int64_t kMaxLength = 0x7FFFFFFE;

    CommentFrame() = default;
    CommentFrame(const CommentFrame&) = default;
    CommentFrame& operator=(const CommentFrame&) = default;

    int Kind() const override { return kAnmFrameComment; }
    /// The text and its terminating NUL.
    int ClipRecordSize() const override;
    std::unique_ptr<uint8_t[]> ClipRecord() const override;

    std::string GetText() const { return m_text; }
    /// Refused (false, text unchanged) for a text longer than kMaxLength.
    bool SetText(const std::string& text);

    /// Takes the text of a clip record: up to its NUL, or its whole length without one.
    bool FromClipRecord(std::span<const uint8_t> record);

    /// A new comment extension carrying the text, the caller's.
    dGifCommentExtension* ToCommentExtension() const;

  private:
    std::string m_text;
};
