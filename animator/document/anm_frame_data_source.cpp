/*
 * Turns frames into one block of bytes and serves it to Qt under a single MIME type. SetFrames
 * either builds the block at once or keeps the frame pointers; in the second case the first
 * retrieveData builds it through OnRenderGlobalData, and later requests reuse it. Deferred frames
 * must therefore stay alive until that first request.
 */
#include "animator/document/anm_frame_data_source.h"

#include "animator/document/anm_doc.h"
#include "animator/document/frame_format_block.h"
#include "platform/clipboard/clipboard_format.h"

namespace {

QString frame_mime_type() {
    return platform::ClipboardFormatMimeType(CAnmDoc::FrameClipboardFormat());
}

} // namespace

bool CAnmFrameDataSource::SetFrames(const std::vector<AnmFrame*>& frames, bool deferred) {
    m_block.clear();
    m_pending.clear();
    m_hasPending = false;
    if (deferred) {
        m_pending = frames;
        m_hasPending = true;
        return true;
    }
    m_block = MakeFrameFormatBlock(frames);
    return !m_block.empty();
}

std::vector<uint8_t> CAnmFrameDataSource::OnRenderGlobalData() const {
    if (m_hasPending) {
        m_block = MakeFrameFormatBlock(m_pending);
        m_pending.clear();
        m_hasPending = false;
    }
    return m_block;
}

QStringList CAnmFrameDataSource::formats() const {
    const QString mime = frame_mime_type();
    return mime.isEmpty() ? QStringList() : QStringList{mime};
}

bool CAnmFrameDataSource::hasFormat(const QString& mimeType) const {
    // The empty check matters when the format has no MIME type: an empty request would otherwise
    // match it.
    return !mimeType.isEmpty() && mimeType == frame_mime_type();
}

QVariant CAnmFrameDataSource::retrieveData(const QString& mimeType, QMetaType) const {
    if (!hasFormat(mimeType)) return {};
    const std::vector<uint8_t> block = OnRenderGlobalData();
    if (block.empty()) return {};
    return QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
}
