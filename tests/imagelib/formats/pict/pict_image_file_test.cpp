#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/pict/pict_image_file.h"
#include "support/pict_bytes.h"
#include "support/temp_dir.h"

namespace {

std::vector<PictRgb> grey_table(int n, int step) {
    std::vector<PictRgb> t;
    for (int i = 0; i < n; ++i)
        t.push_back({i * step, i * step, i * step});
    return t;
}

/// A PackBitsRect of an 8-bit w x h map placed at (top, left) of the frame, one index row
/// per entry of rows.
void add_indexed_band(PictBytes& p, const std::vector<PictRgb>& table,
                      const std::vector<std::vector<int>>& rows, int top, int left) {
    const int width = int(rows[0].size()), height = int(rows.size());
    p.op(0x98).pixmap(8, width, height, 0, 8, 1, 8).table(table);
    p.placement({0, 0, height, width}, {top, left, top + height, left + width});
    for (const auto& row : rows)
        p.packed_row(row);
}

int read(dPICTImageFile& file, const PictBytes& p) {
    return file.read(p.b.data(), int(p.b.size()));
}

uint32_t rgb(int r, int g, int b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

} // namespace

TEST(PictImageFile, PackBitsRectWithFullTableReadsAsPaletteImage) {
    PictBytes p;
    p.start_v2(4, 2);
    add_indexed_band(p, grey_table(256, 1), {{0, 1, 2, 255}, {9, 8, 7, 6}}, 0, 0);
    p.end_v2();
    dPICTImageFile file;
    ASSERT_EQ(read(file, p), 0);
    auto* image = dynamic_cast<dPseudoImage*>(file.image());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 4);
    EXPECT_EQ(image->height(), 2);
    ASSERT_EQ(image->colormap()->size(), 256);
    EXPECT_EQ((*image->colormap())[200].g, 200);
    EXPECT_EQ(image->pixels(0)[3], 0xFF00 | 255);
    EXPECT_EQ(image->pixels(1)[0], 0xFF00 | 9);
}

TEST(PictImageFile, BandsWithDifferentTablesEndAsDirectImage) {
    PictBytes p;
    p.start_v2(2, 2);
    add_indexed_band(p, {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}}, {{0, 1}}, 0, 0);
    add_indexed_band(p, {{0x1AB, 0x0CD, 0x0EF}, {1, 2, 3}}, {{1, 0}}, 1, 0);
    p.end_v2();
    dPICTImageFile file;
    ASSERT_EQ(read(file, p), 0);
    auto* image = dynamic_cast<dDirectImage*>(file.image());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels(0)[0], rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(image->pixels(0)[1], rgb(0x40, 0x50, 0x60));
    // Byte colours take the low byte of each stored value.
    EXPECT_EQ(image->pixels(1)[0], rgb(1, 2, 3));
    EXPECT_EQ(image->pixels(1)[1], rgb(0xAB, 0xCD, 0xEF));
}

TEST(PictImageFile, DirectPixelMapsDecodeBothPackings) {
    PictBytes p;
    p.start_v2(2, 2);
    // 16-bit pixels: a literal of two units.
    p.op(0x9A).u32(0xFF).pixmap(4, 2, 1, 3, 16, 3, 5).placement({0, 0, 1, 2}, {0, 0, 1, 2});
    p.raw({5, 1, 0x7F, 0xFF, 0x04, 0x21});
    // Component planes, three components: red, green and blue planes of two bytes each.
    p.op(0x9A).u32(0xFF).pixmap(8, 2, 1, 4, 32, 3, 8).placement({0, 0, 1, 2}, {1, 0, 2, 2});
    p.raw({7, 5, 10, 11, 20, 21, 30, 31});
    p.end_v2();
    dPICTImageFile file;
    ASSERT_EQ(read(file, p), 0);
    auto* image = dynamic_cast<dDirectImage*>(file.image());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels(0)[0], rgb(255, 255, 255));
    EXPECT_EQ(image->pixels(0)[1], rgb(8, 8, 8));
    EXPECT_EQ(image->pixels(1)[0], rgb(10, 20, 30));
    EXPECT_EQ(image->pixels(1)[1], rgb(11, 21, 31));
}

