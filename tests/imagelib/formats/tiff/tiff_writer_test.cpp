/*
 * Builds TIFF pages in memory through OTiffWtr and checks them twice over: by picking apart the
 * directory bytes, and by letting libtiff read the pages as an independent decoder. Data takes one
 * path: open, set tags and layout, write the directory, write the rows or tiles, finish the
 * directory. The writer keeps a status code from a failed step, which the refusal, loop,
 * short-stream and cancel tests compare. Test pixels go in as B, G, R, A and come back as R, G, B,
 * A, so as_rgba bridges the two orders.
 */
#include <gtest/gtest.h>

#include "core/model/colormap.h"
#include "formats/codec/codec_bridges.h"
#include "formats/exif/sub_directory_reader.h"
#include "tiff_fixtures.h"

namespace {

// Writes one RGBA page of a direct image into memory; the bytes, or none on failure.
std::vector<uint8_t> write_rgba(const std::vector<uint8_t>& pixels, int width, int height,
                                int compression, uint32_t rows, const _STiffInfo* info = nullptr,
                                const std::vector<uint8_t>& existing = {}) {
    GrowingMemory memory; // outlives the writer, which writes as it closes
    OTiffWtr w;
    memory.bind(w, existing);
    // Stands in when the caller passes no info, so the writer gets a default-constructed record
    // instead of a null pointer.
    dTiffInfo empty;
    // The chain stops at the first step that returns false, so no rows go out after a failed
    // layout or directory.
    bool ok = w.open() && w.set_tiff_info(info ? info : &empty, false, false, 0) &&
              w.set_rgba_layout(width, height, compression, rows) && w.write_directory() &&
              w.write_rgba_rows(pixels.data(), width, height) && w.finish_directory();
    // Closing can still write, so the bytes are copied out only afterwards.
    w.close();
    // An empty vector is the failure signal that callers test with empty().
    return ok ? GrowingMemory::bytes(w) : std::vector<uint8_t>{};
}

// The rows libtiff should decode from B, G, R, A pixels: R, G, B, A.
std::vector<uint8_t> as_rgba(std::vector<uint8_t> p) {
    // The bound i + 3 skips an incomplete last pixel. Green and alpha keep their places: 10, 20,
    // 30, 40 becomes 30, 20, 10, 40.
    for (size_t i = 0; i + 3 < p.size(); i += 4)
        std::swap(p[i], p[i + 2]);
    return p;
}

TEST(TiffWriter, UncompressedPageHasTheDocumentedLayoutAndReadsBack) {
    // 64 rows at 64 rows per strip fill exactly one strip, the largest height that still keeps the
    // strip offset and count inside their entries.
    auto pixels = test_pixels(5, 64, 4);
    auto bytes = write_rgba(pixels, 5, 64, 1, 64);
    ASSERT_FALSE(bytes.empty());
    // A little-endian header: "II", the number 42 (the character '*'), then the first directory
    // offset, 8, which is right behind the header.
    EXPECT_EQ(0, std::memcmp(bytes.data(), "II*\0\x08\0\0\0", 8));
    // TIFF wants the entries in ascending tag order. The position in this list also fixes the byte
    // arithmetic below: 273 (strip offsets) is entry 5 and 279 (strip byte counts) is entry 8.
    std::vector<uint16_t> tags = {256, 257, 258, 259, 262, 273, 277, 278, 279, 282, 283, 296, 338};
    EXPECT_EQ(tags, ifd_tags(bytes, 8));
    // One strip: offset and byte count stand in their entries; the strip comes last.
    uint32_t strip_offset = le32(bytes, 8 + 2 + 12 * 5 + 8);
    // The directory starts at 8 with a 2-byte count, entries take 12 bytes, and the value sits 8
    // bytes into its entry. The byte count is therefore read at 8 + 2 + 96 + 8 = 114 and must be 5
    // * 64 * 4 = 1280.
    EXPECT_EQ(5u * 64 * 4, le32(bytes, 8 + 2 + 12 * 8 + 8));
    EXPECT_EQ(bytes.size(), strip_offset + 5u * 64 * 4);

    TempTiff file(bytes);
    LibTiff tif(file.path());
    ASSERT_TRUE(tif.get());
    EXPECT_EQ(5u, tif.u32(TIFFTAG_IMAGEWIDTH));
    EXPECT_EQ(64u, tif.u32(TIFFTAG_IMAGELENGTH));
    EXPECT_EQ(4, tif.u16(TIFFTAG_SAMPLESPERPIXEL));
    EXPECT_EQ(PHOTOMETRIC_RGB, tif.u16(TIFFTAG_PHOTOMETRIC));
    // Unit 2 is the inch. No info was passed, so this and the 72 below are what a default record
    // yields.
    EXPECT_EQ(2, tif.u16(TIFFTAG_RESOLUTIONUNIT));
    EXPECT_FLOAT_EQ(72.0f, tif.f(TIFFTAG_XRESOLUTION));
    uint16_t extra_count = 0, *extra = nullptr;
    ASSERT_TRUE(TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extra_count, &extra));
    EXPECT_EQ(1, extra_count);
    // Associated alpha tells readers that the colour samples are already multiplied by alpha.
    EXPECT_EQ(EXTRASAMPLE_ASSOCALPHA, extra[0]);
    EXPECT_EQ(as_rgba(pixels), tif.rows());
}

