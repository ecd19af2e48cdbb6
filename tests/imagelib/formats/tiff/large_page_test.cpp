// A page of more than 2^26 pixels, LZW-coded by another tool, reads: what a picture may have
// and what the memory left holds are the limits of every format; the TIFF reader adds only
// its check of what the file's bytes can expand to.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/model/image.h"
#include "formats/tiff/tiff_image_file.h"
#include "support/temp_dir.h"

namespace {

constexpr int kSide = 8193; // 67,125,249 pixels: past 2^26

/// An uncompressed little-endian 1-bit page of kSide x kSide in one strip, every byte of
/// its rows 0x0F (four black pixels, then four white).
void write_bilevel(const std::string& path) {
    const uint32_t row = (kSide + 7) / 8, data = 8 + 2 + 9 * 12 + 4;
    std::vector<unsigned char> b = {'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0};
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t entries[][3] = {{256, 4, kSide}, {257, 4, kSide}, {258, 3, 1},
                                   {259, 3, 1},     {262, 3, 1},     {273, 4, data},
                                   {277, 3, 1},     {278, 4, kSide}, {279, 4, row * kSide}};
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(1, 4);
        put(e[2], 4);
    }
    put(0, 4);
    b.resize(b.size() + size_t(row) * kSide, 0x0F);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

} // namespace

TEST(TiffLargePage, AnLzwPageOfAnotherToolPastTwoToTheTwentySixPixelsReads) {
    if (std::system("command -v tiffcp > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "libtiff's tiffcp is not installed (scripts/install-deps.sh installs it)";
    TempDir dir;
    const std::string plain = dir.file("plain.tif"), lzw = dir.file("lzw.tif");
    write_bilevel(plain);
    ASSERT_EQ(std::system(("tiffcp -c lzw '" + plain + "' '" + lzw + "'").c_str()), 0);
    dTIFImageFile file;
    ASSERT_EQ(file.read(lzw.c_str(), 0), kSide * kSide) << file.error();
    EXPECT_EQ(file.compression(), 5); // LZW
    ASSERT_NE(file.image(), nullptr);
    const dImage& image = *file.image();
    ASSERT_EQ(image.width(), kSide);
    ASSERT_EQ(image.height(), kSide);
    const auto* last = static_cast<const dPseudoImage&>(image).pixels(kSide - 1);
    EXPECT_EQ(last[kSide - 8] & 0xFF, 0); // MinIsBlack: a 0 bit is black, entry 0
    EXPECT_EQ(last[kSide - 4] & 0xFF, 1);
}