TEST(PictImageFile, VersionOneBitMapUsesBlackAndWhite) {
    PictBytes p;
    p.start_v1(8, 1).u8(0x90).u16(1).rect(0, 0, 1, 8).placement({0, 0, 1, 8}, {0, 0, 1, 8});
    p.u8(0x55).u8(0xFF);
    dPICTImageFile file;
    ASSERT_EQ(read(file, p), 0);
    auto* image = dynamic_cast<dPseudoImage*>(file.image());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ((*image->colormap())[0].r, 0);
    EXPECT_EQ((*image->colormap())[1].r, 255);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(image->pixels(0)[x], 0xFF00 | (x & 1)) << x;
}

TEST(PictImageFile, DestinationLargerThanSourceScalesTheBand) {
    PictBytes p;
    p.start_v1(4, 2).u8(0x90).u16(2).rect(0, 0, 1, 2).placement({0, 0, 1, 2}, {0, 0, 2, 4});
    p.raw({0x40, 0x00}).u8(0xFF);
    dPICTImageFile file;
    ASSERT_EQ(read(file, p), 0);
    auto* image = dynamic_cast<dPseudoImage*>(file.image());
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image->pixels(y)[x] & 0xFF, x < 2 ? 0 : 1) << x << "," << y;
}

TEST(PictImageFile, BadPreamblesAndEmptyPicturesFail) {
    struct Case {
        const char* name;
        PictBytes bytes;
    };
    std::vector<Case> cases;
    PictBytes v3;
    v3.b.assign(512, 0);
    v3.u16(0).rect(0, 0, 1, 1).raw({0x11, 0x03});
    cases.push_back({"version 3", v3});
    PictBytes bad_header;
    bad_header.b.assign(512, 0);
    bad_header.u16(0).rect(0, 0, 1, 1).raw({0x00, 0x11, 0x02, 0xFF}).u16(0x0C01);
    cases.push_back({"header opcode", bad_header});
    PictBytes no_pixels;
    no_pixels.start_v2(4, 4).op(0x0000).op(0x001E).end_v2();
    cases.push_back({"no pixels", no_pixels});
    PictBytes short_file;
    short_file.b.assign(100, 0);
    cases.push_back({"short", short_file});
    for (const auto& c : cases) {
        dPICTImageFile file;
        EXPECT_EQ(read(file, c.bytes), -1) << c.name;
        EXPECT_EQ(file.error(), -1) << c.name;
        EXPECT_EQ(file.image(), nullptr) << c.name;
    }
}

TEST(PictImageFile, DrawingOpcodesAreSteppedOverByTheirLength) {
    PictBytes p;
    p.start_v2(2, 1);
    p.op(0x000A).u32(0x11111111).u32(0x22222222);           // FillPat, 8 bytes
    p.op(0x001A).u16(1).u16(2).u16(3);                      // RGBFgCol
    p.op(0x0028).u16(5).u16(5).u8(3).raw({'a', 'b', 'c'});  // LongText
    p.op(0x0070).u16(12).rect(0, 0, 1, 1).u16(0);           // framePoly
    p.op(0x0012).u16(2).u32(0).u32(0).u16(1).u16(2).u16(3); // BkPixPat, dither
    p.op(0x00A2).u16(3).raw({1, 2, 3});                     // reserved, counted
    p.op(0x8201).u32(5).raw({1, 2, 3, 4, 5});               // reserved, 32-bit count
    p.op(0x0C00);                                           // the header opcode met again
    for (int i = 0; i < 24; ++i)
        p.u8(0x98);
    add_indexed_band(p, grey_table(2, 200), {{1, 0}}, 0, 0);
    p.end_v2();
    dPICTImageFile file;
    ASSERT_EQ(read(file, p), 0);
    ASSERT_NE(file.image(), nullptr);
    EXPECT_EQ(static_cast<dPseudoImage*>(file.image())->pixels(0)[0], 0xFF01);
}