TEST(TiffWriter, StripArraysMoveToValueBlocksBeyondOneStrip) {
    // One row more than the strip height gives strips of 64 rows and 1 row. Two 4-byte offsets
    // take 8 bytes, which no longer fit the 4-byte value field, so the entry has to point to a
    // block elsewhere in the file.
    auto pixels = test_pixels(3, 65, 4);
    auto bytes = write_rgba(pixels, 3, 65, 1, 64);
    TempTiff file(bytes);
    LibTiff tif(file.path());
    ASSERT_TRUE(tif.get());
    EXPECT_EQ(2u, TIFFNumberOfStrips(tif.get()));
    EXPECT_EQ(as_rgba(pixels), tif.rows());
}

TEST(TiffWriter, DescriptiveTagsReadBackThroughLibtiffAndTiffcp) {
    dTiffInfo info;
    fill_date_time(info.date_time, "2024:02:29 13:14:15");
    // The lengths count the terminating zero, as TIFF text does: "a test" has 6 characters and is
    // passed as 7.
    info.set_text(&info.image_description, "a test", 7);
    info.set_text(&info.make, "Maker", 6);
    info.set_text(&info.model, "Model 1", 8);
    info.set_text(&info.software, "Writer", 7);
    info.set_text(&info.artist, "Someone", 8);
    info.set_text(&info.rights, "Nobody's", 9);
    info.orientation = 3;
    // Unit 3 is the centimetre, chosen to force a conversion. The writer stores inches, so 100 per
    // centimetre must come back as 100 * 2.54 = 254 and 50 as 127.
    info.resolution_unit = 3;
    info.x_resolution = 100;
    info.y_resolution = 50;
    info.white_point[0] = 0.3127f, info.white_point[1] = 0.329f;
    const float chroma[6] = {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f};
    std::copy(chroma, chroma + 6, info.primary_chromaticities);
    auto pixels = test_pixels(4, 4, 4);
    // Compression 5 is LZW, which the check below also expects to come with the horizontal
    // predictor.
    auto bytes = write_rgba(pixels, 4, 4, 5, 64, &info);
    ASSERT_FALSE(bytes.empty());

    auto check = [&](const std::string& path, bool copied) {
        LibTiff tif(path);
        ASSERT_TRUE(tif.get());
        EXPECT_EQ("2024:02:29 13:14:15", tif.text(TIFFTAG_DATETIME));
        EXPECT_EQ("a test", tif.text(TIFFTAG_IMAGEDESCRIPTION));
        EXPECT_EQ("Maker", tif.text(TIFFTAG_MAKE));
        EXPECT_EQ("Model 1", tif.text(TIFFTAG_MODEL));
        EXPECT_EQ("Writer", tif.text(TIFFTAG_SOFTWARE));
        EXPECT_EQ("Someone", tif.text(TIFFTAG_ARTIST));
        // tiffcp does not carry the copyright text over.
        if (!copied) {
            EXPECT_EQ("Nobody's", tif.text(TIFFTAG_COPYRIGHT));
        }
        EXPECT_EQ(3, tif.u16(TIFFTAG_ORIENTATION));
        EXPECT_EQ(2, tif.u16(TIFFTAG_RESOLUTIONUNIT));
        // Resolutions are stored as rationals and were converted from centimetres, so they are
        // compared with a tolerance.
        EXPECT_NEAR(254.0f, tif.f(TIFFTAG_XRESOLUTION), 1e-3);
        EXPECT_NEAR(127.0f, tif.f(TIFFTAG_YRESOLUTION), 1e-3);
        float* white = nullptr;
        ASSERT_TRUE(TIFFGetField(tif.get(), TIFFTAG_WHITEPOINT, &white));
        EXPECT_FLOAT_EQ(0.3127f, white[0]);
        EXPECT_FLOAT_EQ(0.329f, white[1]);
        float* primaries = nullptr;
        ASSERT_TRUE(TIFFGetField(tif.get(), TIFFTAG_PRIMARYCHROMATICITIES, &primaries));
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(chroma[i], primaries[i], 1e-6);
        EXPECT_EQ(COMPRESSION_LZW, tif.u16(TIFFTAG_COMPRESSION));
        EXPECT_EQ(PREDICTOR_HORIZONTAL, tif.u16(TIFFTAG_PREDICTOR));
        EXPECT_EQ(as_rgba(pixels), tif.rows());
    };
    TempTiff file(bytes);
    check(file.path(), false);
    // tiffcp rewrites the file with libtiff's own writer: its view of the tags and pixels
    // must be the same.
    if (std::system("command -v tiffcp > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "tiffcp is not installed";
    // Starts as an empty file that merely reserves a path; tiffcp then overwrites it.
    TempTiff copy({});
    std::string command = "tiffcp " + file.path() + " " + copy.path() + " 2>/dev/null";
    // A non-zero exit means tiffcp could not process the file, which counts as a failure here and
    // not as a skip.
    ASSERT_EQ(0, std::system(command.c_str()));
    check(copy.path(), true);
}

TEST(TiffWriter, RowsPerStripZeroMeansOneStrip) {
    auto pixels = test_pixels(3, 70, 4);
    // 70 rows would need two strips at the usual 64, so a single strip shows that 0 really lifts
    // the limit.
    auto bytes = write_rgba(pixels, 3, 70, 5, 0);
    TempTiff file(bytes);
    LibTiff tif(file.path());
    ASSERT_TRUE(tif.get());
    // The largest 32-bit value is TIFF's way of saying that the whole image is one strip, so the 0
    // passed in must not reach the file as it is.
    EXPECT_EQ(0xFFFFFFFFu, tif.u32(TIFFTAG_ROWSPERSTRIP));
    EXPECT_EQ(1u, TIFFNumberOfStrips(tif.get()));
    EXPECT_EQ(as_rgba(pixels), tif.rows());
}

TEST(TiffWriter, PaletteLayoutCarriesTheColormap) {
    int width = 3, height = 2;
    // Pseudo pixels: index then alpha, rows padded to 4 bytes.
    std::vector<uint8_t> pixels = {0, 255, 1, 128, 2, 0, 0, 0, 2, 255, 1, 255, 0, 7, 0, 0};
    // Three colours for indices 0 to 2, with a different channel set in each so that swapped
    // channels or shifted entries would show.
    dColorPacket colors[3];
    colors[0].r = 255;
    colors[1].g = 200;
    colors[2].b = 1;
    GrowingMemory memory; // outlives the writer, which writes as it closes
    OTiffWtr w;
    memory.bind(w);
    ASSERT_TRUE(w.open() && w.set_colormap(colors, 3) &&
                w.set_palette_layout(width, height, 5, 64) && w.write_directory() &&
                w.write_palette_rows(pixels.data(), width, height) && w.finish_directory());
    TempTiff file(GrowingMemory::bytes(w));
    LibTiff tif(file.path());
    ASSERT_TRUE(tif.get());
    EXPECT_EQ(PHOTOMETRIC_PALETTE, tif.u16(TIFFTAG_PHOTOMETRIC));
    // Predictor 1 means none: unlike the direct page, a palette page with LZW stores its samples
    // without differencing.
    EXPECT_EQ(1, tif.u16(TIFFTAG_PREDICTOR));
    uint16_t *r, *g, *b;
    ASSERT_TRUE(TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &r, &g, &b));
    EXPECT_EQ(65535, r[0]);
    // TIFF colormaps hold 16-bit values. Multiplying by 257 spreads 8 bits over the full range:
    // 255 becomes 65535, 200 becomes 51400 and 1 becomes 257.
    EXPECT_EQ(200 * 257, g[1]);
    EXPECT_EQ(257, b[2]);
    // Index 3 lies past the three colours supplied and must read as zero.
    EXPECT_EQ(0, r[3]);
    // The two padding bytes at the end of each 8-byte source row are gone, leaving 3 pixels * 2
    // samples * 2 rows = 12 bytes.
    std::vector<uint8_t> expected = {0, 255, 1, 128, 2, 0, 2, 255, 1, 255, 0, 7};
    EXPECT_EQ(expected, tif.rows());
}

TEST(TiffWriter, SecondPageLinksFromTheFirstAndKeepsTheHeader) {
    auto first = write_rgba(test_pixels(4, 4, 4, 1), 4, 4, 1, 64);
    auto second_pixels = test_pixels(7, 3, 4, 2);
    // The finished first file is handed in as existing content, so this call appends a page to it.
    auto both = write_rgba(second_pixels, 7, 3, 5, 64, nullptr, first);
    ASSERT_FALSE(both.empty());
    // The header still points to the first directory. The new page is reached through that
    // directory's next field, so an append must leave these 8 bytes alone.
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 8, both.begin()));
    TempTiff file(both);
    LibTiff tif(file.path());
    ASSERT_TRUE(tif.get());
    EXPECT_EQ(2, TIFFNumberOfDirectories(tif.get()));
    // libtiff numbers directories from 0, so 1 selects the appended page.
    ASSERT_TRUE(TIFFSetDirectory(tif.get(), 1));
    EXPECT_EQ(7u, tif.u32(TIFFTAG_IMAGEWIDTH));
    EXPECT_EQ(as_rgba(second_pixels), tif.rows());
}

