/*
 * Packs a template path or a colour into MIME data and carries out the drag, through an installed
 * runner or else through QDrag.
 */
#include "composer/gallery/gallery_drag.h"

#include <QByteArray>
#include <QDrag>
#include <QWidget>

#include "platform/clipboard/clipboard_format.h"

namespace {

// The one runner shared by starting and replacing; it is empty until one is installed.
ComDragRunner& runner() {
    static ComDragRunner current;
    return current;
}

} // namespace

QString ComGalleryFormatMime(const char* name) {
    return platform::ClipboardFormatMimeType(platform::RegisterClipboardFormat(name));
}

std::unique_ptr<QMimeData> MakeGalleryDropData(const std::string& path) {
    auto data = std::make_unique<QMimeData>();
    QByteArray bytes = QByteArray::fromStdString(path);
    bytes.append('\0');
    data->setData(ComGalleryFormatMime(kGalleryDropFormatName), bytes);
    return data;
}

std::unique_ptr<QMimeData> MakeColorDropData(uint32_t colorref) {
    auto data = std::make_unique<QMimeData>();
    QByteArray bytes(4, '\0');
    // Shifting fixes the byte order on any machine: 0x00112233 becomes 33 22 11 00.
    for (int k = 0; k < 4; ++k)
        bytes[k] = char(colorref >> (8 * k) & 0xFF);
    data->setData(ComGalleryFormatMime(kColorDropFormatName), bytes);
    return data;
}

Qt::DropAction ComStartDrag(QWidget* source, std::unique_ptr<QMimeData> data) {
    if (!data) return Qt::IgnoreAction;
    if (runner()) return runner()(source, std::move(data));
    auto* drag = new QDrag(source);
    // QDrag takes ownership of the data, hence the release.
    drag->setMimeData(data.release());
    return drag->exec(Qt::CopyAction);
}

void ComSetDragRunner(ComDragRunner runner_in) {
    runner() = std::move(runner_in);
}
