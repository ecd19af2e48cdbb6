/*
 * Exercises the DIB classes from the bottom up: creation and table size, pixel addressing, entry
 * transparency, filling from a palette image, and mirroring. Picture coordinates count from the
 * top whichever way the rows lie in memory, and the later tests rely on that when they read pixels
 * back. Transparency lives in the reserved byte of each table entry, with 0 clear and 255 opaque.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/toolkit_fixtures.h"
#include "toolkit/display/kro_dib.h"

TEST(KroDib, TableSizesByDepth) {
    struct Case {
        // A count of 0 means the full table for 4 and 8 bits, and a count that is too large is cut
        // to it (300 becomes 256). One bit gets two entries here even when 7 are asked for, and 24
        // and 32 bits get none. Unsupported depths and negative counts are refused.
        int bits, colours, table; // table -1: refused
    } cases[] = {{4, 0, 16}, {4, 15, 15}, {4, 16, 16}, {8, 300, 256}, {8, 255, 255}, {8, 0, 256},
                 {1, 7, 2},  {32, 5, 0},  {24, 0, 0},  {3, 4, -1},    {8, -1, -1},   {0, 2, -1}};
    for (const Case& c : cases) {
        kroDib dib;
        bool made = dib.create(3, 2, c.bits, c.colours, nullptr, false, nullptr);
        EXPECT_EQ(made, c.table >= 0) << c.bits << " bits, " << c.colours << " colours";
        if (made) {
            EXPECT_EQ(dib.colour_count(), c.table == 0 ? 0 : c.table);
            EXPECT_EQ(int(dib.header()->biClrUsed), c.table);
        } else {
            // A refused create leaves no header behind, so callers can tell an unusable DIB from a
            // made one.
            EXPECT_EQ(dib.header(), nullptr);
        }
    }
    kroDib empty;
    EXPECT_FALSE(empty.create(0, 2, 8, 2, nullptr, false, nullptr));
    EXPECT_EQ(empty.colour_count(), 0);
    EXPECT_EQ(empty.pixel_address(0, 0), nullptr);
}

TEST(KroDib, PixelAddressesCountFromTheTop) {
    // Rows are padded to four bytes, so five 8-bit pixels take 8 bytes and three rows need 24.
    uint8_t pixels[3 * 8] = {};
    pixels[0] = 7; // first row in memory
    kroDib bottom_up, top_down;
    ASSERT_TRUE(bottom_up.create(5, 3, 8, 2, nullptr, false, pixels));
    ASSERT_TRUE(top_down.create(5, 3, 8, 2, nullptr, true, pixels));
    EXPECT_EQ(bottom_up.stride(), 8);
    EXPECT_EQ(top_down.height(), -3);
    // In a bottom-up DIB the top picture row is the last in memory, two strides in, and the first
    // memory row is picture row 2.
    EXPECT_EQ(bottom_up.pixel_address(0, 0), bottom_up.bits() + 2 * 8);
    EXPECT_EQ(*bottom_up.pixel_address(0, 2), 7);
    EXPECT_EQ(top_down.pixel_address(0, 0), top_down.bits());
    EXPECT_EQ(*top_down.pixel_address(0, 0), 7);

    kroDib four;
    ASSERT_TRUE(four.create(5, 1, 4, 16, nullptr, true, nullptr));
    // Two 4-bit pixels share a byte, so x = 3 gives byte 3 / 2 = 1. The address alone does not
    // tell which half holds the pixel.
    EXPECT_EQ(four.pixel_address(3, 0), four.bits() + 1);
}

TEST(KroIndexDib, TransparencyQueries) {
    kroIndex8bDib dib;
    ASSERT_TRUE(dib.create(2, 2, 4, nullptr));
    EXPECT_EQ(dib.make_opaque(), 4);
    // The kind is 1 when all entries are opaque, 2 when some are fully clear and the rest opaque,
    // and 3 once an entry lies in between.
    EXPECT_EQ(dib.transparency_kind(), 1);
    EXPECT_EQ(dib.first_transparent(), -1);

    EXPECT_TRUE(dib.set_transparent(2));
    EXPECT_EQ(dib.transparency_kind(), 2);
    EXPECT_EQ(dib.first_transparent(), 2);
    EXPECT_TRUE(dib.set_entry_alpha(0, 0));
    EXPECT_EQ(dib.transparent_count(), 2);
    EXPECT_TRUE(dib.set_transparent(3)); // the others become opaque again
    EXPECT_EQ(dib.transparent_count(), 1);
    EXPECT_TRUE(dib.set_entry_alpha(1, 128));
    EXPECT_EQ(dib.transparency_kind(), 3);

    EXPECT_TRUE(dib.set_entry_color(1, 0x00102030));
    // The colour argument is 0x00RRGGBB, so its top colour byte becomes red.
    EXPECT_EQ(dib.colour_table()[1].rgbRed, 0x10);
    EXPECT_EQ(dib.colour_table()[1].rgbBlue, 0x30);
    EXPECT_EQ(dib.bitmap()->color_table()[1].rgbGreen, 0x20); // blits draw the new colour

    for (int n : {-1, 4}) {
        EXPECT_FALSE(dib.set_entry_alpha(n, 0));
        EXPECT_FALSE(dib.set_transparent(n));
        EXPECT_FALSE(dib.set_entry_color(n, 0));
    }
    // Entry 1 still has alpha 128 but is passed over: a transparent entry here means one with
    // alpha 0.
    EXPECT_EQ(dib.first_transparent(), 3);
}

TEST(KroIndexDib, FillFromAPaletteImage) {
    // Pixel (1, 0) is transparent, (0, 1) has index 4.
    auto image = make_pseudo(2, 2, 10);
    // The high byte of a pixel is its alpha and the low byte its colormap index, so this is index
    // 3 made clear.
    image->pixels(0)[1] = 0x0003;
    image->pixels(1)[0] = 0xFF04;

    // Mode 0 appends a clear blue entry after the ten colours and points clear pixels at it. Mode
    // 1, further down, adds nothing and keeps their own index.
    std::unique_ptr<kroIndex8bDib> added(CreateIndexDib(image.get(), 0, false));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->colour_count(), 11);
    RGBQUAD blue = added->colour_table()[10];
    EXPECT_EQ(blue.rgbBlue, 255);
    EXPECT_EQ(blue.rgbGreen | blue.rgbRed | blue.rgbReserved, 0);
    EXPECT_EQ(added->colour_table()[4].rgbGreen, 8);
    EXPECT_EQ(added->colour_table()[4].rgbReserved, 255);
    EXPECT_EQ(*added->pixel_address(1, 0), 10);
    EXPECT_EQ(*added->pixel_address(0, 1), 4);

    std::unique_ptr<kroIndex8bDib> kept(CreateIndexDib(image.get(), 1, false));
    EXPECT_EQ(kept->colour_count(), 10);
    EXPECT_EQ(*kept->pixel_address(1, 0), 3);

    // With the colormap's flags, the first unusable entry is the transparent one.
    dColormap map = *image->colormap();
    // Both entries become clear in the DIB, but clear pixels go to 6, the lower one, so no
    // eleventh entry is added.
    map[6].flag = 0, map[8].flag = 0;
    image->set_colormap(map);
    std::unique_ptr<kroIndex8bDib> flagged(CreateIndexDib(image.get(), 0, true));
    EXPECT_EQ(flagged->colour_count(), 10);
    EXPECT_EQ(*flagged->pixel_address(1, 0), 6);
    EXPECT_EQ(flagged->colour_table()[8].rgbReserved, 0);

    // A full colormap has no room for a transparent slot: index 255 is written.
    auto full = make_pseudo(2, 1, 256);
    full->pixels(0)[0] = 0x0005;
    std::unique_ptr<kroIndex8bDib> crowded(CreateIndexDib(full.get(), 0, false));
    EXPECT_EQ(crowded->colour_count(), 256);
    EXPECT_EQ(crowded->first_transparent(), -1);
    EXPECT_EQ(*crowded->pixel_address(0, 0), 255);

    std::unique_ptr<kroIndex8bDib> marked(CreateIndexDibTransparent(image.get(), 4));
    EXPECT_EQ(marked->first_transparent(), 4);
    EXPECT_EQ(CreateIndexDib(nullptr, 0, false), nullptr);
}

TEST(KroIndexDib, MirrorsRowsAtBothDepths) {
    kroIndex8bDib eight;
    ASSERT_TRUE(eight.create(3, 2, 4, nullptr));
    uint8_t* row = eight.pixel_address(0, 1);
    row[0] = 1, row[1] = 2, row[2] = 3;
    EXPECT_TRUE(eight.mirror_horizontal());
    EXPECT_EQ(row[0], 3);
    EXPECT_EQ(row[2], 1);

    std::unique_ptr<kroIndex1bDib> one(NewIndex1bDib(10, 1, 2, nullptr));
    // Ten pixels leave six padding bits in the second byte. Reversing whole bytes alone would
    // shift the picture by six, whereas x must go to 9 - x.
    ASSERT_TRUE(one);
    one->bitmap()->set_index(0, 0, 1);
    one->bitmap()->set_index(2, 0, 1);
    EXPECT_TRUE(one->mirror_horizontal());
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(one->bitmap()->index_at(x, 0), x == 9 || x == 7 ? 1 : 0) << x;
    EXPECT_EQ(NewIndex1bDib(0, 1, 2, nullptr), nullptr);
}
