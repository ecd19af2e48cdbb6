/*
 * Writes JPEG files with dJPGImageFile and the lower-level OJpegWtr, reads them back, and uses
 * libjpeg's own decoder as the reference for pixels. A Writer pairs a gradient picture with a file
 * object that already has its settings; write_file turns it into bytes, whose headers segments()
 * then lists. In these tests a successful read returns the number of pixels, and a failed one
 * returns 0 and leaves a code in error(). The later tests cover failing streams, the limit on how
 * many blocks the scans of a progressive file may cover, and progress reports with cancelling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/model/image_file.h"
#include "formats/jpeg/jpeg_codec.h"
#include "formats/jpeg/jpeg_image_file.h"
#include "imagelib/formats/jpeg/jpeg_fixtures.h"
#include "support/jpeg_scans.h"

namespace {

using jpeg_test::encode;
using jpeg_test::Encoding;
using jpeg_test::gradient_image;
using jpeg_test::Segment;
using jpeg_test::segments;

// A failed write, with a result of 0 or less, comes back as an empty vector, so callers test for
// emptiness and read the cause from file.error().
std::vector<uint8_t> write_file(const dJPGImageFile& file, int capacity = 1 << 22) {
    std::vector<uint8_t> bytes(static_cast<size_t>(capacity));
    const long n = file.write(bytes.data(), capacity);
    bytes.resize(n > 0 ? size_t(n) : 0);
    return bytes;
}

// A file object holding a gradient with the default JPEG settings.
struct Writer {
    // The picture is declared before the file because members are destroyed in reverse order: the
    // file, which is given a plain pointer to the picture, goes first. The unique_ptr keeps the
    // ownership.
    std::unique_ptr<dDirectImage> image;
    dJPGImageFile file;
    Writer(int width, int height, int h = 2, int v = 1) : image(gradient_image(width, height)) {
        // Without set_imageinfo a write is refused, so each Writer gives its settings here. The
        // default sampling of 2 x 1 halves the chroma across but not down.
        dJPGImageInfo info;
        info.h_sample_factor = h;
        info.v_sample_factor = v;
        file.set_imageinfo(info);
        file.set_image(image.get(), false);
    }
    // Returns void because ASSERT_TRUE leaves the function with a bare return. A failure here
    // marks the test as failed but does not stop the test that called it.
    void with_exif(const char* make) {
        dTiffInfo tiff;
        tiff.set_text(&tiff.make, make, uint32_t(std::strlen(make)));
        tiff.x_resolution = tiff.y_resolution = 300.0f;
        tiff.resolution_unit = 2;
        ExifDirInfo exif;
        // The version is four characters without a terminator, hence the explicit length.
        exif.ExifVersion.Set("0210", 4);
        ASSERT_TRUE(file.Set_Exif(&tiff, &exif, nullptr));
    }
};

// The pixels of a file decoded by libjpeg itself, as djpeg decodes them without fancy
// upsampling.
std::vector<uint8_t> libjpeg_rgb(const std::vector<uint8_t>& bytes, bool fancy) {
    // The standard error manager ends the process on a fatal error, so pass this function complete
    // files that libjpeg accepts. Damaged input belongs to the reader under test.
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    // These settings must come after jpeg_read_header, which fills in defaults, and before
    // jpeg_start_decompress, which fixes them for the decode.
    d.out_color_space = JCS_RGB;
    d.do_fancy_upsampling = fancy;
    jpeg_start_decompress(&d);
    std::vector<uint8_t> rgb(size_t(d.output_width) * d.output_height * 3);
    // jpeg_read_scanlines moves output_scanline on, so the row address is worked out anew each
    // time. Rows are packed at 3 bytes a pixel with no padding.
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = rgb.data() + size_t(d.output_scanline) * d.output_width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return rgb;
}

// The largest difference in one colour channel over the whole picture; alpha is not compared. The
// image must be a non-null dDirectImage, since the cast is unchecked, and rgb must hold width *
// height * 3 bytes.
int max_difference(const dImage* image, const std::vector<uint8_t>& rgb) {
    int worst = 0;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            // A pixel is 0xAARRGGBB, so red is in bits 16 to 23, while the reference bytes run
            // red, green, blue.
            const uint32_t p = static_cast<const dDirectImage*>(image)->pixels(y)[x];
            const uint8_t* q = rgb.data() + (size_t(y) * image->width() + x) * 3;
            worst =
                std::max({worst, std::abs(int((p >> 16) & 0xFF) - q[0]),
                          std::abs(int((p >> 8) & 0xFF) - q[1]), std::abs(int(p & 0xFF) - q[2])});
        }
    return worst;
}

// A picture alone is not enough for a write: without settings the result is no bytes and
// dErrMalformed. The second half checks that the same size of picture is written once settings are
// given.
TEST(JpegImageFile, FreshObjectRefusesToWriteUntilSettingsAreGiven) {
    auto image = std::unique_ptr<dDirectImage>(gradient_image(16, 16));
    dJPGImageFile file;
    file.set_image(image.get(), false);
    EXPECT_EQ(write_file(file).size(), 0u);
    EXPECT_EQ(file.error(), dErrMalformed);

    Writer w(16, 16);
    const auto bytes = write_file(w.file);
    ASSERT_GT(bytes.size(), 100u);
    const auto list = segments(bytes);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[1].marker, 0xE0); // JFIF
    // Offsets count from the FF byte: 4 skips the marker and length, and the name with its zero
    // and the version take 7 more. The unit is therefore at 11 and the X density at 12 and 13,
    // high byte first.
    EXPECT_EQ(std::memcmp(&bytes[list[1].at + 4], "JFIF", 4), 0);
    EXPECT_EQ(bytes[list[1].at + 11], 1);  // dots per inch
    EXPECT_EQ(bytes[list[1].at + 13], 72); // X density low byte
}

// 37 x 21 is a multiple of no MCU size used here, so the partly filled blocks at the right and
// bottom edges are covered. With 2 x 1 sampling the MCU is 16 x 8, and 5 columns and 5 rows are
// left over.
TEST(JpegImageFile, RoundTripMatchesLibjpegForEachSampling) {
    const int samplings[][2] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    for (const auto& s : samplings) {
        Writer w(37, 21, s[0], s[1]);
        const auto bytes = write_file(w.file);
        ASSERT_FALSE(bytes.empty());
        dJPGImageFile in;
        ASSERT_EQ(in.read(bytes.data(), long(bytes.size())), 37 * 21) << s[0] << s[1];
        EXPECT_EQ(in.info().h_sample_factor, s[0]);
        EXPECT_EQ(in.info().v_sample_factor, s[1]);
        // Without chroma subsampling libjpeg converts itself; our kernels keep within 1 of
        // its merged arithmetic.
        const int tolerance = s[0] == 2 ? 1 : 0;
        // The two samplings with h = 2 may differ by 1 in a channel; 1 x 1 and 1 x 2 must match
        // exactly.
        EXPECT_LE(max_difference(in.image(), libjpeg_rgb(bytes, false)), tolerance)
            << s[0] << "x" << s[1];
        EXPECT_LE(max_difference(in.image(), libjpeg_rgb(bytes, false)), 1);
    }
}

// With Exif data the file has exactly one segment of each kind up to the scan: SOI, APP1, DQT,
// SOF0, DHT, SOS. There is no APP0, and the tables share one DQT and one DHT.
TEST(JpegImageFile, ExifFileLayoutIsFixed) {
    Writer w(40, 24);
    w.with_exif("Maker");
    const auto bytes = write_file(w.file);
    const auto list = segments(bytes);
    ASSERT_EQ(list.size(), 6u);
    const int order[] = {0xD8, 0xE1, 0xDB, 0xC0, 0xC4, 0xDA};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list[size_t(i)].marker, order[i]) << i;
    const Segment& app1 = list[1];
    // Past the marker and length come the Exif signature and a little-endian TIFF header (II, 42)
    // whose first directory starts at offset 8.
    EXPECT_EQ(std::memcmp(&bytes[app1.at + 4], "Exif\0\0II*\0\x08\0\0\0", 14), 0);
    // The length counts its own 2 bytes plus two tables of 1 + 64 bytes: 2 + 2 * 65 = 132.
    EXPECT_EQ(list[2].length, 132u);
    EXPECT_EQ(bytes[list[2].at + 4], 0);      // luminance table first
    EXPECT_EQ(bytes[list[2].at + 4 + 65], 1); // then chrominance
    // A DC table takes 1 + 16 + 12 = 29 bytes and an AC table 1 + 16 + 162 = 179, so the four make
    // 2 + 2 * 29 + 2 * 179 = 418.
    EXPECT_EQ(list[4].length, 418u);
    const size_t dht = list[4].at + 4;
    // In each table's first byte the high half is the class (0 DC, 1 AC) and the low half the
    // table number. The order is DC and AC for luminance, then DC and AC for chrominance.
    EXPECT_EQ(bytes[dht], 0x00);
    EXPECT_EQ(bytes[dht + 29], 0x10);
    EXPECT_EQ(bytes[dht + 29 + 179], 0x01);
    EXPECT_EQ(bytes[dht + 29 + 179 + 29], 0x11);

    dJPGImageFile in;
    ASSERT_EQ(in.read(bytes.data(), long(bytes.size())), 40 * 24);
    ASSERT_NE(in.exif(), nullptr);
    ASSERT_NE(in.tiff_info(), nullptr);
    EXPECT_EQ(std::string(in.tiff_info()->make.text, in.tiff_info()->make.length), "Maker");
    // with_exif does not set this field; the 40 comes from the picture's own width.
    EXPECT_EQ(in.exif()->PixelXDimension.val(), 40u);
    // The version given was 0210, yet 0200 comes back: the caller's value does not survive a write
    // and a read.
    EXPECT_EQ(std::string(in.exif()->ExifVersion.vals(), 4), "0200");
    // The 300 is the TIFF resolution set by with_exif, in place of the 72 that a plain file
    // carries.
    EXPECT_EQ(in.x_resolution(), 300);
    EXPECT_EQ(max_difference(in.image(), libjpeg_rgb(bytes, false)) <= 1, true);

    // Written again, the file keeps its Exif segment and no JFIF header.
    const auto again = write_file(in);
    EXPECT_EQ(segments(again)[1].marker, 0xE1);
}

TEST(JpegImageFile, ExifFileHoldsTheTablesAndPixelsOfAPlainFile) {
    // The Exif layout writes its own DQT segment: read by libjpeg, its tables and the
    // decoded picture must be those of the file libjpeg's own headers describe.
    Writer plain(40, 24), exif(40, 24);
    exif.with_exif("Maker");
    const auto plain_bytes = write_file(plain.file), exif_bytes = write_file(exif.file);
    dJPGImageFile plain_in, exif_in;
    ASSERT_EQ(plain_in.read(plain_bytes.data(), long(plain_bytes.size())), 40 * 24);
    ASSERT_EQ(exif_in.read(exif_bytes.data(), long(exif_bytes.size())), 40 * 24);
    // Table 0 is for luminance and 1 for chrominance. Comparing them as read catches entries
    // written in the wrong order, which a check of the segment's length would miss.
    for (int which : {0, 1}) {
        unsigned short want[64], got[64];
        ASSERT_TRUE(plain_in.Get_QTable(which, want));
        ASSERT_TRUE(exif_in.Get_QTable(which, got));
        EXPECT_TRUE(std::equal(got, got + 64, want)) << "table " << which;
    }
    unsigned short luminance[64];
    ASSERT_TRUE(exif_in.Get_QTable(0, luminance));
    // With the default settings the luminance table is the standard one, unscaled.
    EXPECT_TRUE(std::equal(luminance, luminance + 64, dYQTable::_std_qtable));
    EXPECT_EQ(libjpeg_rgb(exif_bytes, false), libjpeg_rgb(plain_bytes, false));
}

// Drives OJpegWtr directly, in the order it is used here: create, colour space, size and sampling,
// then options, Exif data and destination, then start, the rows and finish.
TEST(JpegImageFile, ExifWriterHeadersWithRestartsAndProgression) {
    auto image = std::unique_ptr<dDirectImage>(gradient_image(8, 8));
    for (bool progressive : {false, true}) {
        OJpegWtr writer;
        std::vector<uint8_t> bytes(1 << 16);
        OutputData out(bytes.data(), int(bytes.size()));
        dTiffInfo tiff;
        ExifDirInfo exif;
        // The && chain stops at the first step that fails, so no later step runs on a compressor
        // that is only partly set up.
        ASSERT_TRUE(writer.create() && writer.set_colour_space(2) && writer.set_size(8, 8) &&
                    writer.set_sampling(2, 1));
        writer.compressor().restart_interval = 16;
        if (progressive) {
            ASSERT_TRUE(writer.simple_progression());
        }
        ASSERT_TRUE(writer.set_exif(&tiff, &exif, nullptr) && writer.set_destination(&out) &&
                    writer.start());
        std::vector<uint8_t> row(24, 128);
        for (int y = 0; y < 8; ++y)
            ASSERT_TRUE(writer.write_row(row.data()));
        ASSERT_TRUE(writer.finish());
        // The position in the output after finish is the number of bytes written.
        bytes.resize(size_t(out.tell()));
        const auto list = segments(bytes);
        EXPECT_EQ(list[1].marker, 0xE1);
        // The restart interval adds a DRI segment (DD) between the Huffman tables and the scan,
        // making seven. Its value is two bytes, high byte first, so 16 shows as 0x10 at offset 5.
        if (!progressive) {
            ASSERT_EQ(list.size(), 7u);
            EXPECT_EQ(list[5].marker, 0xDD);
            EXPECT_EQ(bytes[list[5].at + 5], 0x10);
        } else {
            // SOF2 marks a progressive frame. It is searched for without a fixed index, and it
            // must come before the first SOS, where segments() stops.
            bool sof2 = false;
            for (const auto& s : list)
                sof2 = sof2 || s.marker == 0xC2;
            EXPECT_TRUE(sof2);
        }
    }
}

// A segment's length field has 16 bits and so ends at 65535, which a note of 70000 bytes exceeds.
// The write must fail instead of storing a length cut to 16 bits.
TEST(JpegImageFile, OversizedExifBlockFailsWithWriteError) {
    Writer w(8, 8);
    w.with_exif("m");
    // The note is added to a copy of the file's Exif data, which then replaces the original
    // through Set_exif.
    ExifDirInfo exif(*w.file.exif());
    std::vector<uint8_t> note(70000, 7);
    exif.MakerNote.Set(note.data(), int(note.size()));
    ASSERT_TRUE(w.file.Set_exif(&exif));
    EXPECT_TRUE(write_file(w.file).empty());
    EXPECT_EQ(w.file.error(), dErrWrite);
}

// When the Exif width is smaller than the coded one, the picture is cut to it: 112 columns become
// 100, and read returns 100 * 16 = 1600. The header description has to report the same width as
// the decoded image.
TEST(JpegImageFile, ExifDimensionLimitsTheImage) {
    Writer w(112, 16);
    w.with_exif("m");
    auto bytes = write_file(w.file);
    // Patch PixelXDimension (tag A002, LONG, count 1) from 112 to 100.
    const uint8_t entry[] = {0x02, 0xA0, 4, 0, 1, 0, 0, 0, 112, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(entry), std::end(entry));
    // Must stop the test when the entry is not found, as the next line would otherwise write past
    // the end of the vector.
    ASSERT_NE(at, bytes.end());
    // Byte 8 of the entry is the low byte of its little-endian value; both widths fit in that one
    // byte.
    at[8] = 100;
    dJPGImageFile in;
    ASSERT_EQ(in.read(bytes.data(), long(bytes.size())), 100 * 16);
    EXPECT_EQ(in.image()->width(), 100);
    dImageInfo info;
    ASSERT_EQ(dJPGImageFile::read_imageinfo(info, bytes.data(), int(bytes.size())), 0);
    EXPECT_EQ(info.width, 100);
}

// The same Exif segment is tried in two places. After a JFIF header it is ignored, and as the
// first segment after SOI it is used; the picture decodes either way.
TEST(JpegImageFile, ExifAfterJfifIsIgnored) {
    Writer w(8, 8);
    w.with_exif("m");
    const auto exif_file = write_file(w.file);
    const auto list = segments(exif_file);
    // Takes the payload alone. The length field counts itself but not the marker, so the segment
    // ends at at + 2 + length while its data begin at at + 4.
    std::vector<uint8_t> app1(exif_file.begin() + long(list[1].at) + 4,
                              exif_file.begin() + long(list[1].at + 2 + list[1].length));
    // Encoding wants the marker byte in front of the data; libjpeg then writes the FF and the
    // length itself.
    app1.insert(app1.begin(), 0xE1);
    Encoding e;
    e.markers.push_back(app1);
    const auto jfif = encode(8, 8, e, {10, 20, 30});
    dJPGImageFile in;
    ASSERT_GT(in.read(jfif.data(), long(jfif.size())), 0);
    EXPECT_EQ(in.exif(), nullptr);
    e.jfif = false;
    const auto bare = encode(8, 8, e, {10, 20, 30});
    ASSERT_GT(in.read(bare.data(), long(bare.size())), 0);
    EXPECT_NE(in.exif(), nullptr);
}

// The first APP1 breaks off inside the six-byte Exif signature, and the second has XX where the
// byte order mark II or MM belongs. Neither may stop the decode. Of the two comments the first is
// kept, and com_bytes counts its terminator: 5 + 1 = 6.
TEST(JpegImageFile, DamagedApp1AndCommentsDoNotStopDecoding) {
    Encoding e;
    e.markers.push_back({0xE1, 'E', 'x', 'i', 'f', 0});
    e.markers.push_back({0xE1, 'E', 'x', 'i', 'f', 0, 0, 'X', 'X', 1, 2, 3, 4, 5, 6});
    e.markers.push_back({0xFE, 'f', 'i', 'r', 's', 't'});
    e.markers.push_back({0xFE, 's', 'e', 'c'});
    const auto bytes = encode(8, 8, e, {1, 2, 3});
    dJPGImageFile in;
    ASSERT_EQ(in.read(bytes.data(), long(bytes.size())), 64);
    EXPECT_EQ(in.exif(), nullptr);
    EXPECT_EQ(in.com_bytes(), 6);
    EXPECT_STREQ(in.com_string(), "first");
}

// A segment's length includes its own two bytes, so 0 and 1 would give a negative amount of data.
// The comment block is put right after SOI.
TEST(JpegImageFile, CommentWithShortLengthStaysInItsBlock) {
    Writer w(8, 8);
    auto bytes = write_file(w.file);
    for (int length : {0, 1}) {
        std::vector<uint8_t> b(bytes.begin(), bytes.begin() + 2);
        b.insert(b.end(), {0xFF, 0xFE, 0, uint8_t(length)});
        b.insert(b.end(), bytes.begin() + 2, bytes.end());
        dJPGImageFile in;
        // The result is ignored on purpose, since the file may be refused or read; what matters is
        // that no comment of more than a terminator appears.
        in.read(b.data(), long(b.size()));
        EXPECT_LE(in.com_bytes(), 1);
    }
}

// Both kinds decode to 32-bit pixels, while bit_count tells what the file holds: 8 for one
// component, 32 for four.
TEST(JpegImageFile, GreyAndCmykFiles) {
    Encoding grey;
    grey.in_space = JCS_GRAYSCALE;
    grey.components = 1;
    const auto g = encode(9, 5, grey, {77});
    dJPGImageFile in;
    ASSERT_EQ(in.read(g.data(), long(g.size())), 45);
    const uint32_t p = static_cast<const dDirectImage*>(in.image())->pixels(2)[3];
    // One grey sample is copied to all three channels: 77 * 0x010101 = 0x4D4D4D, with full alpha.
    EXPECT_EQ(p, 0xFF000000u | 77u * 0x010101u);
    EXPECT_TRUE(in.image()->greyscale());
    dImageInfo info;
    ASSERT_EQ(in.get_imageinfo(info), 0);
    EXPECT_EQ(info.bit_count, 8);

    Encoding cmyk;
    cmyk.in_space = JCS_CMYK;
    cmyk.components = 4;
    cmyk.jfif = false;
    // High values mean little ink here, so with the first three at 255 the fourth alone sets the
    // brightness: 255 * 128 / 255 = 128 in the channels checked. The tolerance of 1 leaves room
    // for the lossy coding and rounding.
    const auto c = encode(8, 8, cmyk, {255, 255, 255, 128});
    ASSERT_EQ(in.read(c.data(), long(c.size())), 64);
    const uint32_t q = static_cast<const dDirectImage*>(in.image())->pixels(4)[4];
    EXPECT_NEAR(int((q >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(int(q & 0xFF), 128, 1);
    ASSERT_EQ(dImageFile::read_imageinfo(info, c.data(), int(c.size())), 0);
    EXPECT_EQ(info.file_type, dFileJPEG);
    EXPECT_EQ(info.bit_count, 32);
}

// Unit 0 gives just an aspect ratio, so 1 : 2 becomes 72 and 144. Unit 1 is dots per inch and
// passes unchanged, and unit 2 is dots per centimetre: 100 * 2.54 = 254.
TEST(JpegImageFile, JfifDensityRules) {
    struct Case {
        int unit, x, y;
        float rx, ry;
    } cases[] = {
        {0, 1, 2, 72.0f, 144.0f}, {1, 300, 200, 300.0f, 200.0f}, {2, 100, 100, 254.0f, 254.0f}};
    for (const Case& k : cases) {
        Encoding e;
        e.density_unit = k.unit, e.x_density = k.x, e.y_density = k.y;
        const auto bytes = encode(8, 8, e, {0, 0, 0});
        dJPGImageFile in;
        ASSERT_TRUE(in.read_info(bytes.data(), int(bytes.size())));
        EXPECT_FLOAT_EQ(in.x_fresolution(), k.rx);
        EXPECT_FLOAT_EQ(in.y_fresolution(), k.ry);
    }
}

// The decode scale counts eighths and runs from 1 to 8; values outside are refused.
TEST(JpegImageFile, DecodeScaleAndSettingChecks) {
    Writer w(100, 60);
    const auto bytes = write_file(w.file);
    dJPGImageFile in;
    EXPECT_EQ(in.set_dec_scale(0), dErrInvalidArg);
    EXPECT_EQ(in.set_dec_scale(9), dErrInvalidArg);
    for (int scale : {1, 2, 3, 5, 8}) {
        ASSERT_EQ(in.set_dec_scale(scale), 0);
        // Each side is rounded up on its own: at scale 3 the width is (300 + 7) / 8 = 38 and the
        // height (180 + 7) / 8 = 23, so read returns 874.
        const long expected = long((100 * scale + 7) / 8) * ((60 * scale + 7) / 8);
        EXPECT_EQ(in.read(bytes.data(), long(bytes.size())), expected) << scale;
    }
    EXPECT_EQ(in.set_sample_factor(4, 4), dErrInvalidArg);
    EXPECT_EQ(in.set_sample_factor(0, 1), dErrInvalidArg);
    EXPECT_EQ(in.set_sample_factor(2, 2), 0);
    unsigned short table[64];
    EXPECT_FALSE(in.Get_QTable(2, table));
    EXPECT_EQ(in.error(), dErrInvalidArg);
    EXPECT_TRUE(in.Get_QTable(0, table));
    EXPECT_EQ(table[0], dYQTable::_std_qtable[0]);
}

// The standard first luminance entry is 16, which a shift of 4 brings down to 8. At level 100 the
// last chrominance entry is held at 255, the most an 8-bit table entry can store.
TEST(JpegImageFile, QualityShiftWritesScaledStandardTables) {
    Writer w(16, 16);
    w.file.set_quality_shift(4);
    const auto bytes = write_file(w.file);
    dJPGImageFile in;
    ASSERT_TRUE(in.read_info(bytes.data(), int(bytes.size())));
    unsigned short table[64];
    ASSERT_TRUE(in.Get_QTable(0, table));
    EXPECT_EQ(table[0], 8); // 16 at 50 percent
    w.file.set_q_level(100);
    const auto coarse = write_file(w.file);
    ASSERT_TRUE(in.read_info(coarse.data(), int(coarse.size())));
    ASSERT_TRUE(in.Get_QTable(1, table));
    EXPECT_EQ(table[63], 255);
}

// One reader object takes all the damaged files in turn, so each failure must also leave it fit
// for the next read. Damage in the headers gives no picture, whereas a cut in the coded data still
// gives all 64 * 64 pixels.
TEST(JpegImageFile, TruncatedAndCorruptFilesGiveCodes) {
    Writer w(64, 64);
    const auto bytes = write_file(w.file);
    dJPGImageFile in;
    const uint8_t soi[] = {0xFF, 0xD8};
    EXPECT_EQ(in.read(soi, 2), 0);
    EXPECT_EQ(in.error(), dErrMalformed);
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(in.read(junk, 8), 0);
    EXPECT_EQ(in.error(), dErrMalformed);
    // Cut inside the entropy-coded data: every row still comes.
    EXPECT_EQ(in.read(bytes.data(), long(bytes.size() - 200)), 64 * 64);
    // Cut inside the headers.
    EXPECT_EQ(in.read(bytes.data(), 100), 0);
    // The exact code is left open here, as long as it is negative.
    EXPECT_LT(in.error(), 0);
    // A frame claiming 60000 x 60000 pixels in a few hundred bytes is not believed.
    auto huge = bytes;
    const auto list = segments(huge);
    for (const auto& s : list) {
        if (s.marker != 0xC0) continue;
        // In SOF0 the height is at offsets 5 and 6 and the width at 7 and 8, high byte first;
        // 0xEA60 is 60000. The product, 3.6 billion pixels, is beyond a signed 32-bit integer, so
        // the claim has to be refused before it is used as a size.
        huge[s.at + 5] = huge[s.at + 7] = 0xEA;
        huge[s.at + 6] = huge[s.at + 8] = 0x60;
    }
    EXPECT_EQ(in.read(huge.data(), long(huge.size())), 0);
    EXPECT_EQ(in.error(), dErrCorrupt);
}

// A monitor that returns 0 asks to stop, here on its very first report. Reading and writing must
// both end with dErrCancelled, and the reader must not keep a half-decoded picture.
TEST(JpegImageFile, CancelEndsWithCancelledAndNoImage) {
    Writer w(32, 32);
    const auto bytes = write_file(w.file);
    dMonitorArg stop([](const dMonitorCallData*, void*) { return 0; }, nullptr);
    dJPGImageFile in;
    in.set_monitor_arg(&stop);
    EXPECT_EQ(in.read(bytes.data(), long(bytes.size())), 0);
    EXPECT_EQ(in.error(), dErrCancelled);
    EXPECT_EQ(in.image(), nullptr);
    w.file.set_monitor_arg(&stop);
    EXPECT_TRUE(write_file(w.file).empty());
    EXPECT_EQ(w.file.error(), dErrCancelled);
}

TEST(JpegImageFile, WritesToPathsSafely) {
    Writer w(8, 8);
    // A path that cannot be opened gives 0 bytes and dErrOpen.
    EXPECT_EQ(w.file.write("/nonexistent-folder/x.jpg"), 0);
    EXPECT_EQ(w.file.error(), dErrOpen);
    const std::string path = ::testing::TempDir() + "jpeg_safe.jpg";
    ASSERT_GT(w.file.write(path.c_str()), 0);
    dJPGImageFile in;
    EXPECT_EQ(in.read(path.c_str()), 64);
    EXPECT_EQ(in.read(path.c_str()), 64); // the second read replaces the first image
    // djpeg reads what we wrote, to the same pixels as libjpeg's decoder.
    if (std::system("command -v djpeg >/dev/null 2>&1") == 0) {
        // Runs just where a djpeg program is found. The option -nosmooth turns off fancy
        // upsampling, as libjpeg_rgb does when given false, so the same tolerance of 1 applies.
        const std::string ppm = path + ".ppm";
        ASSERT_EQ(std::system(("djpeg -nosmooth -outfile " + ppm + " " + path).c_str()), 0);
        std::ifstream f(ppm, std::ios::binary);
        std::string magic;
        int width = 0, height = 0, max = 0;
        f >> magic >> width >> height >> max;
        // A single whitespace byte separates the PPM header from the pixels. Skipping more would
        // swallow pixel bytes that happen to look like whitespace.
        f.get();
        std::vector<uint8_t> rgb(size_t(width) * height * 3);
        f.read(reinterpret_cast<char*>(rgb.data()), long(rgb.size()));
        EXPECT_EQ(magic, "P6");
        EXPECT_LE(max_difference(in.image(), rgb), 1);
    }
}

} // namespace

namespace {

// A stream that fails every read once limit bytes have been served.
class FailingInput : public InputData {
  public:
    FailingInput(const uint8_t* data, int length, int limit)
        : InputData(data, length), limit_(limit) {}
    // Requests are cut to what is left, so served_ reaches limit_ exactly. With a limit of 5000,
    // two requests of 4096 give 4096 and 904 bytes, and each one after that returns -1.
    int read(void* buffer, int n) override {
        if (served_ >= limit_) return -1;
        const int got = InputData::read(buffer, std::min(n, limit_ - served_));
        // A failed base read returns a negative value, which must not lower the count.
        served_ += std::max(got, 0);
        return got;
    }

  private:
    int limit_;
    int served_ = 0;
};

// The using-declaration makes every read overload of the base public here, including the one that
// takes an InputData stream.
struct StreamReader : dJPGImageFile {
    using dJPGImageFile::read;
};

// The second comment is 29999 bytes long and the stream fails after 5000, so the input breaks off
// inside that comment. The reader must give up with dErrRead and not go on asking for bytes that
// will not come.
TEST(JpegImageFile, FailingRefillsEndTheSkipWithReadError) {
    Encoding e;
    e.markers.push_back({0xFE, 'a'});
    e.markers.push_back(std::vector<uint8_t>(30000, 'b'));
    // The vector was filled with 'b' throughout; its first element has to be the marker byte, so
    // it is set to FE afterwards.
    e.markers.back()[0] = 0xFE;
    const auto bytes = encode(8, 8, e, {1, 2, 3});
    FailingInput in(bytes.data(), int(bytes.size()), 5000);
    StreamReader file;
    EXPECT_EQ(file.read(static_cast<InputData*>(&in)), 0);
    EXPECT_EQ(file.error(), dErrRead);
}

} // namespace

namespace {

TEST(JpegImageFile, CommentsAreWrittenAndReadBack) {
    Writer w(8, 8);
    // This fresh info replaces the settings made by Writer, so it holds the defaults plus the
    // comment.
    dJPGImageInfo info;
    info.set_comment("hello", 6); // as read: text and terminator
    w.file.set_imageinfo(info);
    const auto bytes = write_file(w.file);
    dJPGImageFile in;
    ASSERT_TRUE(in.read_info(bytes.data(), int(bytes.size())));
    EXPECT_EQ(in.com_bytes(), 6);
    EXPECT_STREQ(in.com_string(), "hello");
}

} // namespace

namespace jpeg_scan_tests {

// A gradient in libjpeg's ten-scan progressive script, 2 x 2 sampled.
std::vector<uint8_t> progressive_file(int width, int height) {
    // With 2 x 2 sampling an MCU has 4 luminance blocks and 2 chroma blocks, the figures on which
    // the budget sums in the tests below rest.
    Writer w(width, height, 2, 2);
    w.file.set_progressive_mode(1);
    return write_file(w.file, 1 << 24);
}

// A stream that cannot tell its position or seek, as a pipe.
class PipeInput : public InputData {
  public:
    explicit PipeInput(const std::vector<uint8_t>& bytes)
        : InputData(bytes.data(), int(bytes.size())) {}
    // With seek and tell both failing, the reader cannot walk the scans first and then return to
    // the start, so it has to count them while decoding.
    long seek(long, int) override { return -1; }
    long tell() override { return -1; }
};

// Each way a file is read: from memory (the scans walked before decoding), through a stream
// that cannot seek (the scans charged as libjpeg meets them), and its header description.
enum class Way { memory, pipe, description };

// Brings the three ways to one result: dOk or an error code. The two real reads return a pixel
// count, so anything above 0 becomes dOk; read_imageinfo already returns a code.
int read_as(Way way, const std::vector<uint8_t>& bytes) {
    StreamReader file;
    if (way == Way::description) {
        dJPGImageInfo info;
        return dJPGImageFile::read_imageinfo(info, bytes.data(), int(bytes.size()));
    }
    PipeInput pipe(bytes);
    if (way == Way::pipe) return file.read(static_cast<InputData*>(&pipe)) > 0 ? dOk : file.error();
    return file.read(bytes.data(), long(bytes.size())) > 0 ? dOk : file.error();
}

// A progressive file refines its whole picture in each scan: one of thousands of scans (its
// last scan repeated) is refused as damaged, before it has cost minutes; one that repeats
// it a few times still reads.
TEST(JpegImageFile, AProgressiveFileOfThousandsOfScansIsRefused) {
    auto image = std::unique_ptr<dDirectImage>(gradient_image(64, 64));
    OJpegWtr writer;
    std::vector<uint8_t> bytes(1 << 16);
    OutputData out(bytes.data(), int(bytes.size()));
    ASSERT_TRUE(writer.create() && writer.set_colour_space(2) && writer.set_size(64, 64) &&
                writer.set_sampling(2, 2) && writer.simple_progression() &&
                writer.set_destination(&out) && writer.start());
    std::vector<uint8_t> row(64 * 3, 128);
    for (int y = 0; y < 64; ++y)
        ASSERT_TRUE(writer.write_row(row.data()));
    ASSERT_TRUE(writer.finish());
    bytes.resize(size_t(out.tell()));
    // repeat_last adds copies to the scans already there, so 10 stays well within the 40 repeats
    // the budget allows at this sampling, and 5000 is far beyond it.
    const std::vector<uint8_t> few = jpeg_scans::repeat_last(bytes, 10),
                               many = jpeg_scans::repeat_last(bytes, 5000);
    dJPGImageFile file;
    EXPECT_EQ(file.read(few.data(), int(few.size())), 64 * 64);
    EXPECT_EQ(file.read(many.data(), int(many.size())), 0);
    EXPECT_EQ(file.error(), dErrMalformed);
}

// The scans are bounded by the blocks they cover, not by their count: with 2 x 2 sampling an
// MCU holds four luminance blocks and one of each chroma, 6 of the budget's 6 x 32 block-
// scans a picture; the ten-scan script covers luminance 6 times and chroma 4 (32), and each
// repeat of its last scan, a luminance refinement, adds 4. So 40 repeats fit in the budget
// whatever the picture's size and 41 are damaged, read in every way: a few dozen scans of a
// picture, where a thousand were let through before.
TEST(JpegImageFile, ScansAreBoundedByTheBlocksTheyCover) {
    // Luminance costs 6 * 4 = 24 and the two chroma components 4 * 2 = 8, so the script uses 32.
    // With 32 passes the rest is (192 - 32) / 4 = 40. Taken from the constant, the limit moves
    // along when the budget is changed.
    constexpr int fit = int((kScanBudgetPasses * 6 - 32) / 4);
    // 16 is a single MCU and 96 is 6 x 6 of them. Budget and cost both grow with the number of
    // MCUs, so the same number of repeats must fit at both sizes.
    for (const int side : {16, 96}) {
        const auto bytes = progressive_file(side, side);
        // The sum above holds for this script alone, so another number of scans has to stop the
        // test here.
        ASSERT_EQ(jpeg_scans::count(bytes), 10);
        const auto within = jpeg_scans::repeat_last(bytes, fit),
                   beyond = jpeg_scans::repeat_last(bytes, fit + 1);
        for (const Way way : {Way::memory, Way::pipe, Way::description}) {
            EXPECT_EQ(read_as(way, within), dOk) << side << " " << int(way);
            EXPECT_EQ(read_as(way, beyond), dErrMalformed) << side << " " << int(way);
        }
    }
}

// The walk over a file's scans takes a file cut anywhere: a cut file within the budget stays
// within it, and one beyond it is found beyond once the cut passes the scan that crosses it.
TEST(JpegImageFile, TheWalkOverScansTakesAFileCutAnywhere) {
    constexpr int fit = int((kScanBudgetPasses * 6 - 32) / 4);
    const auto bytes = progressive_file(16, 16);
    JpegFrameBlocks frame; // libjpeg numbers the components of YCbCr 1, 2 and 3
    frame.count = 3;
    frame.id[0] = 1, frame.id[1] = 2, frame.id[2] = 3;
    // Blocks of each component in one MCU: 4 + 1 + 1 = 6.
    frame.blocks[0] = 4, frame.blocks[1] = frame.blocks[2] = 1;
    const auto within = jpeg_scans::repeat_last(bytes, fit);
    const auto beyond = jpeg_scans::repeat_last(bytes, fit + 1);
    // Runs up to and including the full size, so cuts inside markers and length fields are tried
    // as well as the whole file. Each cut gets a new stream that starts at its first byte.
    for (size_t cut = 0; cut <= within.size(); ++cut) {
        InputData in(within.data(), int(cut));
        ASSERT_TRUE(jpeg_scans_within_budget(&in, frame)) << cut;
    }
    bool found = false;
    for (size_t cut = 0; cut <= beyond.size(); ++cut) {
        InputData in(beyond.data(), int(cut));
        const bool over = !jpeg_scans_within_budget(&in, frame);
        // Once a cut is over the budget, each longer one must be too, because more bytes can add
        // scans but not take them away.
        ASSERT_TRUE(over || !found) << "a longer cut is within again at " << cut;
        found = found || over;
    }
    // Together with the check in the loop, this means that the complete file is found beyond the
    // budget.
    EXPECT_TRUE(found);
}

// A progressive photograph's ten scans read as before, to libjpeg's pixels, whether the
// reader walks its scans first (memory, a file by path) or cannot (a pipe).
TEST(JpegImageFile, AProgressivePhotoReadsInEveryWay) {
    const auto bytes = progressive_file(2000, 1500);
    ASSERT_EQ(jpeg_scans::count(bytes), 10);
    StreamReader memory, path, pipe;
    // The read from memory is compared with libjpeg and then serves as the reference for the other
    // two, which must match it byte for byte.
    ASSERT_EQ(memory.read(bytes.data(), long(bytes.size())), 2000 * 1500);
    EXPECT_LE(max_difference(memory.image(), libjpeg_rgb(bytes, false)), 1);
    const std::string name = ::testing::TempDir() + "jpeg_progressive_photo.jpg";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    ASSERT_EQ(path.read(name.c_str()), 2000 * 1500);
    PipeInput in(bytes);
    ASSERT_EQ(pipe.read(static_cast<InputData*>(&in)), 2000 * 1500);
    for (int y = 0; y < 1500; ++y) {
        // 2000 * 4 bytes is one row of 32-bit pixels, so alpha is compared as well.
        ASSERT_EQ(std::memcmp(static_cast<const dDirectImage*>(path.image())->pixels(y),
                              static_cast<const dDirectImage*>(memory.image())->pixels(y),
                              2000 * 4),
                  0)
            << y;
        ASSERT_EQ(std::memcmp(static_cast<const dDirectImage*>(pipe.image())->pixels(y),
                              static_cast<const dDirectImage*>(memory.image())->pixels(y),
                              2000 * 4),
                  0)
            << y;
    }
    std::remove(name.c_str());
}

// A long read tells its monitor how far it has come while it takes in the scans, and a
// monitor that asks to stop there ends it as cancelled, with no picture; the file then reads.
TEST(JpegImageFile, AProgressiveReadReportsItsScansAndMayBeCancelled) {
    // The ten scans of the script and 20 copies of the last make 30.
    const auto bytes = jpeg_scans::repeat_last(progressive_file(96, 96), 20);
    struct Calls {
        int count = 0;
        int stop_at = 0;
        bool sane = true;
    } calls;
    const dMonitorArg monitor(
        [](const dMonitorCallData* d, void* user) {
            auto* c = static_cast<Calls*>(user);
            // sane stays false once a single report is wrong, whether by its id, an empty total or
            // a position outside 0 to total.
            c->sane = c->sane && d->id == dJPGReadProgressId && d->total > 0 && d->current >= 0 &&
                      d->current <= d->total;
            // The count is raised before it is compared, so a stop_at of 0 is never met and the
            // monitor lets the read run to its end.
            return ++c->count == c->stop_at ? 0 : 1;
        },
        &calls);
    dJPGImageFile all;
    all.set_monitor_arg(&monitor);
    ASSERT_EQ(all.read(bytes.data(), long(bytes.size())), 96 * 96);
    EXPECT_TRUE(calls.sane);
    // At least a report for each of the 30 scans and each of the 96 rows.
    const int reports = calls.count;
    EXPECT_GT(reports, 30 + 96);
    // Stops once almost at the start and once a third of the way through the reports counted
    // above.
    for (const int stop_at : {2, reports / 3}) {
        // Resets the counters in place, because the monitor holds the address of calls.
        calls = Calls{0, stop_at, true};
        dJPGImageFile cancelled;
        cancelled.set_monitor_arg(&monitor);
        EXPECT_EQ(cancelled.read(bytes.data(), long(bytes.size())), 0) << stop_at;
        EXPECT_EQ(cancelled.error(), dErrCancelled) << stop_at;
        EXPECT_EQ(cancelled.image(), nullptr) << stop_at;
        // The count equals stop_at just when the monitor was not called again after it had
        // returned 0.
        EXPECT_EQ(calls.count, stop_at) << "no report after the cancel";
        // Without the monitor the same object must read the whole file, so nothing of the
        // cancelled read may linger in it.
        cancelled.set_monitor_arg(nullptr);
        EXPECT_EQ(cancelled.read(bytes.data(), long(bytes.size())), 96 * 96);
    }
}

} // namespace jpeg_scan_tests