TEST(PictImageFile, PictureWithoutEndOpcodeKeepsWhatItDrew) {
    PictBytes p;
    p.start_v2(2, 1);
    add_indexed_band(p, grey_table(2, 1), {{1, 1}}, 0, 0);
    dPICTImageFile file;
    ASSERT_EQ(read(file, p), 0);
    EXPECT_EQ(file.width(), 2);

    // Rows as they stand (fewer than 8 bytes a row), the last of them ending at the file's
    // last byte: exactly the bytes the band needs.
    PictBytes uncoded;
    uncoded.start_v1(16, 2).u8(0x90).u16(2).rect(0, 0, 2, 16);
    uncoded.placement({0, 0, 2, 16}, {0, 0, 2, 16}).raw({0x80, 0x00, 0x00, 0x01});
    ASSERT_EQ(read(file, uncoded), 0);
    auto* image = dynamic_cast<dPseudoImage*>(file.image());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels(0)[0] & 0xFF, 1);
    EXPECT_EQ(image->pixels(1)[15] & 0xFF, 1);
    EXPECT_EQ(image->pixels(1)[14] & 0xFF, 0);
}

TEST(PictImageFile, HostileValuesGiveCleanFailures) {
    // A band far beyond any frame, with no rows behind it.
    PictBytes huge_band;
    huge_band.start_v2(2, 2).op(0x98).pixmap(8, 32000, 32000, 0, 8, 1, 8).table(grey_table(2, 1));
    huge_band.placement({0, 0, 2, 2}, {0, 0, 2, 2}).end_v2();
    // A frame too large to allocate.
    PictBytes huge_frame;
    huge_frame.b.assign(512, 0);
    huge_frame.u16(0).rect(-32000, -32000, 32000, 32000).raw({0x11, 0x01});
    huge_frame.u8(0x90).u16(1).rect(0, 0, 1, 8).placement({0, 0, 1, 8}, {0, 0, 1, 8}).u8(0);
    // Component planes with no component to divide by.
    PictBytes no_components;
    no_components.start_v2(2, 1).op(0x9A).u32(0).pixmap(8, 2, 1, 4, 32, 0, 8);
    no_components.placement({0, 0, 1, 2}, {0, 0, 1, 2}).raw({1, 0, 0}).end_v2();
    // Bounds upside down.
    PictBytes inverted;
    inverted.start_v1(2, 2).u8(0x90).u16(1).rect(2, 0, 0, 2);
    for (const PictBytes* p : {&huge_band, &huge_frame, &no_components, &inverted}) {
        dPICTImageFile file;
        EXPECT_EQ(read(file, *p), -1);
        EXPECT_EQ(file.image(), nullptr);
    }
}

// Sizes that the bytes behind them cannot fill: each once allocated tens of megabytes from
// a file of a few hundred bytes, and read as a picture of that size with nothing drawn.
TEST(PictImageFile, BandsAndFramesTheirDataCannotFillAreRefused) {
    // A 4096 x 4096 band of component planes (64 MB of pixels) with a few empty rows.
    PictBytes direct_band;
    direct_band.start_v2(4096, 4096).op(0x9A).u32(0xFF).pixmap(16384, 4096, 4096, 4, 32, 3, 8);
    direct_band.placement({0, 0, 4096, 4096}, {0, 0, 4096, 4096});
    direct_band.b.resize(direct_band.b.size() + 8);
    // An 8000 x 4000 band of indices, as short.
    PictBytes indexed_band;
    indexed_band.start_v2(8000, 4000).op(0x98).pixmap(8000, 8000, 4000, 0, 8, 1, 8);
    indexed_band.table(grey_table(2, 1)).placement({0, 0, 4000, 8000}, {0, 0, 4000, 8000});
    indexed_band.b.resize(indexed_band.b.size() + 8);
    // A one-pixel band in an 8192 x 4096 frame (128 MB).
    PictBytes huge_frame;
    huge_frame.start_v1(8192, 4096).u8(0x90).u16(2).rect(0, 0, 1, 1);
    huge_frame.placement({0, 0, 1, 1}, {0, 0, 1, 1}).raw({0x80, 0}).u8(0xFF);
    for (const PictBytes* p : {&direct_band, &indexed_band, &huge_frame}) {
        dPICTImageFile file;
        EXPECT_EQ(read(file, *p), -1);
        EXPECT_EQ(file.image(), nullptr);
    }
}

