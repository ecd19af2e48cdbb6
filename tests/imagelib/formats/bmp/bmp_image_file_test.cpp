/*
 * Checks how dBMPImageFile turns BMP bytes into direct or pseudo images and back. Most reading
 * tests describe a file with a BmpSpec, let bmp_file build the bytes, pass them to read_file and
 * compare rows with values worked out by hand. The writing tests attach an image, choose bit count
 * and compression, write to memory and read the result back. The rest cover header settings,
 * failures and the sequence of progress calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/model/colormap_exports.h"
#include "formats/bmp/bmp_image_file_exports.h"
#include "support/bmp_bytes.h"
#include "support/progress_recorder.h"

namespace {

// Copies row y, counted from the top of the picture, as 32-bit ARGB values.
std::vector<uint32_t> direct_row(const dImage* image, int y) {
    const uint32_t* r = image->row<uint32_t>(y);
    return {r, r + image->width()};
}

// Copies row y of a palette image. The low byte of a value is the index; the reader sets the high
// byte to 0xFF.
std::vector<uint16_t> pseudo_row(const dImage* image, int y) {
    const uint16_t* r = image->row<uint16_t>(y);
    return {r, r + image->width()};
}

// Reads a file from memory with the given options. Only a positive result counts as success;
// otherwise the object is deleted and null is returned. On success the caller owns the object and
// has to free it.
dBMPImageFile* read_file(const std::vector<unsigned char>& bytes, int32_t ops = 0) {
    auto* file = dCreateBMPImageFile();
    file->set_read_ops(ops);
    if (file->read(bytes.data(), int(bytes.size())) > 0) return file;
    delete file;
    return nullptr;
}

// A 3 x 2 direct image whose pixels all differ.
dDirectImage* colour_image() {
    // The three channels of a pixel differ too, so a swapped channel shows up as well as a swapped
    // row. The caller owns the image.
    auto* image = new dDirectImage;
    image->set_dimension(3, 2, nullptr);
    const uint32_t px[6] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF0F1F2F};
    for (int i = 0; i < 6; ++i)
        image->pixels(i / 3)[i % 3] = px[i];
    return image;
}

// A 5 x 2 palette image with a 16-entry colormap.
dPseudoImage* palette_image() {
    auto* image = new dPseudoImage;
    image->set_dimension(5, 2, nullptr);
    dColormap map(16);
    for (int i = 0; i < 16; ++i)
        map.set_color(i, 10 * i, 5 * i, 255 - i, 255);
    image->set_colormap(map);
    // The low bytes come out as 0, 7, 14, 5, 12 and 3, 10, 1, 8, 15: no index repeats, and 15
    // needs all four bits of a 4-bit pixel.
    for (int i = 0; i < 10; ++i)
        image->pixels(i / 5)[i % 5] = uint16_t(0xFF00 | (i * 7 % 16));
    return image;
}

} // namespace

TEST(BMPImageFile, DecodesEveryDepth) {
    // Each file is 2 x 2, bottom-up: the stored first row is the image's bottom row.
    BmpSpec one;
    // Stored rows are padded to four bytes. 0x40 starts with the bits 01, so the bottom row holds
    // indices 0 and 1; 0x80 puts 1 and 0 on top.
    one.bits = 1, one.palette = ramp_palette(2), one.pixels = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    BmpSpec four;
    four.bits = 4, four.clr_used = 3, four.palette = ramp_palette(3);
    // 0x0F holds indices 0 and 15, and 15 lies past the three colours stored.
    four.pixels = {0x12, 0, 0, 0, 0x0F, 0, 0, 0};
    BmpSpec eight;
    eight.bits = 8, eight.clr_used = 4, eight.palette = ramp_palette(4);
    eight.pixels = {3, 1, 0, 0, 2, 0, 0, 0};
    BmpSpec rgb555;
    // Five bits are widened by a shift of 3 alone: 31 becomes 0xF8, and 0x4210, which is 16 in all
    // three channels, becomes 0x808080.
    rgb555.bits = 16,
    rgb555.pixels = BmpBytes().u16(0x7C00).u16(0x03E0).u16(0x001F).u16(0x4210).bytes;
    BmpSpec masks565 = rgb555;
    masks565.compression = BI_BITFIELDS;
    // The masks follow the header where a palette would stand, so the spec carries them in its
    // palette field.
    masks565.palette = BmpBytes().u32(0xF800).u32(0x7E0).u32(0x1F).bytes;
    // 0x0020 is the lowest of the six green bits and becomes 4 after a shift of 2.
    masks565.pixels = BmpBytes().u16(0xF800).u16(0x07E0).u16(0x001F).u16(0x0020).bytes;
    BmpSpec rgb24;
    // Blue is stored first and two padding bytes end a row: 1, 2, 3 reads as 0xFF030201.
    rgb24.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    BmpSpec rgb32;
    rgb32.bits = 32, rgb32.pixels = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99};
    BmpSpec top24 = rgb24;
    // A negative height makes the stored first row the top one, so the same bytes give the two
    // rows swapped.
    top24.height = -2;
    // Alpha bit fields: R, G, B, A masks after the header.
    BmpSpec alpha32;
    alpha32.bits = 32, alpha32.compression = BI_ALPHABITFIELDS;
    alpha32.palette = BmpBytes().u32(0xFF).u32(0xFF00).u32(0xFF0000).u32(0xFF000000).bytes;
    // Red sits in the low byte here, so 0x80030201 has to decode to 0x80010203.
    alpha32.pixels =
        BmpBytes().u32(0x80030201).u32(0xFF060504).u32(0x00090807).u32(0x400C0B0A).bytes;
    BmpSpec alpha16;
    alpha16.bits = 16, alpha16.compression = BI_ALPHABITFIELDS;
    alpha16.palette = BmpBytes().u32(0x7C00).u32(0x3E0).u32(0x1F).u32(0x8000).bytes;
    // One alpha bit widens to 0 or 255: 0xFC00 has it set and gives 0xFFF80000, while 0x03E0 lacks
    // it and gives 0x0000F800.
    alpha16.pixels = BmpBytes().u16(0xFC00).u16(0x03E0).u16(0x001F).u16(0x8000).bytes;

    struct Case {
        const char* name;
        BmpSpec spec;
        std::vector<uint32_t> top, bottom;
    };
    const Case cases[] = {
        {"1 bit", one, {0xFF010203, 0xFF000000}, {0xFF000000, 0xFF010203}},
        {"4 bits, index 15 past the palette is black",
         four,
         {0xFF000000, 0xFF000000},
         {0xFF010203, 0xFF020406}},
        {"8 bits", eight, {0xFF020406, 0xFF000000}, {0xFF030609, 0xFF010203}},
        {"16 bits 5-5-5", rgb555, {0xFF0000F8, 0xFF808080}, {0xFFF80000, 0xFF00F800}},
        {"16 bits with masks 5-6-5", masks565, {0xFF0000F8, 0xFF000400}, {0xFFF80000, 0xFF00FC00}},
        {"24 bits", rgb24, {0xFF090807, 0xFF0C0B0A}, {0xFF030201, 0xFF060504}},
        {"32 bits, the fourth byte ignored",
         rgb32,
         {0xFF090807, 0xFF0C0B0A},
         {0xFF030201, 0xFF060504}},
        {"24 bits top-down", top24, {0xFF030201, 0xFF060504}, {0xFF090807, 0xFF0C0B0A}},
        {"32 bits with alpha masks R-G-B-A",
         alpha32,
         {0x00070809, 0x400A0B0C},
         {0x80010203, 0xFF040506}},
        {"16 bits with alpha masks, one alpha bit is opaque",
         alpha16,
         {0x000000F8, 0xFF000000},
         {0xFFF80000, 0x0000F800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The palette depths would come back as pseudo images without dBMPReadDirect and fail the
        // class check below.
        auto* file = read_file(bmp_file(c.spec), dBMPReadDirect);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->image()->color_class(), dDirectImageClass);
        EXPECT_EQ(direct_row(file->image(), 0), c.top);
        EXPECT_EQ(direct_row(file->image(), 1), c.bottom);
        dDestroyBMPImageFile(file);
    }
}

TEST(BMPImageFile, PaletteFilesBecomePseudoImagesUnlessAskedOtherwise) {
    BmpSpec s;
    s.bits = 8, s.clr_used = 4, s.palette = ramp_palette(4), s.pixels = {3, 1, 0, 0, 2, 0, 0, 0};
    auto* file = read_file(bmp_file(s));
    ASSERT_NE(file, nullptr);
    const dImage* image = file->image();
    ASSERT_EQ(image->color_class(), dPseudoImageClass);
    // The stored second row, with indices 2 and 0, is the top one.
    EXPECT_EQ(pseudo_row(image, 0), (std::vector<uint16_t>{0xFF02, 0xFF00}));
    EXPECT_EQ(pseudo_row(image, 1), (std::vector<uint16_t>{0xFF03, 0xFF01}));
    ASSERT_NE(image->colormap(), nullptr);
    // The colormap has 256 entries although the header counts 4. Entry 3 has blue 9 from the ramp;
    // entry 4, the first one the file does not give, has 0.
    EXPECT_EQ(image->colormap()->size(), 256);
    EXPECT_EQ((*image->colormap())[3].b, 9);
    EXPECT_EQ((*image->colormap())[4].b, 0);
    dDestroyBMPImageFile(file);

    // A 24-bit file is always direct.
    BmpSpec rgb;
    rgb.pixels = std::vector<unsigned char>(16, 7);
    file = read_file(bmp_file(rgb));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->image()->color_class(), dDirectImageClass);
    dDestroyBMPImageFile(file);
}

TEST(BMPImageFile, DecodesRLEIntoImages) {
    // 4 x 3 RLE4 with three colours: indices past them are black in a direct image and
    // kept in a pseudo image; pixels the stream skips are index 0, opaque black.
    BmpSpec s;
    s.width = 4, s.height = 3, s.bits = 4, s.compression = BI_RLE4, s.clr_used = 3;
    s.palette = ramp_palette(3);
    // Two pixels from 0x2F (indices 2 and 15) on the bottom row, end of line, a move of one right
    // and one up, one pixel of index 1 on the top row, end of bitmap. The middle row is skipped
    // whole.
    s.pixels = {2, 0x2F, 0, 0, 0, 2, 1, 1, 1, 0x10, 0, 1};
    auto* file = read_file(bmp_file(s), dBMPReadDirect);
    ASSERT_NE(file, nullptr);
    const uint32_t black = 0xFF000000, c1 = 0xFF010203, c2 = 0xFF020406;
    EXPECT_EQ(direct_row(file->image(), 2), (std::vector<uint32_t>{c2, black, black, black}));
    EXPECT_EQ(direct_row(file->image(), 1), (std::vector<uint32_t>{black, black, black, black}));
    EXPECT_EQ(direct_row(file->image(), 0), (std::vector<uint32_t>{black, c1, black, black}));
    dDestroyBMPImageFile(file);

    file = read_file(bmp_file(s));
    ASSERT_NE(file, nullptr);
    // Index 15 survives as 0xFF0F although the file has no colour for it.
    EXPECT_EQ(pseudo_row(file->image(), 2),
              (std::vector<uint16_t>{0xFF02, 0xFF0F, 0xFF00, 0xFF00}));
    EXPECT_EQ(pseudo_row(file->image(), 0),
              (std::vector<uint16_t>{0xFF00, 0xFF01, 0xFF00, 0xFF00}));
    dBMPImageInfo info;
    EXPECT_EQ(file->get_imageinfo(info), 0);
    // The information describes the file as it was read, RLE at 4 bits, and not the decoded image.
    EXPECT_EQ(info.compression, dCompressionRLE);
    EXPECT_EQ(info.bit_count, 4);
    dDestroyBMPImageFile(file);

    // An RLE8 delta past the last row.
    s.bits = 8, s.compression = BI_RLE8, s.pixels = {0, 2, 0, 3};
    // The delta moves three rows up from row 0, but the last row of a picture three high is row 2.
    dBMPImageFile bad;
    auto bytes = bmp_file(s);
    EXPECT_EQ(bad.read(bytes.data(), int(bytes.size())), dErrMalformed);
    EXPECT_EQ(bad.image(), nullptr);
}

TEST(BMPImageFile, RoundTripsImagesAtEveryWritableDepth) {
    struct Case {
        int bits;
        uint32_t compression;
        const uint32_t* masks;
        uint32_t keep; ///< the bits of each channel that survive
    };
    static const uint32_t m565[3] = {0xF800, 0x7E0, 0x1F};
    const Case direct_cases[] = {
        {32, BI_RGB, nullptr, 0xFFFFFFFF},       {24, BI_RGB, nullptr, 0xFFFFFFFF},
        {16, BI_RGB, nullptr, 0xFFF8F8F8},       {16, BI_BITFIELDS, m565, 0xFFF8FCF8},
        {32, BI_BITFIELDS, nullptr, 0xFFFFFFFF},
    };
    std::unique_ptr<dDirectImage> colours(colour_image());
    for (const auto& c : direct_cases) {
        // The trace number joins both settings: 16 bits with BI_BITFIELDS, which is 3, shows as
        // 163.
        SCOPED_TRACE(c.bits * 10 + int(c.compression));
        dBMPImageFile file;
        // The image goes in first because the bit count is checked against it, and the bit count
        // precedes the compression because bit fields are refused at 24 bits. Passing false leaves
        // the image with the unique_ptr.
        ASSERT_EQ(file.set_image(colours.get(), false), 0);
        ASSERT_EQ(file.set_bit_count(c.bits), 0);
        ASSERT_EQ(file.set_compression(c.compression, c.masks), 0);
        std::vector<unsigned char> out(200);
        const int n = file.write(out.data(), int(out.size()));
        ASSERT_GT(n, 0);
        out.resize(size_t(n));
        EXPECT_EQ(out[0], 'B');
        // The low half of the file size field. It is enough here, as the output is at most 200
        // bytes.
        EXPECT_EQ(out[2] | out[3] << 8, n);
        std::unique_ptr<dBMPImageFile> back(read_file(out));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->bit_count(), c.bits);
        // Channels narrowed to 5 or 6 bits come back with their low bits zero, which is what keep
        // masks away; 0x1F stored in 5 bits returns as 0x18.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(back->image()->row<uint32_t>(y)[x], colours->pixels(y)[x] & c.keep);
    }

    std::unique_ptr<dPseudoImage> indexed(palette_image());
    for (int bits : {8, 4, 1}) {
        SCOPED_TRACE(bits);
        dBMPImageFile file;
        file.set_image(indexed.get(), false);
        // The colormap has 16 entries. That just fits 4 bits, but 1 bit can address only two, so
        // the setting is refused and there is nothing to write.
        ASSERT_EQ(file.set_bit_count(bits), bits == 1 ? dErrBadSize : 0);
        if (bits == 1) continue;
        std::vector<unsigned char> out(400);
        const int n = file.write(out.data(), int(out.size()));
        ASSERT_GT(n, 0);
        out.resize(size_t(n));
        std::unique_ptr<dBMPImageFile> back(read_file(out));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->clr_used(), 16u);
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(pseudo_row(back->image(), y), pseudo_row(indexed.get(), y));
        // Red is 10 times the index, so the last colour of the map made it through.
        EXPECT_EQ((*back->image()->colormap())[15].r, 150);
    }
}

TEST(BMPImageFile, HeaderSettings) {
    dBMPImageFile file;
    // There is no image yet to check the bit count against.
    EXPECT_EQ(file.set_bit_count(8), dErrNoSource);
    std::unique_ptr<dPseudoImage> indexed(palette_image());
    file.set_image(indexed.get(), false);
    EXPECT_EQ(file.bit_count(), 8);
    // Both values come from the attached image: a pseudo image starts at 8 bits and its colormap
    // gives the count.
    EXPECT_EQ(file.clr_used(), 16u);
    EXPECT_EQ(file.set_bit_count(4), 0);
    // A refused bit count leaves the earlier one in place, as the next line shows.
    EXPECT_EQ(file.set_bit_count(24), dErrBadSize);
    EXPECT_EQ(file.bit_count(), 4);
    // The colormap is changed after the image was attached, and the bit count is still checked
    // against its present size: 17 colours do not fit the 16 indices of 4 bits.
    dColormap big(17);
    indexed->set_colormap(big);
    EXPECT_EQ(file.set_bit_count(4), dErrBadSize);
    // RLE4 matches the current 4 bits and is still refused, as there is no RLE writer. RLE8 fails
    // earlier, on the bit count.
    EXPECT_EQ(file.set_compression(BI_RLE4, nullptr), dErrUnsupported);
    EXPECT_EQ(file.set_compression(BI_RLE8, nullptr), dErrBadSize);

    std::unique_ptr<dDirectImage> colours(colour_image());
    file.set_image(colours.get(), false);
    EXPECT_EQ(file.bit_count(), 24);
    // Three bytes per pixel cannot take bit fields; 32 bits can, as the call after next shows.
    EXPECT_EQ(file.set_compression(BI_BITFIELDS, nullptr), dErrBadSize);
    file.set_bit_count(32);
    file.set_os2(1);
    // The OS/2 core header has no room for masks, so choosing bit fields clears the flag. Null
    // masks select the usual order, with red at 0xFF0000 and blue at 0xFF.
    EXPECT_EQ(file.set_compression(BI_BITFIELDS, nullptr), 0);
    EXPECT_EQ(file.os2(), 0);
    EXPECT_EQ(dBMPMask(file.info(), 0), 0xFF0000u);
    EXPECT_EQ(dBMPMask(file.info(), 2), 0xFFu);
    file.set_os2(1);
    // Set directly in the header, so that the OS/2 flag and bit fields are both present before the
    // next call.
    file.info().header.biCompression = BI_BITFIELDS;
    // The value 5 is accepted without being stored: bit fields stay, and the OS/2 flag is cleared
    // again.
    EXPECT_EQ(file.set_compression(5, nullptr), 0);
    EXPECT_EQ(file.compression(), BI_BITFIELDS);
    EXPECT_EQ(file.os2(), 0);

    // The header keeps whole pixels per metre, cut off rather than rounded: 72 / 0.0254 = 2834.6
    // is stored as 2834. Going back gives 71.98, so the integer getter returns 71.
    EXPECT_EQ(file.set_x_resolution(72), 0);
    EXPECT_EQ(file.x_pels_per_meter(), 2834);
    EXPECT_EQ(file.x_resolution(), 71);
    EXPECT_NEAR(file.x_fresolution(), 71.98, 0.01);
    file.set_y_fresolution(300.0f);
    EXPECT_EQ(file.y_pels_per_meter(), 11811);

    dBMPImageInfo info;
    // A bit count of 7 is not an error: the call succeeds and the direct image gets 24 bits,
    // although 32 were set before.
    info.bit_count = 7, info.x_resolution = 96.0f, info.os2 = 1, info.topdown = 1;
    EXPECT_EQ(file.set_imageinfo(info), 0);
    EXPECT_EQ(file.bit_count(), 24);
    EXPECT_EQ(file.compression(), BI_RGB);
    EXPECT_EQ(file.os2(), 1);
    EXPECT_EQ(file.info().header.biHeight, -2);
    dBMPImageInfo got;
    EXPECT_EQ(file.get_imageinfo(got), 0);
    EXPECT_EQ(got.file_type, dFileBMP);
    EXPECT_EQ(got.topdown, 1);
    EXPECT_EQ(got.width, 3);
    EXPECT_NEAR(got.x_resolution, 96.0, 0.05);
    dBMPImageFile empty;
    // Without an image, both directions fail.
    EXPECT_EQ(empty.get_imageinfo(got), dErrFailure);
    EXPECT_EQ(empty.set_imageinfo(got), dErrFailure);
}

TEST(BMPImageFile, TopDownAndOS2Headers) {
    std::unique_ptr<dDirectImage> colours(colour_image());
    dBMPImageFile file;
    file.set_image(colours.get(), false);
    file.set_topdown(1);
    std::vector<unsigned char> out(200);
    int n = file.write(out.data(), int(out.size()));
    // A row of three 24-bit pixels takes 9 bytes, padded to 12.
    ASSERT_EQ(n, 14 + 40 + 2 * 12);
    // The height field starts 8 bytes into the information header, at 14 + 8 = 22. The top byte is
    // cast to unsigned so that shifting it by 24 does not reach a sign bit.
    EXPECT_EQ(int32_t(out[22] | out[23] << 8 | out[24] << 16 | uint32_t(out[25]) << 24), -2);
    EXPECT_EQ(out[54], 0x30); // the top row's first pixel comes first
    // One padded row further on lies the blue byte of 0xFFA0B0C0, the first pixel of the lower
    // row.
    EXPECT_EQ(out[54 + 12], 0xC0);

    std::unique_ptr<dPseudoImage> indexed(palette_image());
    file.set_image(indexed.get(), false);
    file.set_os2(1);
    // The core header has no colour count, so the whole palette is written.
    out.resize(1000);
    n = file.write(out.data(), int(out.size()));
    // A 12-byte header, 256 palette entries of 3 bytes each, and two rows of 5 bytes padded to 8:
    // 810 bytes in all.
    ASSERT_EQ(n, 14 + 12 + 256 * 3 + 2 * 8);
    out.resize(size_t(n));
    std::unique_ptr<dBMPImageFile> back(read_file(out));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->os2(), 1);
    EXPECT_EQ(pseudo_row(back->image(), 1), pseudo_row(indexed.get(), 1));

    dImageInfo info;
    // The static call gets the file type and the size from the bytes alone, with no file object.
    ASSERT_EQ(dImageFile::read_imageinfo(info, out.data(), int(out.size())), 0);
    EXPECT_EQ(info.file_type, dFileBMP);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.bit_count, 8);
    EXPECT_EQ(info.compression, dCompressionNone);
}

TEST(BMPImageFile, AnOS2V2HeaderGivesThePictureItsWholeSize) {
    // 32-bit width and height: read as the core header's 16-bit fields, 127 x 64 would
    // come out 127 x 0.
    BmpSpec s;
    s.width = 127, s.height = 64, s.bits = 24, s.info_size = 16;
    // A row of 127 pixels takes 381 bytes, padded to 384.
    s.pixels = std::vector<unsigned char>(size_t(384) * 64, 0x40);
    const auto bytes = bmp_file(s);
    dImageInfo info;
    ASSERT_EQ(dImageFile::read_imageinfo(info, bytes.data(), int(bytes.size())), 0);
    EXPECT_EQ(info.width, 127);
    EXPECT_EQ(info.height, 64);
    std::unique_ptr<dBMPImageFile> file(read_file(bytes));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->image(), nullptr);
    EXPECT_EQ(file->image()->width(), 127);
    EXPECT_EQ(file->image()->height(), 64);
    EXPECT_EQ(file->os2(), 0) << "written back, it takes the Windows header";
}

TEST(BMPImageFile, FailuresLeaveNoImageAndWriteNothingUnwritable) {
    // Reading: a raster cut short and a bit count no pixel can have (both damaged files),
    // too many colours, a depth without a decoder.
    BmpSpec s;
    s.pixels = std::vector<unsigned char>(16, 1);
    auto bytes = bmp_file(s);
    // One missing byte at the end of the raster is enough to refuse the file.
    bytes.resize(bytes.size() - 1);
    dBMPImageFile file;
    EXPECT_EQ(file.read(bytes.data(), int(bytes.size())), dErrMalformed);
    EXPECT_EQ(file.image(), nullptr);
    EXPECT_EQ(file.error(), dErrMalformed);
    s.bits = 30000;
    bytes = bmp_file(s);
    EXPECT_EQ(file.read(bytes.data(), int(bytes.size())), dErrMalformed);
    s.bits = 24;
    // The limit of 256 colours holds at 24 bits too, where pixels need no palette.
    s.clr_used = 300;
    bytes = bmp_file(s);
    EXPECT_EQ(file.read(bytes.data(), int(bytes.size())), dErrMalformed);
    // The header itself is sound here, but no decoder handles bit fields at 24 bits, hence
    // dErrFailure and not dErrMalformed. The 12 bytes fill the place of the three masks.
    s.clr_used = 0, s.compression = BI_BITFIELDS, s.palette = std::vector<unsigned char>(12, 0xFF);
    bytes = bmp_file(s);
    EXPECT_EQ(file.read(bytes.data(), int(bytes.size())), dErrFailure);
    s.compression = BI_RGB, s.bits = 2, s.palette.clear();
    bytes = bmp_file(s);
    EXPECT_EQ(file.read(bytes.data(), int(bytes.size())), dErrFailure);
    // Bit fields at a palette depth leave no palette to look indices up in.
    s.compression = BI_BITFIELDS, s.bits = 8, s.palette = std::vector<unsigned char>(12, 0xFF);
    bytes = bmp_file(s);
    EXPECT_EQ(file.read(bytes.data(), int(bytes.size())), dErrFailure);

    // Writing: RLE kept from a read file is refused before a byte is written; a short
    // write is an error.
    BmpSpec rle;
    rle.bits = 8, rle.compression = BI_RLE8, rle.clr_used = 2, rle.palette = ramp_palette(2);
    rle.pixels = {2, 1, 0, 0, 2, 0, 0, 1};
    std::unique_ptr<dBMPImageFile> read(read_file(bmp_file(rle)));
    ASSERT_NE(read, nullptr);
    // Filled with a marker value, so that a single byte written before the refusal would show.
    std::vector<unsigned char> out(300, 0xAA);
    EXPECT_EQ(read->write(out.data(), int(out.size())), dErrUnsupported);
    EXPECT_EQ(out, std::vector<unsigned char>(300, 0xAA));
    read->set_compression(BI_RGB, nullptr);
    const int n = read->write(out.data(), int(out.size()));
    ASSERT_GT(n, 0);
    // One byte too few cuts the raster, and 30 bytes end inside the headers, which take 14 + 40;
    // both give the same code.
    EXPECT_EQ(read->write(out.data(), n - 1), dErrWrite);
    EXPECT_EQ(read->write(out.data(), 30), dErrWrite);
    // More colours than a palette holds cannot be written as the header declares them.
    read->set_clr_used(300);
    EXPECT_EQ(read->write(out.data(), int(out.size())), dErrBadSize);
    read->set_clr_used(2);
    EXPECT_EQ(dWriteBMPImageFile(nullptr, out.data(), 10), dErrNoSource);
    dBMPImageFile none;
    EXPECT_EQ(none.write(out.data(), 10), dErrNoSource);

    // A direct image at a palette depth has no encoder.
    std::unique_ptr<dDirectImage> colours(colour_image());
    dBMPImageFile direct;
    direct.set_image(colours.get(), false);
    // Set through info() and not set_bit_count, so that only write can refuse it.
    direct.info().header.biBitCount = 8;
    EXPECT_EQ(direct.write(out.data(), int(out.size())), dErrFailure);
}

// A rewrite of an alpha bit-field file keeps its masks and alpha, so it reads back the same.
TEST(BMPImageFile, AlphaBitFieldsRoundTrip) {
    BmpSpec s;
    s.width = 2, s.height = 1, s.bits = 32, s.compression = BI_ALPHABITFIELDS;
    // Red, green and blue sit above alpha in the word, unlike the usual layout: 0x01020380 has
    // alpha 0x80, red 3, green 2 and blue 1. A writer that ignored the masks would not reproduce
    // the file.
    s.palette = BmpBytes().u32(0xFF00).u32(0xFF0000).u32(0xFF000000).u32(0xFF).bytes;
    s.pixels = BmpBytes().u32(0x01020380).u32(0x040506FF).bytes;
    std::unique_ptr<dBMPImageFile> file(read_file(bmp_file(s)));
    ASSERT_NE(file, nullptr);
    const std::vector<uint32_t> pixels = {0x80030201, 0xFF060504};
    EXPECT_EQ(direct_row(file->image(), 0), pixels);
    std::vector<unsigned char> out(256);
    const int n = file->write(out.data(), int(out.size()));
    ASSERT_GT(n, 0);
    out.resize(size_t(n));
    // The comparison covers the whole file, so the header kind and the four masks have to survive
    // too.
    EXPECT_EQ(out, bmp_file(s));
    std::unique_ptr<dBMPImageFile> back(read_file(out));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(direct_row(back->image(), 0), pixels);
}

TEST(BMPImageFile, MasksInsideALargeHeader) {
    // Headers of 52 bytes and more carry the bit masks themselves.
    BmpSpec s;
    s.width = 1, s.height = 1, s.bits = 16, s.compression = BI_BITFIELDS, s.info_size = 108;
    s.pixels = BmpBytes().u16(0xF800).u16(0).bytes;
    auto bytes = bmp_file(s);
    const uint32_t masks[3] = {0xF800, 0x7E0, 0x1F};
    // The masks begin 40 bytes into the information header, lowest byte first.
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[14 + 40 + 4 * i + b] = uint8_t(masks[i] >> (8 * b));
    std::unique_ptr<dBMPImageFile> file(read_file(bytes));
    ASSERT_NE(file, nullptr);
    // Red is 31 under these masks and widens to 0xF8. Under the 5-5-5 layout the same word would
    // give red 30, or 0xF0.
    EXPECT_EQ(file->image()->row<uint32_t>(0)[0], 0xFFF80000u);
}

TEST(BMPImageFile, ProgressOfReadingAndWriting) {
    BmpSpec s;
    s.pixels = std::vector<unsigned char>(16, 1);
    const auto bytes = bmp_file(s);
    ProgressRecorder recorder;
    dMonitorArg arg = recorder.arg();
    std::unique_ptr<dBMPImageFile> file(dReadBMPImageFile(bytes.data(), int(bytes.size()), &arg));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(recorder.calls.front().id, 15001);
    // The values are byte positions: 14 + 40 = 54 for the headers, then 8 bytes for each of the
    // two rows up to 70. The start of the raster and the end of the file are both reported twice.
    EXPECT_EQ(recorder.currents(), (std::vector<int>{0, 54, 54, 62, 70, 70}));

    // The file still holds the monitor argument given for reading, so the recorder is reset in
    // place and serves the write as well.
    recorder = ProgressRecorder();
    recorder.cancel_at = 2;
    std::vector<unsigned char> out(200);
    EXPECT_EQ(file->write(out.data(), int(out.size())), dErrCancelled);
    EXPECT_EQ(recorder.calls.front().id, 15101);
    EXPECT_EQ(recorder.calls.front().total, 3);
    // Nothing is reported after the cancelled call.
    EXPECT_EQ(recorder.currents(), (std::vector<int>{0, 1, 2}));
}
