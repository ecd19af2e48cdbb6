// The composer's paste readers on clipboard data from another program: the first byte
// picks the format (object list, metafile picture, native image, DIB, colour), the rest is
// the data. A paste either adds what the data holds as one undo step or changes nothing.

#include <QGuiApplication>
#include <QMimeData>

#include <cstdint>

#include "composer/document/com_data_source.h"
#include "composer/document/composer_doc.h"

namespace {

/// The readers draw metafiles with text; one GUI application on the offscreen platform
/// serves every input and is never destroyed, as Qt's exit handlers run after it.
void ensure_application() {
    static QGuiApplication* app = nullptr;
    if (app) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_clipboard";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
}

constexpr const char* kFormats[] = {kObjectListFormat, kMetafilePictFormat, kNativeImageFormat,
                                    kDibFormat, kColorFormat};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    ensure_application();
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
