/*
 * Checks what dPNGImageFile accepts, adjusts or drops when its settings are changed in memory, and
 * what it reports back. The image comes first in most tests, because the colour types and depths
 * that are allowed depend on it and set_IHDR fails without one. Setters tend to correct or remove
 * a value instead of failing, so the tests read the result back through the getters. The last test
 * turns to parsing, and reads only the header of files built in memory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/model/image_file.h"
#include "formats/png/png_image_file.h"
#include "formats/png/png_image_info.h"
#include "support/png_fixtures.h"

namespace {

// With n = 0 no colormap is set, which gives the case of a pseudo image that has no colours to
// count.
dPseudoImage pseudo_with_colors(int n) {
    dPseudoImage image;
    image.set_dimension(4, 2, nullptr);
    if (n > 0) image.set_colormap(dColormap(n));
    return image;
}

dDirectImage direct_image() {
    dDirectImage image;
    image.set_dimension(4, 2, nullptr);
    return image;
}

} // namespace

TEST(PNGImageFileSettings, SetImageChoosesTypeAndDepthThatFit) {
    struct Case {
        int colors;
        int depth;
    };
    // The depth is the smallest of 1, 2, 4 and 8 bits whose indices reach all colours: 3 colours
    // need 2 bits, 16 just fit in 4 and 17 need 8. Without a colormap the depth is 8.
    for (Case c : {Case{2, 1}, Case{3, 2}, Case{16, 4}, Case{17, 8}, Case{0, 8}}) {
        dPNGImageFile file;
        dPseudoImage image = pseudo_with_colors(c.colors);
        EXPECT_EQ(file.set_image(&image, false), 0);
        EXPECT_EQ(file.color_type(), 3);
        EXPECT_EQ(file.bit_depth(), c.depth) << c.colors << " colours";
    }
    dPNGImageFile file;
    dDirectImage direct = direct_image();
    file.set_image(&direct, true);
    EXPECT_EQ(file.color_type(), 6);
    EXPECT_EQ(file.bit_depth(), 8);
    EXPECT_EQ(file.set_image(nullptr, false), -1110);
}

TEST(PNGImageFileSettings, HeaderSettersKeepTypeAndDepthAllowed) {
    dPNGImageFile file;
    dDirectImage direct = direct_image();
    file.set_image(&direct, false);
    file.set_color_type(3);
    EXPECT_EQ(file.color_type(), 6) << "a direct image has no palette form";
    file.set_file_gamma(0.5);
    // The arguments are depth, colour type, interlace, compression and filter. Depth 4 is asked
    // for but a direct image gets 8, and the 5 and 7 are read back as 0, the one method PNG
    // defines for each.
    EXPECT_EQ(file.set_IHDR(4, 0, 1, 5, 7), 0);
    EXPECT_EQ(file.color_type(), 0);
    EXPECT_EQ(file.bit_depth(), 8);
    EXPECT_EQ(file.interlace_type(), 1);
    EXPECT_EQ(file.compression_type(), 0);
    EXPECT_EQ(file.filter_type(), 0);
    EXPECT_FALSE(file.valid_gAMA()) << "set_IHDR removes the chunks";
    file.set_bit_depth(16);
    EXPECT_EQ(file.bit_depth(), 16);
    // A depth that does not fit is ignored, so the 16 set before stays.
    file.set_bit_depth(2);
    EXPECT_EQ(file.bit_depth(), 16);

    dPNGImageFile pseudo_file;
    dPseudoImage pseudo = pseudo_with_colors(3);
    pseudo_file.set_image(&pseudo, false);
    pseudo_file.set_bit_depth(1);
    EXPECT_EQ(pseudo_file.bit_depth(), 2) << "3 colours need 2 bits";
    // RGBA exists only with 8 or 16 bits, so changing the type has to lift the depth from 2 to 8
    // as well.
    pseudo_file.set_color_type(6);
    EXPECT_EQ(pseudo_file.bit_depth(), 8);

    dPNGImageFile empty;
    empty.set_file_gamma(1.0);
    // The call fails for want of an image, yet the gamma set before it is gone: the chunks are
    // removed on the failing path too.
    EXPECT_EQ(empty.set_IHDR(8, 2, 0, 0, 0), -1110);
    EXPECT_FALSE(empty.valid_gAMA());
    EXPECT_EQ(empty.error(), -1110);
}

TEST(PNGImageFileSettings, ResolutionLivesInPHYs) {
    dPNGImageFile file;
    EXPECT_EQ(file.x_fresolution(), 0.0f);
    // pHYs holds whole pixels per metre, so 72 per inch becomes 72 / 0.0254 = 2834.6, cut to 2834.
    // Back in inches that is 71.98, which the integer getter cuts to 71. As no resolution was set
    // yet, y takes the same value; once both exist, a setter changes only its own direction.
    file.set_x_resolution(72);
    EXPECT_EQ(file.res_x(), 2834u);
    EXPECT_EQ(file.res_y(), 2834u);
    EXPECT_EQ(file.res_unit_type(), 1);
    EXPECT_EQ(file.x_resolution(), 71);
    EXPECT_NEAR(file.x_fresolution(), 71.98f, 0.01f);
    file.set_y_resolution(300);
    EXPECT_EQ(file.res_x(), 2834u);
    EXPECT_EQ(file.res_y(), 11811u);
    // A zero in either direction removes the whole record, not just that direction.
    file.set_x_fresolution(0.0f);
    EXPECT_FALSE(file.valid_pHYs());
    file.set_resolution(1, 2835, 2835);
    EXPECT_TRUE(file.valid_pHYs());
    file.set_resolution(1, 0, 2835);
    EXPECT_FALSE(file.valid_pHYs());
}

TEST(PNGImageFileSettings, ChunkSettersRemoveWhatTheyDoNotAccept) {
    dPNGImageFile file;
    // The last value, blue y, is 0.0 and the file's setter drops the record for it, whereas
    // dPNGcHRMChunk itself takes a 0.0 for white x.
    file.set_cHRM(0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.0);
    EXPECT_FALSE(file.valid_cHRM());
    EXPECT_EQ(file.white_x(), -1.0);
    // Zero is kept as a gamma, so a caller has to ask valid_gAMA() and not compare the value with
    // 0.
    file.set_file_gamma(0.0);
    EXPECT_TRUE(file.valid_gAMA());
    EXPECT_EQ(file.file_gamma(), 0.0);
    file.set_file_srgb_intent(7);
    EXPECT_FALSE(file.valid_sRGB());
    EXPECT_EQ(file.file_srgb_intent(), 4);

    dPNGColor8 bits;
    // A return of 0 does not mean that the bits were stored; only valid_sBIT() tells.
    EXPECT_EQ(file.set_sig_bit(&bits), 0);
    EXPECT_FALSE(file.valid_sBIT()) << "no colour type before an image";

    dPNGImageFile rgba;
    dDirectImage direct = direct_image();
    rgba.set_image(&direct, false);
    const unsigned char table[1] = {0};
    dPNGColor16 key;
    // An RGBA file already has an alpha for each pixel, and PNG allows no tRNS chunk beside it.
    EXPECT_EQ(rgba.set_trans(table, 1, &key), -1);

    dPNGImageFile palette;
    dPseudoImage pseudo = pseudo_with_colors(4);
    palette.set_image(&pseudo, false);
    EXPECT_EQ(palette.set_trans(table, 1, nullptr), 0);
    EXPECT_TRUE(palette.valid_tRNS());
    // No table and no colour is a request to remove the chunk, and counts as success.
    EXPECT_EQ(palette.set_trans(table, 0, nullptr), 0);
    EXPECT_FALSE(palette.valid_tRNS());
}

TEST(PNGImageFileSettings, ZlibAndFilterSettings) {
    dPNGImageFile file;
    // Level 9, window 15 and memory level 9 all lie in zlib's range, so it is the strategy 3 that
    // is refused. The settings are taken together or not at all: the level reads -77 as well.
    file.set_zlib(9, 8, 15, 9, 3);
    EXPECT_EQ(file.zlib_level(), -77);
    EXPECT_EQ(file.zlib_strategy(), -77);
    file.set_zlib(-1, 8, 8, 1, 0);
    EXPECT_EQ(file.zlib_level(), -1);
    EXPECT_EQ(file.zlib_window_bits(), 8);
    EXPECT_EQ(file.zlib_mem_level(), 1);
    file.set_filter_value(7);
    EXPECT_EQ(file.filter_value(), 0);
    // 0x18 joins two of libpng's filter flags, 0x08 for none and 0x10 for sub. The 7 before it
    // holds no such flag and leaves 0.
    file.set_filter_value(0x18);
    EXPECT_EQ(file.filter_value(), 0x18);
    // Any negative gamma would be a distinct value to carry around; this one is stored as -1.0,
    // not as the -3 passed in.
    file.set_screen_gamma(-3);
    EXPECT_EQ(file.screen_gamma(), -1.0);
}

TEST(PNGImageFileSettings, PrivateListOfTheFile) {
    dPNGImageFile file;
    dPNGpChunk entry;
    std::memcpy(entry.name, "glDA", 4);
    unsigned char data[2] = {1, 2};
    entry.data = data;
    entry.length = 2;
    EXPECT_EQ(file.add_pchunk(&entry), 0);
    // Adding null succeeds and adds nothing, so the count stays 1.
    EXPECT_EQ(file.add_pchunk(nullptr), 0);
    EXPECT_EQ(file.num_pchunk(), 1);

    dPNGImageFile copy(file);
    file.delete_pchunks();
    EXPECT_EQ(file.pchunk(0), nullptr);
    ASSERT_EQ(copy.num_pchunk(), 1);
    EXPECT_EQ(copy.pchunk(0)->data[1], 2);

    dPNGPrivateChunk list;
    list.add_pchunk("abcd", "x", 1);
    list.add_pchunk("efgh", "y", 1);
    // The new list replaces the entry the copy already had, which gives 2 entries and not 3.
    copy.set_pchunks(&list);
    EXPECT_EQ(copy.num_pchunk(), 2);
    copy.set_pchunks(nullptr);
    EXPECT_FALSE(copy.valid_pchunks());
}

TEST(PNGImageFileSettings, ImageInfoFillsTheKindItIsGiven) {
    dPNGImageFile file;
    dImageInfo plain;
    // Without an image there is no size or depth to describe, so the call fails.
    EXPECT_EQ(file.get_imageinfo(plain), -1);

    dDirectImage direct = direct_image();
    file.set_image(&direct, false);
    file.set_IHDR(16, 2, 0, 0, 0);
    file.set_offset(0, 3, 4);
    file.set_x_resolution(300);
    file.add_pchunk(nullptr);
    dPNGpChunk entry;
    std::memcpy(entry.name, "glDA", 4);
    file.add_pchunk(&entry);

    EXPECT_EQ(file.get_imageinfo(plain), 0);
    EXPECT_EQ(plain.file_type, 7);
    EXPECT_EQ(plain.width, 4);
    EXPECT_EQ(plain.screen_height, 2);
    EXPECT_EQ(plain.x_offset, 3);
    // 16 bits in each of three channels.
    EXPECT_EQ(plain.bit_count, 48);
    EXPECT_EQ(plain.compression, 9);
    EXPECT_NEAR(plain.y_resolution, 300.0f, 0.1f);

    dPNGImageInfo info;
    // The caller's info starts with a gamma the file does not have. It must not survive the call,
    // or a reused info would mix the chunks of two files.
    info.gAMA.set_value(2.0);
    EXPECT_EQ(file.get_imageinfo(info), 0);
    EXPECT_EQ(info.color_type, 2);
    EXPECT_EQ(info.bit_depth, 16);
    EXPECT_TRUE(info.oFFs.valid());
    EXPECT_FALSE(info.gAMA.valid()) << "chunks the file lacks are reset";
    EXPECT_EQ(info.pchunks.num_pchunk(), 1);
}

TEST(PNGImageFileSettings, SignatureTest) {
    unsigned char bytes[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    // The count is the number of bytes compared, at most 8. None at all match, and the first 4
    // match even after byte 5 is spoilt. A count of 100 must stop at 8, since the array holds no
    // more, and a negative one fails.
    EXPECT_EQ(dPNGImageFile::check_sig(bytes, 8), 1);
    EXPECT_EQ(dPNGImageFile::check_sig(nullptr, 0), 1);
    bytes[5] = 0;
    EXPECT_EQ(dPNGImageFile::check_sig(bytes, 4), 1);
    EXPECT_EQ(dPNGImageFile::check_sig(bytes, 8), 0);
    EXPECT_EQ(dPNGImageFile::check_sig(bytes, 100), 0);
    EXPECT_EQ(dPNGImageFile::check_sig(bytes, -1), 0);
}

// The header alone describes a PNG: the size and kind a picture's memory is reckoned from
// are known before any image data is decoded, even where that data does not decode; only
// its length is measured, and a header whose rows it cannot hold is damaged.
TEST(PNGImageFile, HeaderinfoReadsNoFurtherThanTheImageData) {
    using namespace png_fixture;
    // The rows take 3000 * 2000 * 6 bytes = 36 MB. Deflate gives at most about 1032 bytes for one,
    // so 40000 bytes could hold them (41 MB) while the 30000 used further down could not (31 MB).
    // The IDAT bytes are all zero and no zlib stream, which the header read never notices.
    const Bytes png = file({ihdr(3000, 2000, 16, 2, 1), chunk("tRNS", {0, 1, 0, 2, 0, 3}),
                            chunk("IDAT", Bytes(40000))});
    dPNGImageInfo info;
    ASSERT_EQ(dImageFile::read_headerinfo(info, png.data(), int(png.size())), 0);
    EXPECT_EQ(info.file_type, dFilePNG);
    EXPECT_EQ(info.width, 3000);
    EXPECT_EQ(info.height, 2000);
    EXPECT_EQ(info.bit_count, 48);
    EXPECT_EQ(info.color_type, 2);
    EXPECT_EQ(info.interlace_type, 1);
    ASSERT_NE(info.tRNS.trans_values(), nullptr);
    EXPECT_EQ(info.tRNS.blue(), 3);
    dPNGImageInfo decoded;
    // The same bytes fail as soon as the image data has to be decoded.
    EXPECT_NE(dImageFile::read_imageinfo(decoded, png.data(), int(png.size())), 0);

    // PNG limits a width to 2^31 - 1, and this is one more.
    const Bytes beyond = file({ihdr(0x80000000u, 1, 8, 0)});
    EXPECT_EQ(dImageFile::read_headerinfo(info, beyond.data(), int(beyond.size())), dErrMalformed);
    // Rows of 36 MB from 30 kB of data are more than deflate can give.
    const Bytes short_data = file({ihdr(3000, 2000, 16, 2, 1), chunk("IDAT", Bytes(30000))});
    EXPECT_EQ(dImageFile::read_headerinfo(info, short_data.data(), int(short_data.size())),
              dErrMalformed);
}
