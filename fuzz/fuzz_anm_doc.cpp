// A GIF opened as an animation document: the bytes are loaded into a document (or refused)
// and a loaded document is saved again, which must not fail for a file the document took.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "animator/document/anm_doc.h"
#include "platform/documents/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    CAnmDoc doc;
    try {
        platform::CArchive in(bytes, doc.GetSerialClasses());
        doc.Serialize(in);
    } catch (const std::exception&) {
        // Refused, with the reason for the user (an archive error or the words of one).
        return 0;
    }
    try {
        platform::CArchive out;
        doc.Serialize(out);
    } catch (const platform::CArchiveException&) {
        // Frames a file gives are always writable again.
        std::abort();
    }
    return 0;
}
