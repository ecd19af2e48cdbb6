// A strip placed far beyond the end of a small file: every reader of TIFF pages refuses it,
// from memory and from a file, whatever the strip's compression.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "formats/tiff/tiff_image_file.h"
#include "formats/tiff/tiff_reader.h"
#include "formats/wox/wox_image_file.h"
#include "support/far_strip_tiff.h"
#include "tiff_fixtures.h"

namespace {

struct Source {
    const std::vector<uint8_t>& bytes;
    const std::string& path;
};

struct Reader {
    std::string name;
    // The reader's answer on the file: above 0 when it read a page.
    std::function<int(const Source&)> read;
};

int read_descriptor(dTiffPageFile& file, const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    const int result = file.read(fd);
    close(fd);
    return result;
}

int read_stdio(dTiffPageFile& file, const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    const int result = file.read(in);
    std::fclose(in);
    return result;
}

template <class File> std::vector<Reader> page_readers(const char* kind) {
    auto named = [kind](const char* how) { return std::string(kind) + " " + how; };
    return {
        {named("memory"),
         [](const Source& s) { return File().read(s.bytes.data(), int(s.bytes.size())); }},
        {named("path"), [](const Source& s) { return File().read(s.path.c_str()); }},
        {named("descriptor"),
         [](const Source& s) {
             File file;
             return read_descriptor(file, s.path);
         }},
        {named("stdio"),
         [](const Source& s) {
             File file;
             return read_stdio(file, s.path);
         }},
    };
}

TEST(FarStrip, EveryReaderRefusesIt) {
    std::vector<Reader> readers = page_readers<dTIFImageFile>("tiff");
    for (auto& r : page_readers<dWOXImageFile>("wox"))
        readers.push_back(r);
    readers.push_back({"tiff with extra samples as alpha", [](const Source& s) {
                           dTIFImageFile file;
                           file.set_extrasample_as_alpha(true);
                           return file.read(s.bytes.data(), int(s.bytes.size()));
                       }});
    for (uint16_t compression : kFarStripCompressions) {
        const auto bytes = far_strip_tiff(compression);
        ASSERT_EQ(bytes.size(), 110u);
        TempTiff file(bytes);
        const Source source{bytes, file.path()};
        for (const Reader& reader : readers)
            EXPECT_LE(reader.read(source), 0) << reader.name << ", compression " << compression;
    }
}

// A stream that seeks anywhere and, past its end, answers the distance to it narrowed to an
// int: far beyond the end that is a large positive count, more than was asked for.
struct WrappingStream {
    const std::vector<uint8_t>& bytes;
    long position = 0;

    static int read(void* user, void* buffer, int length) {
        auto& s = *static_cast<WrappingStream*>(user);
        const long rest = long(s.bytes.size()) - s.position;
        if (rest < 0) {
            // Whatever lies there is taken as 0xFF bytes, which no LZW strip decodes from.
            std::memset(buffer, 0xFF, size_t(std::max(length, 0)));
            return int(rest);
        }
        const int count = int(std::min<long>(length, rest));
        std::memcpy(buffer, s.bytes.data() + s.position, size_t(count));
        s.position += count;
        return count;
    }
    static long seek(void* user, long offset, int whence) {
        auto& s = *static_cast<WrappingStream*>(user);
        s.position = (whence == 1 ? s.position : whence == 2 ? long(s.bytes.size()) : 0) + offset;
        return s.position;
    }
};

TEST(FarStrip, TheReaderHoldsAStreamToWhatItAsked) {
    const auto bytes = far_strip_tiff(5);
    // At the strip, the stream answers more than a strip's bytes, as the memory stream did.
    WrappingStream probe{bytes, kFarStripOffset};
    uint8_t strip[256];
    ASSERT_GT(WrappingStream::read(&probe, strip, 256), 256);

    WrappingStream stream{bytes};
    OTiffRdr reader;
    reader.bind(&stream, WrappingStream::read, WrappingStream::seek);
    ASSERT_TRUE(reader.open());
    ASSERT_TRUE(reader.select_page(0));
    // Grey samples are read as a pseudo raster.
    std::vector<uint16_t> pixels(16 * 16);
    EXPECT_FALSE(reader.read_pseudo(pixels.data(), 16, 16));
}

} // namespace
