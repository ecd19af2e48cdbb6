// The object archive over arbitrary bytes with the composer document's classes: every
// object is read until the data ends or the archive refuses it. What was read is stored
// again; that archive must load, and storing its objects once more must give the same
// bytes. Logos measure and draw their text, which needs the offscreen application.

#include <cstdint>
#include <memory>
#include <vector>

#include "composer/document/com_object_list.h"
#include "composer/document/document_classes.h"
#include "offscreen_app.h"
#include "platform/documents/archive.h"

namespace {

/// Deletes an object read with what it holds: an object list, like the document's stack,
/// leaves its objects to whoever empties it.
struct DeleteRead {
    void operator()(platform::CObject* object) const {
        if (auto* list = dynamic_cast<CComObList*>(object)) list->DeleteAll();
        delete object;
    }
};

using Objects = std::vector<std::unique_ptr<platform::CObject, DeleteRead>>;

/// Every object up to the end or the first fault.
Objects read_all(const std::vector<uint8_t>& data) {
    Objects objects;
    platform::CArchive in(data, DocumentClasses());
    try {
        while (in.GetRemaining() > 0)
            objects.emplace_back(in.ReadObject(nullptr).release());
    } catch (const platform::CArchiveException&) {
    }
    return objects;
}

std::vector<uint8_t> write_all(const Objects& objects) {
    platform::CArchive out;
    for (const auto& object : objects)
        out.WriteObject(object.get());
    return out.DetachBuffer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    EnsureOffscreenApplication();
    const Objects first = read_all(std::vector<uint8_t>(data, data + size));
    const std::vector<uint8_t> stored = write_all(first);
    const Objects second = read_all(stored);
    if (second.size() != first.size()) __builtin_trap();
    if (write_all(second) != stored) __builtin_trap();
    return 0;
}