TEST(TiffWriter, LayeredModePutsTheFirstDirectoryAfterItsMarker) {
    GrowingMemory memory; // outlives the writer, which writes as it closes
    OTiffWtr w;
    memory.bind(w);
    // Set before open(), because the marker sits between the header and the first directory.
    w.layered = true;
    auto pixels = test_pixels(2, 2, 4);
    ASSERT_TRUE(w.open() && w.set_rgba_layout(2, 2, 1, 64) && w.write_directory() &&
                w.write_rgba_rows(pixels.data(), 2, 2) && w.finish_directory());
    auto bytes = GrowingMemory::bytes(w);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 8, "WOX\0\0\0", 6));
    // The 8-byte header and the 6-byte marker push the first directory to offset 14.
    EXPECT_EQ(14u, le32(bytes, 4));
}

TEST(TiffWriter, RefusesWhatItCannotWrite) {
    {
        SCOPED_TRACE("a big-endian file cannot take a page");
        GrowingMemory memory; // outlives the writer, which writes as it closes
        OTiffWtr w;
        // A big-endian header with version 42 and a first directory at 8. open() has to turn it
        // down before a page is attempted.
        memory.bind(w, {'M', 'M', 0, 42, 0, 0, 0, 8});
        EXPECT_FALSE(w.open());
        EXPECT_EQ(OCodecMalformed, w.status.code);
    }
    {
        SCOPED_TRACE("the 101st distinct tag");
        OTiffWtr w;
        // Tags 1000 to 1099 fill the table with 100 entries. Setting values needs no open stream.
        for (uint16_t tag = 1000; tag < 1100; ++tag)
            ASSERT_TRUE(w.set_value(tag, OTiffShort, 1));
        // Tag 1050 is already present, so its entry is replaced, even with another type, and takes
        // no new slot. Tag 1100 would need a 101st slot and is refused.
        EXPECT_TRUE(w.set_value(1050, OTiffLong, 2));
        EXPECT_FALSE(w.set_value(1100, OTiffShort, 1));
    }
    {
        SCOPED_TRACE("a rational entry of 51 values");
        GrowingMemory memory; // outlives the writer, which writes as it closes
        OTiffWtr w;
        memory.bind(w);
        std::vector<float> values(51, 1.5f);
        // Setting the array succeeds; the limit on rationals shows up when the directory is
        // written.
        ASSERT_TRUE(w.open() && w.set_image_size(1, 1) &&
                    w.set_array(700, OTiffRational, 51, values.data()));
        EXPECT_FALSE(w.write_directory());
        EXPECT_EQ(OCodecInvalid, w.status.code);
    }
    {
        SCOPED_TRACE("an empty image");
        GrowingMemory memory; // outlives the writer, which writes as it closes
        OTiffWtr w;
        memory.bind(w);
        // A width of 0 passes the layout call and is caught by write_directory() with a range
        // error.
        ASSERT_TRUE(w.open() && w.set_rgba_layout(0, 5, 1, 64));
        EXPECT_FALSE(w.write_directory());
        EXPECT_EQ(OCodecRange, w.status.code);
    }
    {
        SCOPED_TRACE("rows out of order");
        GrowingMemory memory; // outlives the writer, which writes as it closes
        OTiffWtr w;
        memory.bind(w);
        uint8_t row[8] = {};
        ASSERT_TRUE(w.open() && w.set_rgba_layout(2, 4, 1, 64) && w.write_directory());
        // Row 0 has not been written yet, so row 1 cannot be taken.
        EXPECT_FALSE(w.write_scanline(row, 1));
        EXPECT_EQ(OCodecInvalid, w.status.code);
    }
}

