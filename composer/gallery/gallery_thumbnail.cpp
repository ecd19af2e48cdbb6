/*
 * Copies a decoded picture from the toolkit's image buffer into a QImage of its own and shrinks it
 * when it exceeds the box.
 */
#include "composer/gallery/gallery_thumbnail.h"

#include <cstring>

#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "toolkit/v_image_handle.h"

QImage LoadGalleryThumbnail(const std::string& path, const QSize& box, const dMonitorArg* monitor) {
    vImageHandle handle;
    handle.set_monitor(monitor);
    if (!handle.load_file(path.c_str())) return {};
    const dImagePtr image(handle.loader_to_change()->detach_image());
    const auto* direct = dynamic_cast<const dDirectImage*>(image.get());
    if (!direct || !direct->buffer() || direct->width() <= 0 || direct->height() <= 0) return {};
    QImage picture(direct->width(), direct->height(), QImage::Format_ARGB32);
    if (picture.isNull()) return {};
    // Copied row by row, 4 bytes per pixel, since the two buffers may differ in row spacing.
    for (int y = 0; y < direct->height(); ++y)
        std::memcpy(picture.scanLine(y), direct->pixels(y), size_t(direct->width()) * 4);
    if (picture.width() <= box.width() && picture.height() <= box.height()) return picture;
    // A 256 x 64 picture in a 128 x 128 box becomes 128 x 32.
    return picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
