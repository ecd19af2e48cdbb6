// The composer's paste readers on clipboard data from another program: the first byte
// picks the format (object list, metafile picture, native image, DIB, colour), the rest is
// the data. A paste either adds what the data holds as one undo step or changes nothing.

#include <QMimeData>

#include <cstdint>

#include "composer/document/com_data_source.h"
#include "composer/document/composer_doc.h"
#include "offscreen_app.h"

namespace {

constexpr const char* kFormats[] = {kObjectListFormat, kMetafilePictFormat, kNativeImageFormat,
                                    kDibFormat, kColorFormat};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    EnsureOffscreenApplication();
    QMimeData mime;
    mime.setData(ComFormatMime(kFormats[data[0] % 5]),
                 QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    CComposerDoc doc(4);
    doc.SetCanvasSize(64, 64);
    doc.OnNewDocument();
    const int before = doc.GetObjectStack().GetCount();
    const bool pasted = doc.Paste(&mime, nullptr);
    if (!pasted && (doc.GetObjectStack().GetCount() != before || doc.GetUndoManager().CanUndo()))
        __builtin_trap();
    if (pasted && !doc.GetUndoManager().CanUndo()) __builtin_trap();
    return 0;
}
