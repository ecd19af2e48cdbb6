#pragma once
// A small picture in a format's own bytes, for the checks that read a file's header.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <string>

/// A 64 x 48 picture of one colour encoded by Qt in `format` ("PNG", "JPG", "BMP").
inline std::string EncodedPicture(const char* format) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}