// The offset of the next-directory field of the directory at offset.
size_t next_field(const std::vector<uint8_t>& bytes, uint32_t offset) {
    // Skips the 2-byte entry count and the 12-byte entries. A directory at 8 with 13 entries has
    // its next field at 8 + 2 + 156 = 166.
    return offset + 2 + 12 * le16(bytes, offset);
}

TEST(TiffWriter, ADirectoryChainThatLoopsIsMalformed) {
    auto one = write_rgba(test_pixels(2, 2, 4), 2, 2, 1, 64);
    auto two = write_rgba(test_pixels(2, 2, 4), 2, 2, 1, 64, nullptr, one);
    // Read from the two-page file but equally valid for the one-page file, since appending keeps
    // the header.
    uint32_t first = le32(two, 4);
    uint32_t second = le32(two, next_field(two, first));
    // Three damaged chains follow: a directory that names itself as next, a second page that links
    // back to the first, and a next offset far past the end of the file.
    auto self = one;
    std::memcpy(self.data() + next_field(self, first), &first, 4);
    auto back = two;
    std::memcpy(back.data() + next_field(back, second), &first, 4);
    auto outside = one;
    uint32_t far = 0x7FFFFFF0;
    std::memcpy(outside.data() + next_field(outside, first), &far, 4);
    for (const auto* bytes : {&self, &back, &outside}) {
        GrowingMemory memory; // outlives the writer, which writes as it closes
        OTiffWtr w;
        memory.bind(w, *bytes);
        ASSERT_TRUE(w.open() && w.set_rgba_layout(2, 2, 1, 64));
        // open() and the layout accept the file. The chain is walked here, to find the last
        // directory that the new page must be linked from.
        EXPECT_FALSE(w.write_directory());
        // A loop is reported as malformed, while the offset outside the file fails as a read.
        EXPECT_EQ(bytes == &outside ? OCodecRead : OCodecMalformed, w.status.code);
        // Nothing was read, or grown, beyond the file's end.
        EXPECT_LT(w.procs.memory.capacity, 8192);
    }
}

