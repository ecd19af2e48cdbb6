/*
 * Checks the reader of Exif directories against files built in memory. directory() lays out the
 * bytes in either byte order, Reader puts them behind input procs and collects the status and
 * warnings, and read_exif_sub_directory fills an ExifDirInfo from them. Entries that do not suit
 * their tag cost a warning, while damaged ones end the read with a code. The last test runs the
 * real writer first and reads back what it wrote.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/exif/sub_directory_reader.h"
#include "formats/tiff/tiff_writer.h"

namespace {

// The count is written as given and need not match the values, which lets a test claim more than
// the file holds.
struct RawEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> values; // in the file's byte order
};

// A directory at offset 8 of a file in either byte order, values after it.
std::vector<uint8_t> directory(bool big, const std::vector<RawEntry>& entries) {
    // Writes the low size bytes of v: 0x0102 in two bytes becomes 01 02 when big and 02 01
    // otherwise.
    auto put = [&](std::vector<uint8_t>& out, uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            out.push_back(uint8_t(v >> (8 * (big ? size - 1 - i : i))));
    };
    std::vector<uint8_t> file(8, 0);
    put(file, uint32_t(entries.size()), 2);
    // Header, entry count, 12 bytes an entry and the 4-byte link to a next directory come first;
    // with one entry the values start at 26.
    uint32_t values_at = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
    std::vector<uint8_t> values;
    for (const auto& e : entries) {
        put(file, e.tag, 2);
        put(file, e.type, 2);
        put(file, e.count, 4);
        // Short values sit in the entry itself, padded with zeros behind them in both byte orders.
        // Fractions always go by offset, however few bytes the test gives.
        if (e.values.size() <= 4 && e.type != OTiffRational && e.type != OTiffSRational) {
            auto v = e.values;
            v.resize(4, 0);
            file.insert(file.end(), v.begin(), v.end());
        } else {
            // The offset is taken before the values are appended, so it marks where they start.
            put(file, values_at + uint32_t(values.size()), 4);
            values.insert(values.end(), e.values.begin(), e.values.end());
        }
    }
    put(file, 0, 4);
    file.insert(file.end(), values.begin(), values.end());
    return file;
}

// The source points at this object's own members, so a Reader must stay where it was built and not
// be copied.
struct Reader {
    OInputProcs procs;
    OCodecStatus status;
    std::vector<std::string> warnings;
    OSubDirectorySource source;
    ExifDirInfo exif;

    Reader(const std::vector<uint8_t>& bytes, bool big) {
        procs.set_memory(bytes.data(), long(bytes.size()));
        source.procs = &procs;
        source.big_endian = big;
        source.status = &status;
        source.warning_user = &warnings;
        source.warning = [](void* user, const char* module, const char* text) {
            static_cast<std::vector<std::string>*>(user)->push_back(std::string(module) + ": " +
                                                                    text);
        };
    }
    // 8 is where directory() puts its first byte.
    bool read() { return read_exif_sub_directory(source, 8, &exif); }
};

std::vector<uint8_t> be(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 3; i >= 0; --i)
            out.push_back(uint8_t(w >> (8 * i)));
    return out;
}

TEST(SubDirectoryReader, ReadsABigEndianExifDirectory) {
    // The ratings need 6 bytes and so lie outside their entry; the last is 1 * 256 + 144 = 400.
    // The width fills only the first two bytes of its field, 0x0280, which is 640.
    auto file = directory(true, {{0x829A, OTiffRational, 1, be({1, 125})},
                                 {0x8827, OTiffShort, 3, {0, 100, 0, 200, 1, 144}},
                                 {0x9000, OTiffUndefined, 4, {'0', '2', '2', '0'}},
                                 {0xA002, OTiffShort, 1, {0x02, 0x80}},
                                 {0xA003, OTiffLong, 1, be({480})},
                                 {0xA005, OTiffLong, 1, be({999})}});
    Reader r(file, true);
    ASSERT_TRUE(r.read());
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(125u, r.exif.ExposureTime.den());
    ASSERT_EQ(3, r.exif.ISOSpeedRatings.count());
    EXPECT_EQ(400, r.exif.ISOSpeedRatings.val(2));
    EXPECT_STREQ("0220", r.exif.ExifVersion.vals());
    EXPECT_EQ(640u, r.exif.PixelXDimension.val());
    EXPECT_EQ(480u, r.exif.PixelYDimension.val());
}

TEST(SubDirectoryReader, SkipsEntriesOfTheWrongTypeOrCountWithAWarning) {
    // The first and third entries are bad, by type and by count, and the ones after them are good:
    // skipping must not lose the place in the directory. 40961 in the warning is 0xA001.
    auto file = directory(false, {{0x829A, OTiffSRational, 1, {1, 0, 0, 0, 60, 0, 0, 0}},
                                  {0x829D, OTiffRational, 1, {28, 0, 0, 0, 10, 0, 0, 0}},
                                  {0xA001, OTiffShort, 2, {1, 0, 1, 0}},
                                  {0xA217, OTiffShort, 1, {2, 0}}});
    Reader r(file, false);
    ASSERT_TRUE(r.read());
    std::vector<std::string> expected = {
        "Reading SubDirectory: wrong data type 10; tag ignored",
        "Reading SubDirectory: incorrect count for the tag 40961; tag ignored"};
    EXPECT_EQ(expected, r.warnings);
    EXPECT_FALSE(r.exif.ExposureTime.valid());
    EXPECT_EQ(28u, r.exif.FNumber.num());
    EXPECT_FALSE(r.exif.ColorSpace.valid());
    EXPECT_EQ(2, r.exif.SensingMethod.val());
}

TEST(SubDirectoryReader, AnEmptyDirectoryReadsNothing) {
    auto file = directory(false, {});
    Reader r(file, false);
    EXPECT_TRUE(r.read());
    // No entries is a success, but an offset of 0 is refused.
    EXPECT_FALSE(read_exif_sub_directory(r.source, 0, &r.exif));
}

TEST(SubDirectoryReader, BadInputFailsWithTheReadCode) {
    {
        SCOPED_TRACE("a count the file cannot hold");
        // Six bytes stand behind a claim of about 2 GB, and the failure must be reported as a read
        // error, not as lack of memory.
        auto file = directory(false, {{0x927C, OTiffUndefined, 0x7FFFFFF0, {1, 2, 3, 4, 5, 6}}});
        Reader r(file, false);
        EXPECT_FALSE(r.read());
        EXPECT_EQ(OCodecRead, r.status.code);
    }
    {
        SCOPED_TRACE("a byte count beyond 32 bits");
        // 0x40000000 doubles of 8 bytes are 0x200000000 bytes; kept in 32 bits that product would
        // be 0 and look harmless.
        auto file = directory(false, {{0x927D, OTiffDouble, 0x40000000, {1, 2, 3, 4, 5, 6, 7, 8}}});
        Reader r(file, false);
        EXPECT_FALSE(r.read());
        EXPECT_EQ(OCodecNoMemory, r.status.code);
    }
    {
        SCOPED_TRACE("entries past the end");
        auto file = directory(false, {{0xA217, OTiffShort, 1, {2, 0}}});
        // Changes the low byte of the entry count. Forty entries need 480 bytes, but only 16
        // follow the count.
        file[8] = 40;
        Reader r(file, false);
        EXPECT_FALSE(r.read());
        EXPECT_EQ(OCodecRead, r.status.code);
        EXPECT_EQ(12, r.status.subcode);
    }
    {
        SCOPED_TRACE("an entry that passes the table but not the member");
        // Entries are stored as they are read, so the good date stays in the record although the
        // second entry fails the whole read.
        auto file = directory(false, {{0x9003, OTiffAscii, 20, std::vector<uint8_t>(20, 'x')},
                                      {0x9290, OTiffAscii, 0, {}}});
        Reader r(file, false);
        EXPECT_FALSE(r.read());
        EXPECT_EQ(OCodecNoMemory, r.status.code);
        EXPECT_TRUE(r.exif.DateTimeOriginal.valid());
    }
}

TEST(SubDirectoryReader, ReadsWhatTheWriterWrote) {
    ExifDirInfo source;
    source.ExifVersion.Set("0210", 4);
    source.ExposureTime.Set(1, 30);
    source.BrightnessValue.Set(-7, 4);
    source.MakerNote.Set("maker data", 10);
    source.SubSecTime.Set("5", 2);
    source.DateTimeOriginal.Set("2000:01:01 01:01:01");
    source.ISOSpeedRatings.Set(std::vector<uint16_t>{100, 200, 300}.data(), 3);
    source.Flash.Set(uint16_t(1));
    source.PixelYDimension.Set(77u);

    std::vector<uint8_t> bytes;
    {
        OTiffWtr w;
        // Starts with no block at all: realloc of null allocates, and growth goes in steps of 256.
        w.procs.set_memory(
            nullptr, 0, 0, nullptr,
            [](void*, void* block, long size) { return std::realloc(block, size_t(size)); }, 256);
        ASSERT_TRUE(w.exif.Set(&source));
        uint8_t pixel[4] = {};
        // The calls depend on this order, and the chain stops at the first that fails. The Exif
        // pointer starts as 0 and must hold the real offset once the directory is finished, which
        // is asserted below.
        ASSERT_TRUE(w.open() && w.set_rgba_layout(1, 1, 1, 1) &&
                    w.set_value(OTiffWtr::kExifTag, OTiffLong, 0) && w.write_directory() &&
                    w.write_rgba_rows(pixel, 1, 1) && w.finish_directory());
        bytes.assign(w.procs.memory.data, w.procs.memory.data + w.procs.memory.length);
        std::free(w.procs.memory.data);
        // The procs let go of the freed block before the writer is destroyed.
        w.procs.set_memory(nullptr, 0, 0, nullptr, nullptr, 1);
    }
    // Find the Exif pointer in the main directory.
    uint32_t ifd = bytes[4] | bytes[5] << 8;
    uint32_t exif_offset = 0;
    for (int i = 0; i < (bytes[ifd] | bytes[ifd + 1] << 8); ++i) {
        const uint8_t* e = &bytes[ifd + 2 + 12 * i];
        // The value starts at byte 8 of the 12-byte entry. memcpy takes it in the machine's own
        // order, so this relies on a little-endian one like the file.
        if ((e[0] | e[1] << 8) == OTiffWtr::kExifTag) std::memcpy(&exif_offset, e + 8, 4);
    }
    ASSERT_GT(exif_offset, 0u);
    Reader r(bytes, false);
    // Called directly because Reader::read() would start at 8, not at the offset just found.
    ASSERT_TRUE(read_exif_sub_directory(r.source, exif_offset, &r.exif));
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_STREQ("0210", r.exif.ExifVersion.vals());
    EXPECT_EQ(30u, r.exif.ExposureTime.den());
    EXPECT_EQ(-7, r.exif.BrightnessValue.num());
    EXPECT_EQ(10, r.exif.MakerNote.count());
    EXPECT_EQ(2, r.exif.SubSecTime.count());
    EXPECT_STREQ("2000:01:01 01:01:01", r.exif.DateTimeOriginal.datetime());
    EXPECT_EQ(300, r.exif.ISOSpeedRatings.val(2));
    EXPECT_EQ(1, r.exif.Flash.val());
    EXPECT_EQ(77u, r.exif.PixelYDimension.val());
}

} // namespace
