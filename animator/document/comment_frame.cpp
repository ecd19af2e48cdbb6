/*
 * Keeps a comment's text and converts it to and from a NUL-terminated clip record, and to a GIF
 * comment extension.
 */
#include "animator/document/comment_frame.h"

#include <cstring>

#include "formats/gif/gif_image.h"

int CommentFrame::ClipRecordSize() const {
    // Cannot overflow: the longest text SetText keeps, 0x7FFFFFFE bytes, gives 0x7FFFFFFF, the
    // largest int.
    return int(m_text.size()) + 1;
}

std::unique_ptr<uint8_t[]> CommentFrame::ClipRecord() const {
    auto record = std::make_unique<uint8_t[]>(m_text.size() + 1);
    std::memcpy(record.get(), m_text.c_str(), m_text.size() + 1);
    return record;
}

bool CommentFrame::FromClipRecord(std::span<const uint8_t> record) {
    const auto* text = reinterpret_cast<const char*>(record.data());
    // The search is bounded by the record's size because the NUL may be missing. Bytes after the
    // first NUL are ignored: 'a', 'b', 0, 'x' gives "ab".
    const void* nul = std::memchr(text, 0, record.size());
    const size_t length = nul ? size_t(static_cast<const char*>(nul) - text) : record.size();
    return SetText(std::string(text, length));
}

bool CommentFrame::SetText(const std::string& text) {
    if (int64_t(text.size()) > kMaxLength) return false;
    m_text = text;
    return true;
}

dGifCommentExtension* CommentFrame::ToCommentExtension() const {
    auto* extension = new dGifCommentExtension;
    extension->text = xString(m_text.c_str(), int(m_text.size()));
    return extension;
}
