/*
 * Checks how DIB sections lay out their pixels, how device contexts copy and stretch blocks
 * between them and 32-bit surfaces, and how a palette is matched and realized. A section takes
 * part in a copy once it is selected into a DeviceContext, while a Canvas is wrapped by one
 * directly. Expected pixels are worked out by hand or by a formula in the test, so clipping, alpha
 * and rounding are each pinned to exact values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/drawing/device_context.h"
#include "platform/drawing/screen_depth.h"

using namespace platform;

namespace {

RGBQUAD quad(uint8_t r, uint8_t g, uint8_t b) {
    // RGBQUAD stores blue first, and its fourth byte is left at 0, so an opaque alpha in a result
    // must come from the copy.
    return {b, g, r, 0};
}

/// A 32-bit surface of w × h pixels, each set to `fill`.
struct Canvas {
    Canvas(int w, int h, uint32_t fill) : pixels(size_t(w) * h, fill) {
        // The stride is in bytes, four to a pixel. The surface points into the vector, so pixels
        // must not be resized, and a copied Canvas would still draw into the original.
        surface = {pixels.data(), w, h, w * 4};
    }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * surface.width + x]; }
    std::vector<uint32_t> pixels;
    Surface surface;
};

} // namespace

TEST(DibSection, RefusesWhatItCannotHold) {
    RGBQUAD table[257] = {}; // room for the largest colour count of the cases
    // A negative height is valid and means rows stored top-down. Up to 8 bits the table needs from
    // 1 to 2^bits colours, so 1 bit takes 2 but not 3; the 24- and 32-bit cases pass with 0. The
    // last case would need 65536 * 65536 * 4 = 2^34 bytes.
    struct Case {
        int32_t w, h;
        int bits, colours;
        bool ok;
    } cases[] = {
        {4, 4, 8, 256, true}, {4, -4, 8, 1, true},          {4, 4, 32, 0, true},
        {4, 4, 24, 0, true},  {4, 4, 1, 2, true},           {4, 4, 4, 16, true},
        {0, 4, 8, 2, false},  {4, 0, 8, 2, false},          {4, 4, 3, 2, false},
        {4, 4, 8, 0, false},  {4, 4, 8, 257, false},        {4, 4, 1, 3, false},
        {4, 4, 32, 2, false}, {65536, 65536, 32, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DibSection::Create(c.w, c.h, c.bits, c.colours, table) != nullptr, c.ok)
            << c.w << "x" << c.h << " " << c.bits << " bits, " << c.colours << " colours";
}

TEST(DibSection, RowsCountFromTheTopInBothOrders) {
    auto bottom_up = DibSection::Create(5, 3, 4, 16, nullptr);
    auto top_down = DibSection::Create(5, -3, 4, 16, nullptr);
    ASSERT_TRUE(bottom_up && top_down);
    EXPECT_EQ(bottom_up->stride(), 4); // 5 nibbles padded to 4 bytes
    // Bottom-up storage puts the top row last: with three rows of 4 bytes it starts at byte 8.
    EXPECT_EQ(bottom_up->row(0), bottom_up->bits() + 2 * 4);
    EXPECT_EQ(top_down->row(0), top_down->bits());

    // Two pixels share a byte, the left one in the high nibble: pixel 4 is the high half of byte 2
    // and pixel 3 the low half of byte 1.
    bottom_up->set_index(4, 0, 0xB);
    bottom_up->set_index(3, 0, 0x7);
    EXPECT_EQ(bottom_up->row(0)[1], 0x07); // byte 1 holds pixels 2 and 3
    EXPECT_EQ(bottom_up->row(0)[2], 0xB0);
    EXPECT_EQ(bottom_up->index_at(4, 0), 0xB);
    EXPECT_EQ(bottom_up->index_at(3, 0), 0x7);

    auto mono = DibSection::Create(10, 1, 1, 2, nullptr);
    mono->set_index(0, 0, 1);
    // The leftmost pixel is the highest bit, so pixel 9 is the second bit of byte 1, 0x80 >> 1 =
    // 0x40.
    mono->set_index(9, 0, 1);
    EXPECT_EQ(mono->row(0)[0], 0x80);
    EXPECT_EQ(mono->row(0)[1], 0x40);
}

TEST(DeviceContext, BitBltCopiesClippedBlocksAndTablesTurnOpaque) {
    RGBQUAD table[2] = {quad(10, 20, 30), quad(200, 100, 50)};
    auto dib = DibSection::Create(2, 2, 8, 2, table);
    dib->row(0)[1] = 1;
    DeviceContext memory;
    EXPECT_EQ(memory.SelectObject(dib.get()), nullptr);

    Canvas canvas(3, 3, 0x11223344);
    DeviceContext screen(canvas.surface);
    // With y at -1 the source's top row, the one holding index 1, falls above the canvas. Only row
    // 1 lands, at y = 0 in columns 1 and 2.
    ASSERT_TRUE(screen.BitBlt(1, -1, 2, 2, &memory, 0, 0, SRCCOPY));
    EXPECT_EQ(canvas.at(1, 0), 0xFF0A141Eu); // source row 1, entry 0
    EXPECT_EQ(canvas.at(2, 0), 0xFF0A141Eu);
    EXPECT_EQ(canvas.at(0, 0), 0x11223344u);
    EXPECT_EQ(canvas.at(1, 1), 0x11223344u);

    // 32 bits to 32 bits keeps the alpha byte as it is.
    auto view = DibSection::Create(3, -3, 32, 0, nullptr);
    memory.SelectObject(view.get());
    // Element 4 of a canvas 3 wide is the pixel at (1, 1).
    canvas.pixels[4] = 0x80FF0000;
    ASSERT_TRUE(memory.BitBlt(0, 0, 3, 3, &screen, 0, 0, SRCCOPY));
    EXPECT_EQ(memory.GetPixel(1, 1), 0x80FF0000u);
    // A raster operation other than SRCCOPY is refused.
    EXPECT_FALSE(memory.BitBlt(0, 0, 3, 3, &screen, 0, 0, 0x00EE0086));
}

TEST(DeviceContext, StretchBltTakesThePixelUnderEachCentre) {
    Canvas source(4, 1, 0);
    for (int i = 0; i < 4; ++i)
        source.pixels[i] = 0xFF000000u + i;
    DeviceContext from(source.surface);

    Canvas halved(2, 1, 0);
    DeviceContext to_half(halved.surface);
    to_half.SetStretchBltMode(COLORONCOLOR);
    ASSERT_TRUE(to_half.StretchBlt(0, 0, 2, 1, &from, 0, 0, 4, 1, SRCCOPY));
    // The source column is (2 * i + 1) * 4 / (2 * 2), rounded down: 1 for i = 0 and 3 for i = 1.
    EXPECT_EQ(halved.at(0, 0), 0xFF000001u);
    EXPECT_EQ(halved.at(1, 0), 0xFF000003u);

    Canvas doubled(8, 2, 0);
    DeviceContext to_double(doubled.surface);
    ASSERT_TRUE(to_double.StretchBlt(0, 0, 8, 2, &from, 0, 0, 4, 1, SRCCOPY));
    // Row 1 is checked because the single source row has to fill both target rows. Columns 2 and 3
    // give 5 / 4 and 7 / 4, both source column 1.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(doubled.at(x, 1), 0xFF000000u + x / 2) << x;
    // A source block of no width is refused.
    EXPECT_FALSE(to_double.StretchBlt(0, 0, 8, 2, &from, 0, 0, 0, 1, SRCCOPY));
}

TEST(DeviceContext, StretchBltBetweenWordSurfacesClipsBothSides) {
    Canvas source(5, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            source.pixels[size_t(y) * 5 + x] = 0xFF000000u + y * 16 + x;
    DeviceContext from(source.surface);
    Canvas target(7, 6, 7);
    DeviceContext to(target.surface);
    // Starts left of the target and reads a source block that runs past its bottom.
    ASSERT_TRUE(to.StretchBlt(-2, 1, 9, 7, &from, 1, 0, 4, 5, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            // Position within the unclipped target block, which starts at (-2, 1). Clipping must
            // not shift the sampling, so the scale still uses the full 9 by 7 block.
            const int i = x + 2, j = y - 1;
            // The centre rule again, with 4 source columns over 9 and 5 rows over 7. For x = 0, i
            // is 2 and sx is 1 + 20 / 18 = 2. Row y = 0 lies above the block and keeps the fill of
            // 7.
            const int sx = 1 + (2 * i + 1) * 4 / 18, sy = (2 * j + 1) * 5 / 14;
            const bool written = j >= 0 && j < 7 && sy < 4;
            EXPECT_EQ(target.at(x, y), written ? source.at(sx, sy) : 7u) << x << "," << y;
        }
}

TEST(DeviceContext, IndexedTargetsKeepOrMatchIndices) {
    RGBQUAD table[3] = {quad(0, 0, 0), quad(255, 255, 255), quad(255, 0, 0)};
    auto four = DibSection::Create(3, 1, 4, 3, table);
    four->set_index(0, 0, 2), four->set_index(1, 0, 1);
    auto same = DibSection::Create(3, 1, 8, 3, table);
    RGBQUAD other_table[2] = {quad(250, 10, 10), quad(0, 0, 0)};
    auto other = DibSection::Create(3, 1, 8, 2, other_table);
    DeviceContext src, dst_same, dst_other;
    src.SelectObject(four.get());
    dst_same.SelectObject(same.get());
    dst_other.SelectObject(other.get());

    // Both sections have the same colour table, so indices pass from 4 to 8 bits unchanged.
    ASSERT_TRUE(dst_same.StretchBlt(0, 0, 3, 1, &src, 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(same->row(0)[0], 2);
    EXPECT_EQ(same->row(0)[1], 1);
    // The tables differ here, so each index is translated through its colour to the nearest entry
    // of the target's table.
    ASSERT_TRUE(dst_other.BitBlt(0, 0, 3, 1, &src, 0, 0, SRCCOPY));
    EXPECT_EQ(other->row(0)[0], 0); // red matches the reddish entry
    EXPECT_EQ(other->row(0)[2], 1); // black
}

TEST(Palette, CreationNearestColourAndRealization) {
    PALETTEENTRY entries[3] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}};
    Palette palette;
    // A version other than kPaletteVersion is refused, and so is an empty palette.
    EXPECT_FALSE(palette.CreatePalette(0x200, entries, 3));
    EXPECT_FALSE(palette.CreatePalette(kPaletteVersion, entries, 0));
    ASSERT_TRUE(palette.CreatePalette(kPaletteVersion, entries, 3));
    EXPECT_EQ(palette.GetNearestPaletteIndex(0x00200AF0), 1); // COLORREF: red in the low byte
    EXPECT_EQ(palette.GetNearestPaletteIndex(0x00F00000), 2);

    DeviceContext dc;
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_EQ(dc.SelectPalette(&palette, false), nullptr);
    EXPECT_EQ(dc.RealizePalette(), 0); // a true-colour screen maps nothing
    {
        // The depth holds until the end of the block, where the old one returns. At 8 bits the
        // palette's three entries are mapped.
        ScopedScreenDepth eight(8);
        EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 8);
        EXPECT_EQ(dc.RealizePalette(), 3);
    }
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
    // Selecting hands back the palette that was selected before, here the one being taken out.
    EXPECT_EQ(dc.SelectPalette(nullptr, false), &palette);
}
