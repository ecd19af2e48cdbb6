#pragma once
// Picture files as other programs put them on the clipboard, written by Qt.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

/// The bytes of a w x h picture file in `format` ("PNG", "BMP", "JPEG"): `fill` everywhere
/// but a clear top-left pixel. Empty when Qt cannot write the format.
inline QByteArray PictureFileBytes(int w, int h, QColor fill, const char* format) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    image.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) return {};
    return bytes;
}