// The limits follow what PackBits can do at best: rows of nothing but runs of 128 still read.
TEST(PictImageFile, RowsPackedAsTightlyAsPackBitsAllowsStillRead) {
    // A 2048 x 2048 bit map filling its frame: 256 bytes a row in two runs.
    PictBytes bits;
    bits.start_v1(2048, 2048).u8(0x98).u16(256).rect(0, 0, 2048, 2048);
    bits.placement({0, 0, 2048, 2048}, {0, 0, 2048, 2048});
    for (int y = 0; y < 2048; ++y)
        bits.u16(4).raw({0x81, 0xFF, 0x81, 0xFF});
    bits.u8(0xFF);
    dPICTImageFile file;
    ASSERT_EQ(read(file, bits), 0);
    EXPECT_EQ(file.width(), 2048);
    EXPECT_EQ(static_cast<dPseudoImage*>(file.image())->pixels(2047)[2047] & 0xFF, 1);

    // Component planes of 1024 pixels: each plane eight runs of 128.
    PictBytes planes;
    planes.start_v2(1024, 64).op(0x9A).u32(0xFF).pixmap(4096, 1024, 64, 4, 32, 3, 8);
    planes.placement({0, 0, 64, 1024}, {0, 0, 64, 1024});
    for (int y = 0; y < 64; ++y) {
        planes.u16(48);
        for (int value : {0x10, 0x20, 0x30})
            for (int run = 0; run < 8; ++run)
                planes.raw({0x81, value});
    }
    planes.end_v2();
    ASSERT_EQ(read(file, planes), 0);
    EXPECT_EQ(static_cast<dDirectImage*>(file.image())->pixels(63)[1023], rgb(0x10, 0x20, 0x30));
}

TEST(PictImageFile, RowCountBeyondTwiceRowBytesKeepsTheOpcodesInStep) {
    PictBytes p;
    // Row bytes 8 allow at most 16 coded bytes; the row claims 20.
    p.start_v1(8, 1).u8(0x98).u16(8).rect(0, 0, 1, 8).placement({0, 0, 1, 8}, {0, 0, 1, 8});
    p.u8(20).raw({0, 0xF0});
    for (int i = 0; i < 18; ++i)
        p.u8(0x77);
    p.u8(0xFF);
    dPICTImageFile file;
    ASSERT_EQ(read(file, p), 0);
    EXPECT_EQ(static_cast<dPseudoImage*>(file.image())->pixels(0)[0], 0xFF01);
    EXPECT_EQ(static_cast<dPseudoImage*>(file.image())->pixels(0)[4], 0xFF00);
}

TEST(PictImageFile, ReadsFromPathAndNeverWrites) {
    TempDir dir;
    PictBytes p;
    p.start_v1(8, 1).u8(0x90).u16(1).rect(0, 0, 1, 8).placement({0, 0, 1, 8}, {0, 0, 1, 8});
    p.u8(0x0F).u8(0xFF);
    const std::string path = dir.write("picture.pct", p.b);
    dPICTImageFile file;
    ASSERT_EQ(file.read(path.c_str()), 0);
    EXPECT_EQ(file.read(dir.file("missing.pct").c_str()), -1);

    // A failed write neither empties an existing file nor creates a missing one.
    ASSERT_EQ(file.read(path.c_str()), 0);
    EXPECT_EQ(file.write(path.c_str()), -1);
    EXPECT_EQ(TempDir::read(path), p.b);
    EXPECT_EQ(file.write(dir.file("new.pct").c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.pct")));
    unsigned char buffer[64];
    EXPECT_EQ(file.write(buffer, int(sizeof buffer)), -1);
}

TEST(PictImageFile, ReadsTheSampleFiles) {
    struct Case {
        const char* name;
        int color_class;
    } cases[] = {{"indexed8.pct", dPseudoImageClass},
                 {"direct16.pct", dDirectImageClass},
                 {"direct32.pct", dDirectImageClass},
                 {"bitmap_v1.pct", dPseudoImageClass}};
    for (const auto& c : cases) {
        dPICTImageFile file;
        const std::string path = std::string(QUOR_TEST_DATA) + "/pict/" + c.name;
        ASSERT_EQ(file.read(path.c_str()), 0) << c.name;
        EXPECT_EQ(file.image()->color_class(), c.color_class) << c.name;
        EXPECT_GT(file.width(), 0) << c.name;
    }
    dPICTImageFile planes;
    ASSERT_EQ(planes.read((std::string(QUOR_TEST_DATA) + "/pict/direct32.pct").c_str()), 0);
    EXPECT_EQ(static_cast<dDirectImage*>(planes.image())->pixels(2)[3], rgb(48, 64, 128));
}
