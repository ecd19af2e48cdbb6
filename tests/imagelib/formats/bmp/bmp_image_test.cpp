/*
 * Checks dBMPImage, which keeps a bitmap in its stored form: header, palette and raw rows with
 * their padding. Tests build bytes from a BmpSpec, often the one from small_8bit, read them and
 * look at header fields, rows or result codes; several write the image again and expect the same
 * bytes. Damaged sizes, offsets and RLE streams are tried against the reader, short buffers and
 * mismatched headers against the writer. The last tests record or inspect what stretch_blt draws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/bmp/bmp_image_exports.h"
#include "support/bmp_bytes.h"
#include "support/progress_recorder.h"
#include "support/temp_dir.h"

namespace {

// Copies a whole stored row, padding included. Row 0 is the first one in the file, so it is the
// bottom of the picture in a bottom-up bitmap.
std::vector<unsigned char> row_of(const dBMPImage& image, int y) {
    const unsigned char* r = image.row<unsigned char>(y);
    return {r, r + image.line_size()};
}

// An 8-bit 4 x 2 bitmap, bottom-up, with a 3-entry palette.
BmpSpec small_8bit() {
    BmpSpec s;
    // The file made from this has 14 + 40 header bytes, 12 palette bytes and 8 pixel bytes: the
    // raster starts at 66 and the file ends at 74. Later tests depend on these numbers.
    s.width = 4, s.height = 2, s.bits = 8, s.clr_used = 3;
    s.palette = ramp_palette(3);
    s.pixels = {0, 1, 2, 0, 2, 1, 0, 2};
    return s;
}

// A stream whose length cannot be learned, as over a pipe.
struct UnmeasuredInput : InputData {
    using InputData::InputData;
    long seek(long offset, int whence) override {
        // Origin 2 is the end of the stream, so asking for the length fails while other moves
        // still work.
        return whence == 2 ? -1 : InputData::seek(offset, whence);
    }
};

// Makes the inherited read overloads public, so that a test can hand in its own InputData.
struct StreamBMPImage : dBMPImage {
    using dBMPImage::read;
};

} // namespace

TEST(BMPImage, ReadsHeaderKindsAndRefusesBadSizes) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int result; ///< > 0 success, else the code
        int os2;
    };
    BmpSpec core = small_8bit();
    core.info_size = 12;
    // The core header has no colour count, so all 256 entries follow, each of 3 bytes and without
    // the fourth one.
    core.palette = ramp_palette(256, 3);
    BmpSpec core14 = core;
    core14.info_size = 14;
    // OS/2 2.x headers: the Windows fields as far as they reach, 4-byte palette entries.
    BmpSpec os2_16 = small_8bit();
    os2_16.info_size = 16;
    os2_16.palette = ramp_palette(256); // no colour count in the header: the whole palette
    BmpSpec os2_36 = small_8bit();
    // The colour count is the last field that fits into 36 bytes, so this file stores only its
    // three entries.
    os2_36.info_size = 36;
    BmpSpec v5 = small_8bit();
    v5.info_size = 124;
    auto plain = bmp_file(small_8bit());
    // The pixel offset of a bitmap array counts from the array's header.
    auto array = BmpBytes().text("BA").zeros(12).raw(plain).bytes;
    // The offset field is at byte 10 of the file header, here behind 14 more bytes. Raising it
    // from 66 to 80 stays within one byte, so there is no carry.
    array[24] = uint8_t(array[24] + 14);
    auto nested = BmpBytes().text("BA").zeros(12).text("BA").zeros(12).raw(plain).bytes;
    // Overwrites the low two bytes of the header size in an otherwise good file: 257 is stored as
    // 1 and 1.
    auto size_of = [](uint32_t n) {
        auto b = bmp_file(small_8bit());
        b[14] = uint8_t(n), b[15] = uint8_t(n >> 8);
        return b;
    };
    const Case cases[] = {
        {"Windows header", plain, 1, 0},
        {"bitmap array before BM", array, 1, 0},
        {"bitmap array twice", nested, dErrMalformed, 0},
        {"OS/2 core header", bmp_file(core), 1, 1},
        {"core header with extra bytes", bmp_file(core14), 1, 1},
        {"OS/2 2.x header of 16 bytes", bmp_file(os2_16), 1, 0},
        {"OS/2 2.x header of 36 bytes", bmp_file(os2_36), 1, 0},
        {"version 5 header", bmp_file(v5), 1, 0},
        {"header of 11 bytes", size_of(11), dErrMalformed, 0},
        {"header of 257 bytes", size_of(257), dErrMalformed, 0},
        {"not BM", BmpBytes().text("BX").zeros(60).bytes, dErrMalformed, 0},
        {"ends in the header", std::vector<unsigned char>(plain.begin(), plain.begin() + 30),
         dErrRead, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dBMPImage image;
        int rc = image.read(c.bytes.data(), int(c.bytes.size()));
        // The stored error has to match the result, and a success has to leave it at 0.
        EXPECT_EQ(image.error(), rc > 0 ? 0 : rc);
        if (c.result <= 0) {
            EXPECT_EQ(rc, c.result);
            continue;
        }
        // The result counts the bytes of the whole file, including the array header in front of
        // it.
        EXPECT_EQ(rc, int(c.bytes.size()));
        EXPECT_EQ(image.os2(), c.os2);
        // Whatever header was read, the one in memory is the 40-byte Windows form, and 3-byte
        // palette entries land in the same places as 4-byte ones.
        EXPECT_EQ(image.info().header.biSize, 40u);
        EXPECT_EQ(image.info().header.biHeight, 2);
        EXPECT_EQ(image.info().palette[2].rgbRed, 2);
        EXPECT_EQ(image.info().palette[2].rgbBlue, 6);
        EXPECT_EQ(row_of(image, 0), (std::vector<unsigned char>{0, 1, 2, 0}));
    }
}

TEST(BMPImage, PaletteCountsAreKeptAndBounded) {
    BmpSpec s;
    s.width = 2, s.height = 1, s.bits = 4, s.clr_used = 5;
    s.palette = ramp_palette(5);
    s.pixels = {0x41, 0, 0, 0};
    auto bytes = bmp_file(s);
    dBMPImage image;
    ASSERT_GT(image.read(bytes.data(), int(bytes.size())), 0);
    EXPECT_EQ(image.info().palette[4].rgbRed, 4);
    // Entries past the stored count are zero, so an index beyond it finds black.
    for (int i = 5; i < 256; ++i)
        EXPECT_EQ(image.info().palette[i].rgbRed, 0);
    // Writing it back keeps the five entries: the same file again.
    std::vector<unsigned char> out(200);
    ASSERT_EQ(image.write(out.data(), int(out.size())), int(bytes.size()));
    out.resize(bytes.size());
    EXPECT_EQ(out, bytes);

    // The palette area holds 256 entries: a larger count is refused, by the reader and by
    // set_info alike.
    s.clr_used = 257;
    s.palette = ramp_palette(257);
    bytes = bmp_file(s);
    // The count of 257 is refused although the file really has that many entries.
    EXPECT_EQ(image.read(bytes.data(), int(bytes.size())), dErrMalformed);
    BMP_Info info = image.info();
    info.header.biClrUsed = 300;
    EXPECT_EQ(image.set_info(&info), dErrInvalidArg);
    // Still the count from the first read: neither the refused file nor the refused set_info
    // replaced the header.
    EXPECT_EQ(image.info().header.biClrUsed, 5u);
    EXPECT_EQ(image.set_info(nullptr), dErrInvalidArg);
}

TEST(BMPImage, RasterIsCheckedAgainstTheFile) {
    // A raster cut short makes a damaged file, whether the stream can be measured or not;
    // rows the stream never reached stay cleared.
    BmpSpec s = small_8bit();
    auto bytes = bmp_file(s);
    // Four bytes are exactly the second stored row.
    bytes.resize(bytes.size() - 4);
    StreamBMPImage image;
    EXPECT_EQ(image.read(bytes.data(), int(bytes.size())), dErrMalformed);

    // With no length to compare against, the shortage only shows while rows are being read. The
    // first row is therefore already in place when the error comes, and the raster is kept.
    UnmeasuredInput in(bytes.data(), int(bytes.size()));
    EXPECT_EQ(image.read(&in), dErrMalformed);
    ASSERT_NE(image.bits(), nullptr);
    EXPECT_EQ(row_of(image, 0), (std::vector<unsigned char>{0, 1, 2, 0}));
    EXPECT_EQ(row_of(image, 1), (std::vector<unsigned char>{0, 0, 0, 0}));

    // A huge raster declared by a tiny file is refused before anything is allocated.
    s.width = 20000, s.height = 20000, s.bits = 32, s.clr_used = 0, s.palette.clear();
    bytes = bmp_file(s);
    // 20000 x 20000 pixels of 4 bytes make 1.6 billion bytes, which still fits a signed 32-bit
    // size, so it takes the comparison with the file's length to refuse it.
    EXPECT_EQ(image.read(bytes.data(), int(bytes.size())), dErrMalformed);
    // So is a bit count no pixel can have.
    s.width = 2, s.height = 2, s.bits = 30000;
    bytes = bmp_file(s);
    EXPECT_EQ(image.read(bytes.data(), int(bytes.size())), dErrMalformed);
    s.width = 20000, s.height = 20000;
    s.compression = BI_RLE8, s.bits = 8, s.clr_used = 1, s.palette = ramp_palette(1);
    // A complete RLE stream, made of the end of bitmap alone. It is still far too short for the
    // 400 million pixels declared.
    s.pixels = {0, 1};
    bytes = bmp_file(s);
    EXPECT_EQ(image.read(bytes.data(), int(bytes.size())), dErrMalformed);

    // A pixel offset inside the headers or past the end of the file.
    s = small_8bit();
    // The pixels would start at 64, inside the palette that ends at 66.
    s.offset_delta = -2;
    bytes = bmp_file(s);
    EXPECT_EQ(image.read(bytes.data(), int(bytes.size())), dErrMalformed);
    bytes = bmp_file(small_8bit());
    // The offset becomes 0x7FFF, or 32767, in a file of 74 bytes.
    bytes[10] = 0xFF, bytes[11] = 0x7F;
    EXPECT_EQ(image.read(bytes.data(), int(bytes.size())), dErrMalformed);

    s = small_8bit();
    // A header stating no pixels is damaged.
    s.width = 0;
    bytes = bmp_file(s);
    EXPECT_EQ(image.read(bytes.data(), int(bytes.size())), dErrMalformed);
}

TEST(BMPImage, DecodesRLEStreams) {
    struct Case {
        const char* name;
        uint32_t compression;
        uint16_t bits;
        std::vector<unsigned char> stream;
        int result; ///< 0 success or the code
        std::vector<unsigned char> row0, row1;
    };
    // A stream is made of pairs: a count and a value, or 0 and a code, where 0 ends the line, 1
    // ends the bitmap, 2 moves right and up by the next two bytes, and 3 or more copies that many
    // pixels, padded to an even number of bytes. The 0xEE is such padding and must not reach a
    // row. At 4 bits a run alternates two nibbles, so count 3 with 0x12 gives 1, 2, 1. Moves may
    // not land on column 4 or row 2 of this 4 x 2 picture.
    const Case cases[] = {
        {"runs, end of line, end of bitmap",
         BI_RLE8,
         8,
         {3, 0x41, 0, 0, 2, 0x42, 0, 1},
         0,
         {0x41, 0x41, 0x41, 0},
         {0x42, 0x42, 0, 0}},
        {"absolute run with padding",
         BI_RLE8,
         8,
         {0, 3, 7, 8, 9, 0xEE, 1, 5, 0, 1},
         0,
         {7, 8, 9, 5},
         {0, 0, 0, 0}},
        {"delta", BI_RLE8, 8, {0, 2, 1, 1, 1, 6, 0, 1}, 0, {0, 0, 0, 0}, {0, 6, 0, 0}},
        {"last row ends the stream", BI_RLE8, 8, {0, 0, 4, 3, 0, 0}, 0, {0, 0, 0, 0}, {3, 3, 3, 3}},
        {"run past the row", BI_RLE8, 8, {5, 1}, dErrMalformed, {}, {}},
        {"absolute run past the row", BI_RLE8, 8, {2, 1, 0, 3, 1, 2, 3, 0}, dErrMalformed, {}, {}},
        {"delta to the width", BI_RLE8, 8, {0, 2, 4, 0}, dErrMalformed, {}, {}},
        {"delta to the height", BI_RLE8, 8, {0, 2, 0, 2}, dErrMalformed, {}, {}},
        {"stream ends", BI_RLE8, 8, {2, 1, 0}, dErrRead, {}, {}},
        {"RLE8 at 4 bits", BI_RLE8, 4, {0, 1}, dErrMalformed, {}, {}},
        {"RLE4 nibbles",
         BI_RLE4,
         4,
         {3, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1},
         0,
         {0x12, 0x10, 0, 0},
         {0x34, 0x50, 0, 0}},
        {"RLE4 into 8 bits", BI_RLE4, 8, {3, 0x12, 0, 1}, 0, {1, 2, 1, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec s;
        s.width = 4, s.height = 2, s.bits = c.bits, s.compression = c.compression;
        s.clr_used = 16, s.palette = ramp_palette(16), s.pixels = c.stream;
        auto bytes = bmp_file(s);
        dBMPImage image;
        int rc = image.read(bytes.data(), int(bytes.size()));
        // Zero marks the streams that must decode; the others are done once the code matches.
        if (c.result) {
            EXPECT_EQ(rc, c.result);
            continue;
        }
        ASSERT_GT(rc, 0);
        auto first = row_of(image, 0), second = row_of(image, 1);
        first.resize(c.row0.size()), second.resize(c.row1.size());
        EXPECT_EQ(first, c.row0);
        EXPECT_EQ(second, c.row1);
    }
}

TEST(BMPImage, WritesEveryHeaderKindBackAsRead) {
    BmpSpec masks;
    // A row of three 16-bit pixels is padded from 6 to 8 bytes, so two rows fill 16. The negative
    // height and the masks have to come back unchanged.
    masks.width = 3, masks.height = -2, masks.bits = 16, masks.compression = BI_BITFIELDS;
    masks.palette = BmpBytes().u32(0xF800).u32(0x7E0).u32(0x1F).bytes;
    masks.pixels = std::vector<unsigned char>(16, 0x5A);
    BmpSpec one;
    // Nine pixels spill one bit into a second byte, and the row is padded to four.
    one.width = 9, one.height = 1, one.bits = 1, one.palette = ramp_palette(2);
    one.pixels = {0xA5, 0x80, 0, 0};
    BmpSpec rgb;
    rgb.width = 1, rgb.height = 2, rgb.bits = 24, rgb.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    BmpSpec core = small_8bit();
    core.info_size = 12, core.clr_used = 0, core.palette = ramp_palette(256, 3);
    // A true-colour file may carry a palette: it is written back as its header declares.
    BmpSpec rgb_palette = rgb;
    rgb_palette.clr_used = 2, rgb_palette.palette = ramp_palette(2);
    for (const BmpSpec& s : {masks, one, rgb, core, small_8bit(), rgb_palette}) {
        SCOPED_TRACE(s.bits);
        const auto bytes = bmp_file(s);
        dBMPImage image;
        ASSERT_GT(image.read(bytes.data(), int(bytes.size())), 0);
        // The spare bytes let a writer that produces too much return a larger count instead of
        // failing on a full buffer.
        std::vector<unsigned char> out(bytes.size() + 16);
        ASSERT_EQ(image.write(out.data(), int(out.size())), int(bytes.size()));
        out.resize(bytes.size());
        EXPECT_EQ(out, bytes);
    }
}

TEST(BMPImage, PackedDIBHasNoFileHeader) {
    const auto file = bmp_file(small_8bit());
    const auto dib = bmp_file(small_8bit(), false);
    dBMPImage image;
    // The flag applies to reading and writing alike, so the same object can read a packed bitmap
    // and later write a full file.
    image.set_dib(1);
    ASSERT_EQ(image.read(dib.data(), int(dib.size())), int(dib.size()));
    std::vector<unsigned char> out(dib.size());
    ASSERT_EQ(image.write(out.data(), int(out.size())), int(dib.size()));
    image.set_dib(0);
    out.assign(file.size(), 0);
    ASSERT_EQ(image.write(out.data(), int(out.size())), int(file.size()));
    // The two forms differ only by the 14 bytes of the file header.
    EXPECT_EQ(std::vector<unsigned char>(out.begin() + 14, out.end()), dib);
}

TEST(BMPImage, WriteFailuresAreReported) {
    const auto bytes = bmp_file(small_8bit());
    auto* image = dReadBMPImage(bytes.data(), int(bytes.size()), nullptr);
    ASSERT_NE(image, nullptr);

    // RLE cannot be written: refused before the first byte, the header keeping RLE.
    std::vector<unsigned char> out(2000, 0xAA);
    // The argument 1 asks for RLE. The request is stored in the header even though the write is
    // refused.
    EXPECT_EQ(dWriteBMPImage(image, out.data(), int(out.size()), 1, 0), dErrUnsupported);
    EXPECT_EQ(image->info().header.biCompression, BI_RLE8);
    EXPECT_EQ(out, std::vector<unsigned char>(2000, 0xAA));
    // A top-down image cannot be RLE: the same request writes uncompressed.
    image->set_topdown(1);
    // Turning the image top-down has already put the header back to uncompressed, and the repeated
    // request does not bring RLE back.
    EXPECT_EQ(dWriteBMPImage(image, out.data(), int(out.size()), 1, 0), int(bytes.size()));
    EXPECT_EQ(image->info().header.biCompression, BI_RGB);

    // A short write of the raster is an error, as is one of the headers.
    EXPECT_EQ(dWriteBMPImage(image, out.data(), int(bytes.size()) - 1), dErrWrite);
    EXPECT_EQ(image->error(), dErrWrite);
    // Twenty bytes end inside the information header.
    EXPECT_EQ(dWriteBMPImage(image, out.data(), 20), dErrWrite);
    // Here the buffer ends inside the palette, at 56 of 66 bytes, and the code differs from the
    // one for a short header or raster.
    EXPECT_EQ(dWriteBMPImage(image, out.data(), 14 + 40 + 2), dErrFailure);
    // The cast picks the overload that takes an image, which a bare null would leave open.
    EXPECT_EQ(dWriteBMPImage(static_cast<const dBMPImage*>(nullptr), out.data(), 10), dErrNoSource);

    // A header that no longer describes the raster is not written.
    BMP_Info info = image->info();
    // set_info takes the new width, but the raster was made for 4 pixels a row; only write
    // compares the two.
    info.header.biWidth = 40;
    image->set_info(&info);
    EXPECT_EQ(dWriteBMPImage(image, out.data(), int(out.size())), dErrBadSize);
    dDestroyBMPImage(image);
}

TEST(BMPImage, SavesThroughATemporaryFile) {
    TempDir dir;
    const auto bytes = bmp_file(small_8bit());
    const std::string path = dir.write("a.bmp", bytes);
    auto* image = dReadBMPImage(path.c_str(), nullptr);
    ASSERT_NE(image, nullptr);
    // A failed save leaves the old file as it was.
    image->info().header.biCompression = BI_RLE8;
    // Had the target been opened and cut before the refusal, the comparison below would find an
    // empty file.
    EXPECT_EQ(dWriteBMPImage(image, path.c_str()), dErrUnsupported);
    EXPECT_EQ(TempDir::read(path), bytes);
    image->info().header.biCompression = BI_RGB;
    EXPECT_EQ(dWriteBMPImage(image, dir.file("b.bmp").c_str()), int(bytes.size()));
    EXPECT_EQ(TempDir::read(dir.file("b.bmp")), bytes);
    EXPECT_EQ(dReadBMPImage(dir.file("missing.bmp").c_str(), nullptr), nullptr);
    dDestroyBMPImage(image);
}

TEST(BMPImage, ReportsProgressAndStopsWhenCancelled) {
    const auto bytes = bmp_file(small_8bit());
    ProgressRecorder recorder;
    dMonitorArg arg = recorder.arg();
    dBMPImage image;
    image.set_monitor_arg(&arg);
    ASSERT_GT(image.read(bytes.data(), int(bytes.size())), 0);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.front().id, dBMPReadProgressId);
    EXPECT_EQ(recorder.calls.front().total, int(bytes.size()));
    // Byte positions: 66 after headers and palette, 70 and 74 after the two 4-byte rows. The
    // raster's start and the file's end both come twice.
    EXPECT_EQ(recorder.currents(), (std::vector<int>{0, 66, 66, 70, 74, 74}));

    recorder = ProgressRecorder();
    recorder.cancel_at = 3;
    EXPECT_EQ(image.read(bytes.data(), int(bytes.size())), dErrCancelled);

    recorder = ProgressRecorder();
    // The image still holds the monitor argument, so writing reports to the same recorder.
    std::vector<unsigned char> out(200);
    ASSERT_GT(image.write(out.data(), int(out.size())), 0);
    EXPECT_EQ(recorder.calls.front().id, dBMPWriteProgressId);
    // Writing also reports the file header on its own, at 14, and gives 66 only once.
    EXPECT_EQ(recorder.currents(), (std::vector<int>{0, 14, 66, 70, 74, 74}));
}

TEST(BMPImage, HeaderFlags) {
    dBMPImage image;
    ASSERT_EQ(image.set_dimension(3, 2, nullptr), 0);
    // A new image starts at 32 bits and 2834 pixels per metre, which is 72 per inch. Its rows take
    // 3 * 4 = 12 bytes and need no padding.
    EXPECT_EQ(image.info().header.biBitCount, 32);
    EXPECT_EQ(image.info().header.biXPelsPerMeter, 2834);
    EXPECT_EQ(image.line_size(), 12);

    // Bit fields dropped by the OS/2 flag leave their masks in the palette words.
    BMP_Info info = image.info();
    info.header.biCompression = BI_BITFIELDS;
    dSetBMPMask(info, 0, 0xFF0000);
    image.set_info(&info);
    // Even clearing the flag drops bit fields to BI_RGB. The mask words stay, so whoever reads
    // them has to look at the compression first.
    image.set_os2(0);
    EXPECT_EQ(image.info().header.biCompression, BI_RGB);
    EXPECT_EQ(dBMPMask(image.info(), 0), 0xFF0000u);

    info.header.biCompression = BI_RLE8;
    image.set_info(&info);
    // RLE is not allowed for top-down bitmaps, so flipping the height's sign also resets the
    // compression.
    image.set_topdown(1);
    EXPECT_EQ(image.info().header.biHeight, -2);
    EXPECT_EQ(image.topdown(), 1);
    EXPECT_EQ(image.info().header.biCompression, BI_RGB);
    image.set_topdown(0);
    EXPECT_EQ(image.info().header.biHeight, 2);
}

namespace {

// Stands in for a drawing target: it keeps the two rectangles it is given and returns the
// destination height, so the result of stretch_blt can be followed back to it.
struct RecordingSurface : dDrawSurface {
    int32_t args[8] = {};
    int stretch_dib_bits(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                         int32_t sw, int32_t sh, const uint8_t*, const BMP_Info&,
                         uint32_t) override {
        const int32_t a[8] = {x, y, w, h, sx, sy, sw, sh};
        std::memcpy(args, a, sizeof a);
        return h;
    }
};

} // namespace

TEST(BMPImage, StretchBltTakesInclusiveRectangles) {
    dBMPImage image;
    ASSERT_EQ(image.set_dimension(10, 20, nullptr), 0);
    RecordingSurface surface;
    const RECT src{0, 0, 9, 4}, dest{5, 6, 24, 15};
    EXPECT_EQ(image.stretch_blt(&surface, &dest, &src), 10);
    // Right and bottom edges count as inside, so 5 to 24 is 20 wide and 6 to 15 is 10 high. The
    // source y counts from the bottom of a bottom-up bitmap: the top 5 of 20 rows start at 20 - 0
    // - 5 = 15.
    EXPECT_EQ(std::vector<int32_t>(surface.args, surface.args + 8),
              (std::vector<int32_t>{5, 6, 20, 10, 0, 15, 10, 5}));
    image.set_topdown(1);
    // Without rectangles the whole picture is drawn at its own size. In a top-down bitmap the
    // source y needs no turning over and stays 0.
    EXPECT_EQ(image.stretch_blt(&surface), 20);
    EXPECT_EQ(std::vector<int32_t>(surface.args, surface.args + 8),
              (std::vector<int32_t>{0, 0, 10, 20, 0, 0, 10, 20}));
    EXPECT_EQ(image.stretch_blt(nullptr), 0);
}

TEST(BMPImage, StretchBltDrawsIntoADirectImage) {
    // A bottom-up 8-bit 4 x 2: the stored first row is the picture's bottom row.
    const auto bytes = bmp_file(small_8bit());
    dBMPImage image;
    ASSERT_GT(image.read(bytes.data(), int(bytes.size())), 0);
    dDirectImage target;
    ASSERT_EQ(target.set_dimension(5, 4, nullptr), 0);
    // Fills the 5 x 4 pixels in one go with a value the palette cannot produce, so untouched
    // pixels can be told apart.
    std::fill_n(target.pixels(0), 20, 0x11223344u);
    dImageSurface surface(&target);

    // The top-left 2 x 1 of the picture, doubled, at (1, 1).
    const RECT src{0, 0, 1, 0}, dest{1, 1, 4, 2};
    // The result is the number of destination rows, 1 to 2 inclusive.
    EXPECT_EQ(image.stretch_blt(&surface, &dest, &src), 2);
    const uint32_t c2 = 0xFF020406u, c1 = 0xFF010203u, keep = 0x11223344u;
    // The top row of the picture is the stored second one, which begins with indices 2 and 1;
    // doubling makes 2, 2, 1, 1 in columns 1 to 4, on both rows. Column 0 and the rows above and
    // below keep the fill.
    for (int y : {1, 2})
        EXPECT_EQ(std::vector<uint32_t>(target.pixels(y), target.pixels(y) + 5),
                  (std::vector<uint32_t>{keep, c2, c2, c1, c1}));
    EXPECT_EQ(target.pixels(0)[1], keep);
    EXPECT_EQ(target.pixels(3)[1], keep);
    EXPECT_EQ(image.stretch_blt(&surface, &dest, &src, 0x00EE0086), 0); // only copies
}
