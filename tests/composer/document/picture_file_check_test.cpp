// What a picture file's bytes say when it does not open: empty, no picture at all, another
// kind than its name says, or a picture whose header states more pixels than one may have.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>

#include "composer/document/encoded_picture.h"
#include "composer/document/picture_file_check.h"
#include "platform/files/cfile.h"
#include "toolkit/mimg/mimg_container.h"

namespace {

using namespace std::string_literals;

std::string BigEndian16(int value) {
    return {char(value >> 8), char(value & 255)};
}
std::string LittleEndian16(int value) {
    return {char(value & 255), char(value >> 8)};
}
std::string LittleEndian32(int value) {
    return LittleEndian16(value & 0xFFFF) + LittleEndian16(value >> 16);
}

/// The JPEG with its frame header stating width x height.
std::string JpegStating(int width, int height) {
    std::string jpeg = EncodedPicture("JPG");
    const size_t frame = jpeg.find("\xFF\xC0"s);
    EXPECT_NE(frame, std::string::npos);
    return jpeg.replace(frame + 5, 4, BigEndian16(height) + BigEndian16(width));
}

/// The BMP with its information header stating width x height.
std::string BmpStating(int width, int height) {
    return EncodedPicture("BMP").replace(18, 8, LittleEndian32(width) + LittleEndian32(height));
}

/// A PNG's signature and header chunk stating width x height (8-bit RGBA), and no more.
std::string PngStating(uint32_t width, uint32_t height) {
    const auto big32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    return "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"s + big32(width) + big32(height) + "\x08\x06\0\0\0"s +
           big32(0);
}

/// A GIF whose logical screen and one picture are width x height.
std::string GifStating(int width, int height) {
    const std::string size = LittleEndian16(width) + LittleEndian16(height);
    return "GIF89a"s + size + "\x80\0\0"s + "\0\0\0\xFF\xFF\xFF"s + "\x2C\0\0\0\0"s + size +
           "\0\x02\x02\x4C\x01\0\x3B"s;
}

TEST(PictureFailureCause, NamesWhatTheBytesShow) {
    QTemporaryDir dir;
    const auto path = [&](const char* name) {
        return std::filesystem::path(dir.filePath(name).toStdString());
    };
    {
        platform::CFile document;
        ASSERT_TRUE(document.Open(path("document.png"),
                                  platform::CFile::modeCreate | platform::CFile::modeReadWrite));
        ASSERT_TRUE(MimgCreate(document));
    }
    const std::string too_large = "the picture is too large: it is 60000 x 60000 pixels, and a "
                                  "picture may have at most 536 million pixels";
    const struct {
        const char* name;
        std::string bytes;
        std::string cause;
    } cases[] = {
        {"empty.png", "", "the file is empty"},
        {"notes.gif", "Shopping list: bread, milk.\n",
         "the file is not a picture or a document of the program"},
        {"whole.png", EncodedPicture("PNG"), ""},
        {"photo.jpg", EncodedPicture("PNG"),
         "the file is a PNG picture, not a JPEG picture as its name says"},
        {"short.png", "GIF89a\x10\0\x10\0"s,
         "the file is a GIF picture, not a PNG picture as its name says"},
        {"document.png", "", "the file is a Glyphon document, not a PNG picture as its name says"},
        {"drawing.wmf", "Shopping list: bread, milk.\n", ""}, // the loader's cause stands
        // A header stating more than its few bytes can hold is damaged whatever its size:
        // the loader's cause (damaged) stands.
        {"huge.jpg", JpegStating(60000, 60000), ""},
        {"huge.bmp", BmpStating(60000, 60000), ""},
        {"huge.gif", GifStating(60000, 60000), too_large},
        {"large.jpg", JpegStating(20000, 20000), ""},
        {"huge.png", PngStating(60000, 60000), too_large},
        // Beyond what PNG allows: no size, and the loader's cause (damaged) stands.
        {"damaged.png", PngStating(0xFFFFFFFFu, 0xFFFFFFFFu), ""},
        // No row to divide the limit by: the header is damaged.
        {"flat.png", PngStating(256, 0),
         "the picture is damaged: its header states a size of 256 x 0 pixels"},
        {"thin.png", PngStating(0, 256),
         "the picture is damaged: its header states a size of 0 x 256 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) != "document.png")
            std::ofstream(path(c.name), std::ios::binary)
                .write(c.bytes.data(), std::streamsize(c.bytes.size()));
        EXPECT_EQ(PictureFailureCause(path(c.name)), c.cause);
    }
}

} // namespace
