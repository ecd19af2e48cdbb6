// The memory an open needs, read from the picture's header before anything is decoded, and
// the refusal that names the picture's size and that need when the machine has less room.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>
#include <string>

#include "composer/document/encoded_picture.h"
#include "composer/document/picture_memory_check.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Most significant byte first, as PNG stores its integers: 13 becomes 00 00 00 0D. Each cast to
// char keeps just the low eight bits of the shifted value.
std::string Big32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

/// A PNG's signature and header chunk (with `extra` chunks after it); no image data.
std::string PngHeader(uint32_t w, uint32_t h, int depth, int type, int interlace,
                      const std::string& extra = {}) {
    // The length of 13 counts the two four-byte sizes and the five single bytes after them. The
    // checksum is written as zero, so the costs expected below hold only while the reader takes
    // the header without verifying it.
    return "\x89PNG\r\n\x1a\n"s + Big32(13) + "IHDR" + Big32(w) + Big32(h) + char(depth) +
           char(type) + '\0' + '\0' + char(interlace) + Big32(0) + extra;
}

TEST(PictureOpenCost, IsThePictureAndWhatTheReaderHoldsBesideIt) {
    QTemporaryDir dir;
    // Six bytes of data because a transparent colour for colour type 2 is three 16-bit samples.
    const std::string key = Big32(6) + "tRNS" + std::string(6, '\0') + Big32(0);
    const int64_t pixels = int64_t(16000) * 16000;
    const struct {
        const char* name;
        std::string bytes;
        // Bytes of the picture at four a pixel plus what is held beside it, or 0 when the header
        // gives no usable size. Interlaced grey adds one byte a pixel (4 + 1 = 5) and keyed RGB
        // adds three (4 + 3 = 7). One-bit rows round up to whole bytes: 16001 samples take 2001
        // bytes.
        int64_t needs;
    } cases[] = {
        // Decoded straight into the picture, or converted row by row as the rows come.
        {"rgba.png", PngHeader(16000, 16000, 8, 6, 0), pixels * 4},
        {"rgb16.png", PngHeader(16000, 16000, 16, 2, 0), pixels * 4},
        {"grey.png", PngHeader(16000, 16000, 8, 0, 0), pixels * 4},
        {"palette.png", PngHeader(16000, 16000, 4, 3, 0), pixels * 4},
        {"rgba-interlaced.png", PngHeader(16000, 16000, 8, 6, 1), pixels * 4},
        // Interlaced passes need every row of samples at once beside the picture.
        {"grey-interlaced.png", PngHeader(16000, 16000, 8, 0, 1), pixels * 5},
        {"bits-interlaced.png", PngHeader(16001, 16000, 1, 0, 1),
         int64_t(16001) * 16000 * 4 + 2001 * 16000},
        {"keyed-interlaced.png", PngHeader(16000, 16000, 8, 2, 1, key), pixels * 7},
        {"keyed.png", PngHeader(16000, 16000, 8, 2, 0, key), pixels * 4},
        // JPEGs are decoded into the picture; other kinds may hold one copy on the way.
        {"photo.jpg", EncodedPicture("JPG"), 64 * 48 * 4},
        {"photo.bmp", EncodedPicture("BMP"), 64 * 48 * 8},
        {"short.png", "\x89PNG\r\n\x1a\n"s, 0},
        {"damaged.png", PngHeader(0xFFFFFFFFu, 0xFFFFFFFFu, 8, 6, 1), 0},
        {"flat.png", PngHeader(256, 0, 8, 0, 1), 0},
        {"notes.png", "Shopping list: bread, milk.\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.filePath(c.name).toStdString();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the cost is read from it.
        std::ofstream(path, std::ios::binary)
            .write(c.bytes.data(), std::streamsize(c.bytes.size()));
        EXPECT_EQ(PictureOpenCost(path).bytes, c.needs);
    }
}

TEST(PictureMemoryCause, NamesTheSizeAndTheNeedWhenTheRoomIsShort) {
    QTemporaryDir dir;
    const fs::path path = dir.filePath("large.png").toStdString();
    const std::string bytes = PngHeader(16000, 16000, 8, 6, 0);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    // 1,024,000,000 bytes, or 976.56 MB. The message rounds the need up to 977 and the room down
    // to 976, so even a shortfall of one byte shows two different numbers.
    const int64_t needs = int64_t(16000) * 16000 * 4;
    const struct {
        // Two limits, of which the smaller known one decides; -1 stands for an unknown one. Room
        // equal to the need is enough, and with both unknown nothing is refused.
        MemoryRoom room;
        std::string cause;
    } cases[] = {
        {{-1, -1}, ""},
        {{needs, -1}, ""},
        {{-1, needs}, ""},
        {{needs - 1, -1},
         "the picture is 16000 x 16000 pixels and needs 977 MB of memory to open, but only "
         "976 MB is free"},
        {{int64_t(8) << 30, int64_t(512) << 20},
         "the picture is 16000 x 16000 pixels and needs 977 MB of memory to open, but only "
         "512 MB is free"},
        {{int64_t(300) << 20, int64_t(8) << 30},
         "the picture is 16000 x 16000 pixels and needs 977 MB of memory to open, but only "
         "300 MB is free"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        EXPECT_EQ(PictureMemoryCause(path, c.room), c.cause);
    }
    // Beyond the pixels a picture may have, the size check speaks, not this one.
    const fs::path huge = dir.filePath("huge.png").toStdString();
    // Ten thousand million pixels would need far more than the 1 MB of room given below, so an
    // empty cause shows that the pixel limit is tested before the memory.
    const std::string header = PngHeader(100000, 100000, 8, 6, 0);
    std::ofstream(huge, std::ios::binary).write(header.data(), std::streamsize(header.size()));
    EXPECT_EQ(PictureMemoryCause(huge, {int64_t(1) << 20, -1}), "");
}

// Amounts below 1024 MB are told in whole megabytes, larger ones in tenths of a gigabyte. One byte
// short of 1024 MB rounds up into the larger unit, "1.0 GB", but down to "1023 MB".
TEST(MemoryAmountText, RoundsOnlyWhatIsNotWhole) {
    constexpr int64_t mb = int64_t(1) << 20;
    const struct {
        int64_t bytes;
        const char* up;
        const char* down;
    } cases[] = {
        {1, "1 MB", "0 MB"},
        {512 * mb, "512 MB", "512 MB"},
        {512 * mb + 1, "513 MB", "512 MB"},
        {1024 * mb - 1, "1.0 GB", "1023 MB"},
        {1024 * mb, "1.0 GB", "1.0 GB"},
        {1536 * mb, "1.5 GB", "1.5 GB"},
        {1536 * mb + 1, "1.6 GB", "1.5 GB"},
        {int64_t(40) << 30, "40.0 GB", "40.0 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryAmountText(c.bytes, true), c.up) << c.bytes;
        EXPECT_EQ(MemoryAmountText(c.bytes, false), c.down) << c.bytes;
    }
}

TEST(MachineMemoryRoom, ReadsWhatTheSystemHasLeft) {
    const MemoryRoom room = MachineMemoryRoom();
    EXPECT_GT(room.available, 0);
    EXPECT_EQ(MemoryRoomBytes({100, -1}), 100);
    // An unknown amount must not win as the smaller number: -1 beside 50 gives 50, and -1 comes
    // back only when both are unknown.
    EXPECT_EQ(MemoryRoomBytes({-1, 50}), 50);
    EXPECT_EQ(MemoryRoomBytes({100, 50}), 50);
    EXPECT_EQ(MemoryRoomBytes({-1, -1}), -1);
    // The replacement stays in force for later callers in the process until it is set again, so
    // the test has to put the machine's own source back before it ends.
    SetMemoryRoomSource([] { return MemoryRoom{7, 8}; });
    EXPECT_EQ(CurrentMemoryRoom().available, 7);
    SetMemoryRoomSource(nullptr);
    EXPECT_NE(CurrentMemoryRoom().available, 7);
}

} // namespace
