/*
 * Picks the picture type to read by the order of kPictureMimeTypes, so PNG wins over JPEG when
 * both are offered.
 */
#include "platform/clipboard/clipboard_picture.h"

#include <QMimeData>

namespace platform {

const char* OfferedPictureMime(const QMimeData& data) {
    for (const char* mime : kPictureMimeTypes)
        if (data.hasFormat(QLatin1String(mime))) return mime;
    return nullptr;
}

} // namespace platform
