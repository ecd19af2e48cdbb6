#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "formats/bmp/packed_bitmap.h"
#include "support/bmp_bytes.h"
#include "support/image_fixtures.h"

namespace {

dImagePtr hold(dImage* image) {
    return dImagePtr(image);
}

BITMAPINFO* as_info(std::vector<unsigned char>& bytes) {
    return reinterpret_cast<BITMAPINFO*>(bytes.data());
}

// A global block holding bytes, as the clipboard hands one over.
struct Global {
    HGLOBAL handle;
    explicit Global(const std::vector<unsigned char>& bytes)
        : handle(dWin::GlobalAlloc(GMEM_MOVEABLE, bytes.size())) {
        std::memcpy(dWin::GlobalLock(handle), bytes.data(), bytes.size());
        dWin::GlobalUnlock(handle);
    }
    ~Global() { dWin::GlobalFree(handle); }
};

// 2 x 2 pixels, rows stored bottom-up: the bottom row blue, white; the top row red, green.
BmpSpec rgb24() {
    BmpSpec s;
    s.pixels = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    return s;
}

const std::vector<uint32_t> kRgbPicture = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

} // namespace

TEST(PackedBitmap, RowsStartAfterTheColourBlock) {
    // 24 bits and no colours used: rows right after the 40-byte header.
    auto plain = bmp_file(rgb24(), false);
    DirectPtr direct(dCreateDirectImage(as_info(plain)));
    ASSERT_TRUE(direct);
    EXPECT_EQ(pixels_of(*direct), kRgbPicture);
    EXPECT_EQ(dCreatePseudoImage(as_info(plain)), nullptr); // 24 bits has no palette

    // Bit fields: after 12 bytes of masks (5-6-5 here).
    BmpSpec fields;
    fields.width = 1, fields.height = 1, fields.bits = 16, fields.compression = BI_BITFIELDS;
    fields.palette = {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    fields.pixels = {0xE0, 0x07, 0, 0}; // pure green
    auto bf = bmp_file(fields, false);
    DirectPtr green(dCreateDirectImage(as_info(bf)));
    ASSERT_TRUE(green);
    EXPECT_EQ(green->pixels(0)[0], 0xFF00FC00u);

    // 8 bits and no colours used: after 1,024 bytes of table; a palette image.
    BmpSpec indexed;
    indexed.width = 3, indexed.height = -1, indexed.bits = 8;
    indexed.palette = ramp_palette(256);
    indexed.pixels = {0, 5, 255, 0};
    auto pal = bmp_file(indexed, false);
    auto image = hold(dCreateImage(as_info(pal)));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->color_class(), dPseudoImageClass);
    const auto* pseudo = static_cast<const dPseudoImage*>(image.get());
    EXPECT_EQ(pixels_of(*pseudo), (std::vector<uint16_t>{0xFF00, 0xFF05, 0xFFFF}));
    EXPECT_EQ((*pseudo->colormap())[5].r, 5);
    EXPECT_EQ((*pseudo->colormap())[5].b, 15);
    EXPECT_EQ(hold(dCreateImage(as_info(plain)))->color_class(), dDirectImageClass);
}

TEST(PackedBitmap, TopDownAndBottomUpGiveTheSameImage) {
    BmpSpec down = rgb24();
    down.height = -2;
    std::swap_ranges(down.pixels.begin(), down.pixels.begin() + 8, down.pixels.begin() + 8);
    auto bytes = bmp_file(down, false);
    DirectPtr direct(dCreateDirectImage(as_info(bytes)));
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->height(), 2);
    EXPECT_EQ(pixels_of(*direct), kRgbPicture);
}

TEST(PackedBitmap, HeaderAndRowsApart) {
    auto whole = bmp_file(rgb24(), false);
    std::vector<unsigned char> rows(whole.begin() + 40, whole.end());
    DirectPtr direct(dCreateDirectImage(as_info(whole), rows.data()));
    ASSERT_TRUE(direct);
    EXPECT_EQ(pixels_of(*direct), kRgbPicture);

    BmpSpec indexed;
    indexed.width = 2, indexed.height = 1, indexed.bits = 8, indexed.clr_used = 4;
    indexed.palette = ramp_palette(4);
    indexed.pixels = {3, 1, 0, 0};
    auto pal = bmp_file(indexed, false);
    // The direct form skips a colour-table-sized block of its data; the pseudo form does not.
    std::vector<unsigned char> table_and_rows(pal.begin() + 40, pal.end());
    std::vector<unsigned char> bits(pal.begin() + 56, pal.end());
    DirectPtr colours(dCreateDirectImage(as_info(pal), table_and_rows.data()));
    ASSERT_TRUE(colours);
    EXPECT_EQ(colours->pixels(0)[0], 0xFF030609u);
    PseudoPtr indices(dCreatePseudoImage(as_info(pal), bits.data()));
    ASSERT_TRUE(indices);
    EXPECT_EQ(pixels_of(*indices), (std::vector<uint16_t>{0xFF03, 0xFF01}));
}

TEST(PackedBitmap, GlobalBlocksAreReadWithinTheirSize) {
    auto bytes = bmp_file(rgb24(), false);
    Global block(bytes);
    auto image = hold(dCreateImage(block.handle));
    ASSERT_TRUE(image);
    EXPECT_EQ(pixels_of(*static_cast<const dDirectImage*>(image.get())), kRgbPicture);
    EXPECT_EQ(block.handle->lock_count, 0);
    DirectPtr direct(dCreateDirectImage(block.handle));
    EXPECT_TRUE(direct);
    EXPECT_EQ(dCreatePseudoImage(block.handle), nullptr);
    EXPECT_EQ(block.handle->lock_count, 0);

    // A block shorter than its header claims, and a header that promises a huge picture in a
    // few bytes, are refused without reading past the block or allocating the picture.
    std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 1);
    Global short_block(cut);
    EXPECT_EQ(dCreateImage(short_block.handle), nullptr);
    BmpSpec huge = rgb24();
    huge.width = 1 << 20, huge.height = 1 << 12;
    Global liar(bmp_file(huge, false));
    EXPECT_EQ(dCreateDirectImage(liar.handle), nullptr);
    EXPECT_EQ(liar.handle->lock_count, 0);
    std::vector<unsigned char> header_only(bytes.begin(), bytes.begin() + 20);
    Global stub(header_only);
    EXPECT_EQ(dCreateImage(stub.handle), nullptr);

    EXPECT_EQ(dCreateImage(static_cast<HGLOBAL>(nullptr)), nullptr);
    EXPECT_EQ(dCreateImage(static_cast<BITMAPINFO*>(nullptr)), nullptr);
}
