#include <gtest/gtest.h>

#include <vector>

#include "formats/bmp/bmp_pixel_cursor.h"

namespace {

// An 8-bit 3 x 2 BMP raster with a palette of `colors` entries, entry i = (10 i, 20 i, 30 i).
dBMPImage bmp8(int colors, bool topdown) {
    BMP_Info info{};
    auto& h = info.header;
    h.biSize = 40, h.biWidth = 3, h.biHeight = topdown ? -2 : 2, h.biPlanes = 1;
    h.biBitCount = 8, h.biClrUsed = uint32_t(colors);
    for (int i = 0; i < colors; ++i)
        info.palette[i] = RGBQUAD{uint8_t(30 * i), uint8_t(20 * i), uint8_t(10 * i), 0};
    dBMPImage image;
    image.set_dimension(&info, nullptr);
    // Stored rows: the first holds 0 1 2, the second 3 4 5.
    for (int i = 0; i < 6; ++i)
        image.row<uint8_t>(i / 3)[i % 3] = uint8_t(i);
    return image;
}

} // namespace

TEST(PixelCursor, BMPRowZeroIsThePictureTop) {
    for (bool topdown : {false, true}) {
        SCOPED_TRACE(topdown);
        dBMPImage image = bmp8(8, topdown);
        dBMP8PixelCursor cursor(image);
        uint8_t alpha = 0, index = 0;
        cursor.move_to(0, 1);
        cursor.get_index(alpha, index);
        EXPECT_EQ(alpha, 255);
        EXPECT_EQ(index, topdown ? 1 : 4);
        cursor.next_row();
        cursor.get_index(alpha, index);
        EXPECT_EQ(index, topdown ? 4 : 1);
        cursor.prev_column();
        cursor.get_index(alpha, index);
        EXPECT_EQ(index, topdown ? 3 : 0);
        cursor.set_index(0, 7);
        EXPECT_EQ(image.row<uint8_t>(topdown ? 1 : 0)[0], 7);
        EXPECT_EQ(cursor.row(), 1);
        EXPECT_EQ(cursor.column(), 0);
    }
}

TEST(PixelCursor, BMP8ColoursComeFromItsPalette) {
    dBMPImage image = bmp8(3, true);
    dBMP8PixelCursor cursor(image);
    uint8_t a = 0, r = 1, g = 2, b = 3;
    cursor.move_to(0, 2);
    cursor.get_argb(a, r, g, b);
    EXPECT_EQ((std::vector<int>{a, r, g, b}), (std::vector<int>{255, 20, 40, 60}));
    // Index 200 lies past the 3 entries: the colour outputs stay as they were.
    cursor.set_index(255, 200);
    r = 1, g = 2, b = 3;
    cursor.get_argb(a, r, g, b);
    EXPECT_EQ((std::vector<int>{a, r, g, b}), (std::vector<int>{255, 1, 2, 3}));

    // Nearest by the sum of channel differences: exact matches, ties to the lower index.
    dBMPImage wide = bmp8(12, true);
    dBMP8PixelCursor w(wide);
    struct Case {
        uint8_t r, g, b, index;
    };
    const Case cases[] = {
        {50, 100, 150, 5}, {51, 100, 150, 5}, {65, 130, 195, 6}, {255, 255, 255, 8}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        w.set_argb(0, c.r, c.g, c.b);
        uint8_t alpha, index;
        w.get_index(alpha, index);
        EXPECT_EQ(index, c.index) << int(c.r);
    }
    // Equally far from entry 4 (40, 80, 120) and entry 9, set to (50, 90, 130).
    BMP_Info info = wide.info();
    info.palette[9] = RGBQUAD{130, 90, 50, 0};
    wide.set_info(&info);
    dBMP8PixelCursor tie(wide);
    tie.set_argb(0, 45, 85, 125);
    uint8_t alpha, index;
    tie.get_index(alpha, index);
    EXPECT_EQ(index, 4);
}

TEST(PixelCursor, PseudoCursorUsesIndexAlphaAndColormap) {
    dPseudoImage image;
    image.set_dimension(2, 2, nullptr);
    dColormap map(3);
    map.set_color(0, 0, 0, 0, 255);
    map.set_color(1, 255, 0, 0, 255);
    map.set_color(2, 0, 0, 255, 255);
    image.set_colormap(map);
    dPseudoPixelCursor cursor(image);
    cursor.move_to(1, 1);
    cursor.set_argb(128, 250, 10, 0);
    EXPECT_EQ(image.pixels(1)[1], 0x8001);
    uint8_t a = 0, r = 0, g = 0, b = 0;
    cursor.get_argb(a, r, g, b);
    EXPECT_EQ((std::vector<int>{a, r, g, b}), (std::vector<int>{128, 255, 0, 0}));
    cursor.set_index(7, 9);
    r = 1, g = 2, b = 3;
    cursor.get_argb(a, r, g, b);
    EXPECT_EQ((std::vector<int>{a, r, g, b}), (std::vector<int>{7, 1, 2, 3}));

    // A colormap that answers no colour (its entries unassigned) gives index 0.
    image.set_colormap(dColormap(4));
    dPseudoPixelCursor none(image);
    none.move_to(0, 0);
    none.set_argb(255, 1, 2, 3);
    EXPECT_EQ(image.pixels(0)[0], 0xFF00);
}

TEST(PixelCursor, OneTemplatedLoopServesEveryRasterKind) {
    dBMPImage source = bmp8(8, false);
    dDirectImage direct;
    direct.set_dimension(3, 2, nullptr);
    dBMP8PixelCursor from(source);
    dDirectPixelCursor to(direct);
    auto copy_argb = [](auto& src, auto& dst) {
        uint8_t a = 0, r = 0, g = 0, b = 0;
        src.get_argb(a, r, g, b);
        dst.set_argb(a, r, g, b);
    };
    dWalkPixels(from, to, 3, 2, copy_argb);
    // The picture's top row is the raster's second stored row: 3 4 5.
    EXPECT_EQ(direct.pixels(0)[0], 0xFF1E3C5Au);
    EXPECT_EQ(direct.pixels(1)[2], 0xFF14283Cu);

    // Back through the virtual interface into a fresh 8-bit raster.
    dBMPImage back = bmp8(8, true);
    dDirectPixelCursor again(direct);
    dBMP8PixelCursor into(back);
    dPixelCursor& src = again;
    dPixelCursor& dst = into;
    dWalkPixels(src, dst, 3, 2, copy_argb);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.row<uint8_t>(i / 3)[i % 3], uint8_t(i < 3 ? i + 3 : i - 3));
}
