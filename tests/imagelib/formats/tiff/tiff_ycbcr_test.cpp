/*
 * Tests the writer's YCbCr pages, whose data units hold a group of luma bytes followed by one Cb
 * and one Cr, and its Exif directory. write_ycbcr turns B, G, R, A pixels into a finished file in
 * memory plus the writer's status. The tests then compare raw strip bytes, strip sizes, or the
 * colours and tags that libtiff reads back. The layout has to be set before the directory is
 * written, and the strips follow it.
 */
#include <gtest/gtest.h>

#include "tiff_fixtures.h"

namespace {

// Carries the status next to the bytes, because a cancelled write still leaves a file worth
// inspecting.
struct YCbCrFile {
    std::vector<uint8_t> bytes;
    int32_t status = 0;
};

// Writes a direct image (B, G, R, A pixels) as subsampled YCbCr with an Exif directory.
YCbCrFile write_ycbcr(const std::vector<uint8_t>& pixels, int width, int height, uint16_t h,
                      uint16_t v, uint32_t rows = 64, OProgressCallback progress = nullptr) {
    GrowingMemory memory; // outlives the writer, which writes as it closes
    OTiffWtr w;
    memory.bind(w);
    w.progress.set(nullptr, progress);
    const uint16_t pair[2] = {h, v};
    bool ok = w.open() && w.set_ycbcr_layout(width, height, 1, rows, pair) && w.write_directory() &&
              w.write_ycbcr_strips(pixels.data(), width, height);
    // finish_directory() stands first so that it runs even after the strips were cancelled; with
    // the operands swapped, the && would skip it and the strips already written would not be
    // recorded.
    ok = w.finish_directory() && ok;
    return {GrowingMemory::bytes(w), w.status.code};
}

std::vector<uint8_t> solid(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
    std::vector<uint8_t> p;
    for (int i = 0; i < width * height; ++i)
        p.insert(p.end(), {b, g, r, 255});
    return p;
}

std::vector<uint8_t> raw_strip(const std::string& path, uint32_t strip) {
    LibTiff tif(path);
    // The size comes from the strip's stored byte count, and the raw read skips decoding, so the
    // tests see the exact bytes in the file.
    std::vector<uint8_t> out(size_t(TIFFRawStripSize(tif.get(), strip)));
    TIFFReadRawStrip(tif.get(), strip, out.data(), tmsize_t(out.size()));
    return out;
}

TEST(TiffYCbCr, EdgeDataUnitsArePaddedAndAverageOnlyRealPixels) {
    // Column 2 is blue and row 2 red; the rest white.
    std::vector<uint8_t> p = solid(3, 3, 255, 255, 255);
    // Clears green and red, leaving blue. The corner pixel (2, 2) belongs to this column and stays
    // blue, since the loop for row 2 stops at x = 1.
    for (int y = 0; y < 3; ++y)
        p[(y * 3 + 2) * 4 + 1] = p[(y * 3 + 2) * 4 + 2] = 0;
    for (int x = 0; x < 2; ++x)
        p[(2 * 3 + x) * 4] = p[(2 * 3 + x) * 4 + 1] = 0;
    // A 3 x 3 image at 2 x 2 subsampling rounds up to 2 x 2 data units of 4 + 2 bytes, 24 bytes in
    // all.
    auto file = write_ycbcr(p, 3, 3, 2, 2);
    ASSERT_EQ(0, file.status);
    TempTiff tiff(file.bytes);
    auto strip = raw_strip(tiff.path(), 0);
    // Blue: Y4 = 255 * 467 >> 10 = 116, luma 29; Cb index (1020 - 116) * 2312 >> 12 = 510
    // reaches 255, Cr index -116 * 2921 >> 12 = -83 gives 107.
    // Red: Y4 = 255 * 1225 >> 10 = 305, luma 76; Cb index -305 * 2312 >> 12 = -172 gives 85.
    const std::vector<uint8_t> expected = {
        255, 255, 255, 255, 128, 128, // top left: four white pixels
        29,  0,   29,  0,   255, 107, // top right: two blue pixels and padding
        76,  76,  0,   0,   85,  255, // bottom left: two red pixels, a padded row
        29,  0,   0,   0,   255, 107, // bottom right: one blue pixel
    };
    // Padded luma is 0, but the chroma ignores the padding: the single blue pixel of the last unit
    // gives the same 255, 107 as the two blue pixels above it.
    EXPECT_EQ(expected, strip);
}

TEST(TiffYCbCr, LibtiffConvertsTheDataUnitsBackToTheColours) {
    // Flat 2 x 2 blocks lose nothing to subsampling.
    int width = 6, height = 4;
    std::vector<uint8_t> p(size_t(width) * height * 4);
    const uint8_t colours[3][3] = {{30, 200, 90}, {250, 10, 120}, {128, 128, 128}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Blocks step through the colours diagonally: pixel (2, 0) is in block (1, 0) and
            // takes colour 1, pixel (2, 2) takes colour 2.
            const uint8_t* c = colours[(x / 2 + y / 2) % 3];
            uint8_t* px = &p[(size_t(y) * width + x) * 4];
            px[0] = c[0], px[1] = c[1], px[2] = c[2], px[3] = 255;
        }
    auto file = write_ycbcr(p, width, height, 2, 2);
    TempTiff tiff(file.bytes);
    LibTiff tif(tiff.path());
    ASSERT_TRUE(tif.get());
    EXPECT_EQ(PHOTOMETRIC_YCBCR, tif.u16(TIFFTAG_PHOTOMETRIC));
    std::vector<uint32_t> rgba(size_t(width) * height);
    // A top-left orientation puts the first row first, so index i means the same pixel in rgba and
    // in p.
    ASSERT_TRUE(
        TIFFReadRGBAImageOriented(tif.get(), width, height, rgba.data(), ORIENTATION_TOPLEFT, 0));
    for (size_t i = 0; i < rgba.size(); ++i) {
        SCOPED_TRACE(i);
        // The tolerance of 3 absorbs the rounding to integers on the way to YCbCr and back. Red is
        // at offset 2 because the source order is B, G, R, A.
        EXPECT_NEAR(p[i * 4 + 2], TIFFGetR(rgba[i]), 3);
        EXPECT_NEAR(p[i * 4 + 1], TIFFGetG(rgba[i]), 3);
        EXPECT_NEAR(p[i * 4 + 0], TIFFGetB(rgba[i]), 3);
    }
}

TEST(TiffYCbCr, FullResolutionUnitsHoldOnePixelEach) {
    auto file = write_ycbcr(solid(2, 1, 255, 255, 255), 2, 1, 1, 1);
    TempTiff tiff(file.bytes);
    // Without subsampling a unit is Y, Cb, Cr for one pixel. White has full luma and neutral
    // chroma, 128.
    const std::vector<uint8_t> expected = {255, 128, 128, 255, 128, 128};
    EXPECT_EQ(expected, raw_strip(tiff.path(), 0));
}

TEST(TiffYCbCr, StripsFollowRowsPerStrip) {
    auto file = write_ycbcr(solid(10, 100, 1, 2, 3), 10, 100, 2, 2, 64);
    TempTiff tiff(file.bytes);
    LibTiff tif(tiff.path());
    ASSERT_EQ(2u, TIFFNumberOfStrips(tif.get()));
    uint64_t* counts = nullptr;
    TIFFGetField(tif.get(), TIFFTAG_STRIPBYTECOUNTS, &counts);
    // The first strip has 64 rows: 10 * 64 = 640 luma bytes and 5 * 32 units with 2 chroma bytes
    // each, 320. The second has the remaining 36 rows: 360 and 5 * 18 * 2 = 180.
    EXPECT_EQ(640u + 320u, counts[0]);
    EXPECT_EQ(360u + 180u, counts[1]);
}

TEST(TiffYCbCr, CancelAfterTheFirstStripKeepsThatStrip) {
    // Returns false at the report for strip 0, which comes once that strip is stored: its 960
    // bytes stay, and strip 1 keeps a count of 0.
    auto file = write_ycbcr(solid(10, 100, 1, 2, 3), 10, 100, 2, 2, 64,
                            [](void*, int, int current) { return current == 0 ? false : true; });
    EXPECT_EQ(OCodecCancelled, file.status);
    TempTiff tiff(file.bytes);
    LibTiff tif(tiff.path());
    uint64_t* counts = nullptr;
    TIFFGetField(tif.get(), TIFFTAG_STRIPBYTECOUNTS, &counts);
    EXPECT_EQ(960u, counts[0]);
    EXPECT_EQ(0u, counts[1]);
}

TEST(TiffExifDirectory, LibtiffReadsTheExifRecordBack) {
    ExifDirInfo source;
    source.ExposureTime.Set(1, 250);
    source.FNumber.Set(28, 10);
    // The vector is a temporary that dies at the end of this statement, so Set() has to take the
    // values during the call.
    source.ISOSpeedRatings.Set(std::vector<uint16_t>{200}.data(), 1);
    source.DateTimeOriginal.Set("2023:07:01 10:00:00");
    // The length is passed because the text contains zeros: an 8-byte character code, "ASCII"
    // padded with zeros, and then 5 letters make 13.
    source.UserComment.Set("ASCII\0\0\0hello", 13);
    source.BrightnessValue.Set(-3, 2);
    source.ColorSpace.Set(1);
    source.CFAPattern.Set("\x00\x01\x01\x02", 4);
    source.SubjectLocation.Set(std::vector<uint16_t>{10, 20}.data(), 2);
    source.CompressedBitsPerPixel.Set(4, 1);

    GrowingMemory memory;
    OTiffWtr w;
    memory.bind(w);
    ASSERT_TRUE(w.exif.Convert(&source, true, 6, 4));
    auto pixels = solid(6, 4, 9, 9, 9);
    dTiffInfo info;
    info.ycbcr_subsampling[0] = info.ycbcr_subsampling[1] = 2;
    // Differs from the 2, 2 in info. The layout is set after the info, so 2, 1 is what must end up
    // in the file.
    const uint16_t pair[2] = {2, 1};
    ASSERT_TRUE(w.open() && w.set_tiff_info(&info, true, false, 1) &&
                w.set_value(OTiffWtr::kExifTag, OTiffLong, 0) &&
                w.set_ycbcr_layout(6, 4, 1, 64, pair) && w.write_directory() &&
                w.write_ycbcr_strips(pixels.data(), 6, 4) && w.finish_directory());
    TempTiff tiff(GrowingMemory::bytes(w));
    LibTiff tif(tiff.path());
    ASSERT_TRUE(tif.get());
    uint16_t h = 0, v = 0;
    // Read before the Exif directory is loaded, since that call replaces libtiff's current
    // directory and the page's tags with it.
    ASSERT_TRUE(TIFFGetField(tif.get(), TIFFTAG_YCBCRSUBSAMPLING, &h, &v));
    EXPECT_EQ(2, h);
    EXPECT_EQ(1, v);
    toff_t exif_offset = 0;
    ASSERT_TRUE(TIFFGetField(tif.get(), TIFFTAG_EXIFIFD, &exif_offset));
    ASSERT_TRUE(TIFFReadEXIFDirectory(tif.get(), exif_offset));
    float d = 0;
    ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_EXPOSURETIME, &d));
    EXPECT_FLOAT_EQ(1.0f / 250, d);
    ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_FNUMBER, &d));
    EXPECT_FLOAT_EQ(2.8f, d);
    ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_BRIGHTNESSVALUE, &d));
    // The exposure, aperture and brightness are fractions in the file; brightness is signed, and
    // -3 / 2 gives -1.5.
    EXPECT_FLOAT_EQ(-1.5f, d);
    // The source record did set this value, yet the tag must be absent from an uncompressed page's
    // directory.
    EXPECT_FALSE(TIFFGetField(tif.get(), EXIFTAG_COMPRESSEDBITSPERPIXEL, &d));
    uint8_t* version = nullptr;
    ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_EXIFVERSION, &version));
    EXPECT_EQ(0, std::memcmp("0200", version, 4));
    uint8_t* components = nullptr;
    ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_COMPONENTSCONFIGURATION, &components));
    // Component codes for Y, Cb and Cr, with 0 for the unused fourth place.
    EXPECT_EQ(0, std::memcmp("\1\2\3\0", components, 4));
    uint32_t dimension = 0;
    ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_PIXELXDIMENSION, &dimension));
    // The width that was passed to Convert(), not something set in the source record.
    EXPECT_EQ(6u, dimension);
    char* text = nullptr;
    ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_DATETIMEORIGINAL, &text));
    EXPECT_STREQ("2023:07:01 10:00:00", text);
    uint16_t count = 0;
    uint16_t* iso = nullptr;
    ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_ISOSPEEDRATINGS, &count, &iso));
    ASSERT_EQ(1, count);
    EXPECT_EQ(200, iso[0]);
    uint8_t* comment = nullptr;
    ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_USERCOMMENT, &count, &comment));
    ASSERT_EQ(13, count);
    EXPECT_EQ(0, std::memcmp("ASCII\0\0\0hello", comment, 13));
    uint16_t* location = nullptr;
    // This tag has a fixed count of 2, so libtiff returns just the pointer, unlike the two tags
    // above, which also return a count.
    ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_SUBJECTLOCATION, &location));
    EXPECT_EQ(20, location[1]);
}

} // namespace