// A write procedure that takes only so many bytes in all.
struct FailingStream {
    GrowingMemory memory;
    long budget;
    static int write(void* user, const void* buffer, int length) {
        auto* s = static_cast<FailingStream*>(user);
        // A write larger than what is left takes nothing and returns 0; it is not shortened to
        // fit.
        if (s->budget < length) return 0;
        s->budget -= length;
        return memory_write(&s->memory_block(), buffer, length);
    }
    static int read(void* user, void* buffer, int length) {
        return memory_read(&static_cast<FailingStream*>(user)->memory_block(), buffer, length);
    }
    static long seek(void* user, long offset, int whence) {
        return memory_output_seek(&static_cast<FailingStream*>(user)->memory_block(), offset,
                                  whence);
    }
    OMemoryBlock block{};
    OMemoryBlock& memory_block() { return block; }
};

TEST(TiffWriter, AStreamThatStopsTakingBytesFailsWithAWriteError) {
    auto pixels = test_pixels(64, 64, 4);
    // The pixels alone need 64 * 64 * 4 = 16384 bytes uncompressed, so even 5000 runs out. The
    // smallest budget, 4, does not cover the 8-byte header.
    for (long budget : {4L, 100L, 400L, 5000L}) {
        SCOPED_TRACE(budget);
        FailingStream stream;
        stream.budget = budget;
        stream.block.data = static_cast<unsigned char*>(std::malloc(1));
        // The block used by the stream calls and the GrowingMemory that grows it must start from
        // the same allocation.
        stream.memory.data = stream.block.data;
        stream.block.grow_user = &stream.memory;
        stream.block.grow = GrowingMemory::grow;
        stream.block.step = 4096;
        OTiffWtr w;
        ASSERT_TRUE(
            w.procs.set(&stream, FailingStream::read, FailingStream::write, FailingStream::seek));
        bool ok = w.open() && w.set_rgba_layout(64, 64, 1, 8) && w.write_directory() &&
                  w.write_rgba_rows(pixels.data(), 64, 64) && w.finish_directory();
        EXPECT_FALSE(ok);
        EXPECT_EQ(OCodecWrite, w.status.code);
        // The internal codec status must also map to the error code that callers of the library
        // see.
        EXPECT_EQ(dErrWrite, codec_status_to_error(w.status.code));
    }
}

