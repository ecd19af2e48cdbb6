// What a picture file's bytes say: a JPEG cut off in its coded data is told from a whole
// one, whatever comes before its scan (an Exif thumbnail has an end marker of its own) or
// after its end marker.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>

#include "composer/document/picture_file_check.h"

namespace {

using namespace std::string_literals;

std::string JpegBytes() {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

/// The JPEG with an APP1 segment right after its start marker holding a small whole JPEG,
/// as an Exif thumbnail does.
std::string WithThumbnail(const std::string& jpeg) {
    const std::string thumbnail = "Exif\0\0\xFF\xD8\xFF\xDB\0\x03\x01\xFF\xD9"s;
    const size_t length = thumbnail.size() + 2;
    return jpeg.substr(0, 2) + "\xFF\xE1" + char(length >> 8) + char(length & 255) + thumbnail +
           jpeg.substr(2);
}

TEST(JpegEndsEarly, TellsACutOffJpegFromAWholeOne) {
    const std::string whole = JpegBytes();
    ASSERT_GT(whole.size(), 400u);
    const struct {
        const char* name;
        std::string bytes;
        bool cut;
    } cases[] = {
        {"whole", whole, false},
        {"whole with bytes after its end", whole + "trailer", false},
        {"cut in its data", whole.substr(0, whole.size() / 2), true},
        {"cut just before its end marker", whole.substr(0, whole.size() - 2), true},
        {"thumbnail, whole", WithThumbnail(whole), false},
        {"thumbnail, cut in its data", WithThumbnail(whole.substr(0, whole.size() / 2)), true},
        {"no JPEG", "\x89PNG\r\n\x1a\n"s, false},
        {"no scan", whole.substr(0, 20), false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir.filePath("picture.jpg").toStdString();
        std::ofstream(path, std::ios::binary)
            .write(c.bytes.data(), std::streamsize(c.bytes.size()));
        EXPECT_EQ(JpegEndsEarly(path), c.cut);
    }
}

} // namespace
