// Frames pasted from the clipboard or dropped from another program: the bytes are read as
// a frame-format block into a document. Whatever the document took is copied out again;
// the first paste may settle outside inconsistencies (cells of the transparent index that
// claim to be opaque), after which a copy must paste back and copy out unchanged.

#include <QMimeData>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "animator/document/anm_doc.h"
#include "animator/document/frame_format_block.h"
#include "platform/clipboard/clipboard_format.h"

namespace {

QMimeData* frame_data(const std::vector<uint8_t>& block) {
    auto* data = new QMimeData;
    data->setData(platform::ClipboardFormatMimeType(CAnmDoc::FrameClipboardFormat()),
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    return data;
}

// The document's frames after the attribute frame, as the copy command would carry them.
std::vector<uint8_t> copied(const CAnmDoc& doc) {
    const std::vector<AnmFrame*>& all = doc.GetFrames();
    return MakeFrameFormatBlock(std::vector<AnmFrame*>(all.begin() + 1, all.end()));
}

// The block a document copies out after pasting `block`; empty when it took nothing.
std::vector<uint8_t> round_trip(const std::vector<uint8_t>& block) {
    CAnmDoc doc;
    std::unique_ptr<QMimeData> input(frame_data(block));
    if (!doc.PasteFrames(input.get(), nullptr)) std::abort(); // the format is always taken
    return copied(doc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<uint8_t> once = round_trip(std::vector<uint8_t>(data, data + size));
    if (once.empty()) return 0;
    const std::vector<uint8_t> twice = round_trip(once);
    if (twice.empty() || round_trip(twice) != twice) std::abort();
    return 0;
}