TEST(TiffWriter, ACancelledRowStopsWithTheCancelCode) {
    GrowingMemory memory; // outlives the writer, which writes as it closes
    OTiffWtr w;
    memory.bind(w);
    int calls = 0;
    // Returns true for calls 1 and 2 and false on the third, which asks the writer to stop partway
    // through the 10 rows.
    w.progress.set(&calls, [](void* user, int, int) { return ++*static_cast<int*>(user) < 3; });
    auto pixels = test_pixels(4, 10, 4);
    ASSERT_TRUE(w.open() && w.set_rgba_layout(4, 10, 1, 64) && w.write_directory());
    EXPECT_FALSE(w.write_rgba_rows(pixels.data(), 4, 10));
    EXPECT_EQ(OCodecCancelled, w.status.code);
    // Exactly three calls prove that nothing was reported after the refusal.
    EXPECT_EQ(3, calls);
}

} // namespace

namespace {

TEST(TiffWriter, TiledDirectoriesTakeWholeTiles) {
    GrowingMemory memory; // outlives the writer, which writes as it closes
    OTiffWtr w;
    memory.bind(w);
    // No layout helper is used here, so the tags are set by hand: 8 bits per sample, photometric 1
    // (black is zero) and 16 x 16 tiles. A 20 x 20 image then needs 2 x 2 = 4 tiles.
    ASSERT_TRUE(w.open() && w.set_image_size(20, 20) && w.set_value(258, OTiffShort, 8) &&
                w.set_value(262, OTiffShort, 1) && w.set_value(322, OTiffLong, 16) &&
                w.set_value(323, OTiffLong, 16) && w.write_directory());
    // Edge tiles are stored whole, so each one takes 16 * 16 = 256 bytes even where the image
    // covers just 4 columns or rows.
    std::vector<uint8_t> tile(256);
    for (uint32_t t = 0; t < 4; ++t) {
        // The tiles are filled with 1, 11, 21 and 31, so a misplaced tile can be told by its
        // value.
        std::fill(tile.begin(), tile.end(), uint8_t(10 * t + 1));
        ASSERT_TRUE(w.write_encoded_strip(t, tile.data(), long(tile.size())));
    }
    // Tile numbers run from 0 to 3, so 4 is past the end.
    EXPECT_FALSE(w.write_encoded_strip(4, tile.data(), long(tile.size())));
    uint8_t row[20] = {};
    // Scanlines are refused once the directory is tiled. Neither refusal stops the directory from
    // being finished below.
    EXPECT_FALSE(w.write_scanline(row, 0));
    ASSERT_TRUE(w.finish_directory());
    TempTiff file(GrowingMemory::bytes(w));
    LibTiff tif(file.path());
    ASSERT_TRUE(tif.get());
    ASSERT_TRUE(TIFFIsTiled(tif.get()));
    ASSERT_EQ(4u, TIFFNumberOfTiles(tif.get()));
    std::vector<uint8_t> back(256);
    // Position (16, 16) falls in the bottom right tile, number 3, whose fill is 10 * 3 + 1 = 31.
    ASSERT_EQ(256, TIFFReadTile(tif.get(), back.data(), 16, 16, 0, 0));
    EXPECT_EQ(31, back[0]);
}

// Gathers one tag and value pair per entry, in the order in which the reader delivers them.
struct Collected {
    std::vector<std::pair<uint16_t, uint32_t>> entries;
};

TEST(TiffWriter, PrivateSubDirectoryReadsBackThroughTheSubDirectoryReader) {
    GrowingMemory memory; // outlives the writer, which writes as it closes
    OTiffWtr w;
    memory.bind(w);
    w.layered = true;
    const uint32_t block[3] = {7, 8, 9};
    // The private tag goes in with the value 0 as a placeholder. Writing must replace it with the
    // offset of the private directory, which the search below looks up.
    ASSERT_TRUE(w.open() && w.set_rgba_layout(1, 1, 1, 64) &&
                w.set_value(OTiffWtr::kPrivateTag, OTiffLong, 0));
    // Tag 40001 is stored before 40000 on purpose: the entries must still come back in ascending
    // order.
    ASSERT_EQ(OTiffStoreResult::Stored, w.private_table().set_value(40001, OTiffShort, 5));
    ASSERT_EQ(OTiffStoreResult::Stored, w.private_table().set_array(40000, OTiffLong, 3, block));
    uint8_t pixel[4] = {};
    ASSERT_TRUE(w.write_directory() && w.write_rgba_rows(pixel, 1, 1) && w.finish_directory());
    auto bytes = GrowingMemory::bytes(w);
    uint32_t ifd = le32(bytes, 4);
    uint32_t pointer = 0;
    for (int i = 0; i < le16(bytes, ifd); ++i)
        if (le16(bytes, ifd + 2 + 12 * i) == OTiffWtr::kPrivateTag)
            pointer = le32(bytes, ifd + 2 + 12 * i + 8);
    ASSERT_GT(pointer, ifd);
    // TIFF requires directories to begin on an even offset.
    EXPECT_EQ(0u, pointer % 2);

    OInputProcs procs;
    // The source is read in place from bytes, which therefore has to outlive procs.
    procs.set_memory(bytes.data(), long(bytes.size()));
    OCodecStatus status;
    OSubDirectorySource source;
    source.procs = &procs;
    source.status = &status;
    // The last row, with a null name, ends the table.
    static const OTiffFieldInfo table[] = {{40000, 3, 3, OTiffLong, 0, "block"},
                                           {40001, 1, 1, OTiffShort, 0, "value"},
                                           {0, 0, 0, 0, 0, nullptr}};
    Collected got;
    ASSERT_TRUE(read_sub_directory(
        source, pointer, table,
        [](void* user, _STiffDirEntryExt* e) {
            uint32_t v = e->value;
            // A value too large for its entry arrives through data. Skipping 8 bytes picks the
            // third number of the block, 9, which shows that the whole array was loaded.
            if (e->data) std::memcpy(&v, static_cast<uint8_t*>(e->data) + 8, 4);
            static_cast<Collected*>(user)->entries.push_back({e->tag, v});
            return true;
        },
        &got));
    std::vector<std::pair<uint16_t, uint32_t>> expected = {{40000, 9}, {40001, 5}};
    EXPECT_EQ(expected, got.entries);
}

} // namespace
