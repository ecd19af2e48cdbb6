/*
 * Exercises three drawing helpers on small surfaces and reads single pixels back. FillImageRect is
 * checked for clipping, CopyBitmapBits for accepting only bitmaps of the same layout, and
 * DrawColormapSwatch for where each palette entry lands. Images are zeroed before drawing, so a
 * pixel that still reads 0 shows that nothing was painted there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "animator/utils/image_drawing.h"
#include "core/model/colormap.h"
#include "core/model/image.h"
#include "platform/drawing/device_context.h"
#include "platform/drawing/dib_section.h"

TEST(ImageDrawing, FillsTheClippedPartOfAnImage) {
    dDirectImage image;
    ASSERT_EQ(image.set_dimension(4, 3, nullptr), 0);
    std::memset(image.buffer(), 0, size_t(image.size()));
    // The last two numbers are a width and a height. From y = -1 a height of 2 covers rows -1 and
    // 0, so row 1 stays 0; columns run from 2 to the image's edge at 3.
    FillImageRect(&image, 2, -1, 10, 2, ARGB(255, 1, 2, 3));
    EXPECT_EQ(image.pixels(0)[2], 0xFF010203u);
    EXPECT_EQ(image.pixels(0)[3], 0xFF010203u);
    EXPECT_EQ(image.pixels(0)[1], 0u);
    EXPECT_EQ(image.pixels(1)[3], 0u);
    FillImageRect(&image, 5, 0, 3, 3, ARGB(255, 9, 9, 9));  // wholly outside
    FillImageRect(&image, 0, 0, -2, 3, ARGB(255, 9, 9, 9)); // empty
    FillImageRect(nullptr, 0, 0, 1, 1, ARGB());
    EXPECT_EQ(image.pixels(2)[0], 0u);
}

TEST(ImageDrawing, CopiesBitsOnlyBetweenLikeBitmaps) {
    auto a = platform::DibSection::Create(3, 2, 8, 4, nullptr);
    auto b = platform::DibSection::Create(3, 2, 8, 4, nullptr);
    // The negative height gives the rows the opposite order, so this bitmap does not match the
    // other two despite its equal size.
    auto other = platform::DibSection::Create(3, -2, 8, 4, nullptr);
    ASSERT_TRUE(a && b && other);
    a->set_index(2, 1, 3);
    EXPECT_TRUE(CopyBitmapBits(*a, *b));
    EXPECT_EQ(b->index_at(2, 1), 3);
    EXPECT_FALSE(CopyBitmapBits(*a, *other));
    EXPECT_EQ(other->index_at(2, 1), 0);
}

TEST(ImageDrawing, DrawsASwatchOfThePalette) {
    dColormap map(5);
    // Red is ten times the index, so a red value read back names the entry that was drawn.
    for (int i = 0; i < 5; ++i)
        map[i] = {uint8_t(10 * i), 0, 0, 255, int16_t(i)};
    dDirectImage target;
    ASSERT_EQ(target.set_dimension(40, 40, nullptr), 0);
    std::memset(target.buffer(), 0, size_t(target.size()));
    // The device context draws straight onto the image, so its pixels can be read back through
    // GetPixel.
    platform::DeviceContext dc(platform::SurfaceOf(&target));
    // n = 3 cells a side of (34 - 4) / 3 = 10 × 10, centred in the 34 × 34 field at (3, 3).
    DrawColormapSwatch(&dc, RECT{3, 3, 37, 37}, map, 9);
    auto red = [&](int x, int y) { return int(dc.GetPixel(x, y) >> 16 & 0xFF); };
    // Three cells of 10 leave 34 - 30 = 4 pixels, 2 on each side, so the grid starts at 3 + 2 = 5
    // and the columns at 5, 15 and 25.
    EXPECT_EQ(red(3, 3), 0);          // background: index 9 is taken as 0
    EXPECT_EQ(red(5, 5), 0);          // entry 0 starts at (5, 5)
    EXPECT_EQ(red(15, 5), 10);        // entry 1
    EXPECT_EQ(red(34, 14), 20);       // entry 2, last column
    EXPECT_EQ(red(5, 15), 30);        // entry 3, second row
    EXPECT_EQ(red(15, 24), 40);       // entry 4
    EXPECT_EQ(red(25, 15), 0);        // no entry 5: background
    EXPECT_EQ(dc.GetPixel(2, 2), 0u); // outside the rectangle nothing is drawn
    DrawColormapSwatch(&dc, RECT{0, 0, 40, 40}, dColormap(), 0); // empty: nothing
    EXPECT_EQ(dc.GetPixel(2, 2), 0u);
}
