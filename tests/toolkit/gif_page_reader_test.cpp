/*
 * Builds small GIF containers in memory and checks which picture, properties and error codes
 * vGifImageFile gives for them. The helpers make the image pages, join them into a container
 * behind a comment page, and encode the result to bytes. Two tests hand containers straight to
 * take_first_page; the last one goes through encoded bytes, which it cuts at a computed offset to
 * compare a read from memory with a read from a path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "formats/gif/gif_image_file.h"
#include "support/temp_dir.h"
#include "toolkit/gif_page_reader.h"

namespace {

/// An image page of w × h pixels, pixel i = i % 8, with or without transparency.
dGifImageData* frame(int w, int h, int transparent_index) {
    auto* page = new dGifImageData;
    page->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            page->row<uint8_t>(y)[x] = uint8_t((y * w + x) % 8);
    page->lzw_minimum_code_size = 3;
    page->image_descriptor.left = 2;
    page->image_descriptor.top = 1;
    if (transparent_index >= 0) {
        page->has_graphic_control = 1;
        page->graphic_control.transparent_color_flag = 1;
        page->graphic_control.transparent_color_index = uint8_t(transparent_index);
    }
    return page;
}

/// A container with a comment page, then the given frames, on a 10 × 8 screen with an
/// 8-entry global colormap.
void fill(dGifImage& gif, std::vector<dGifImageData*> frames, bool colormap = true) {
    gif.logical_screen.logical_screen_width = 10;
    gif.logical_screen.logical_screen_height = 8;
    if (colormap) gif.set_colormap(dColormap(8));
    // The comment goes in first, so page 0 is not an image and the reader has to look past it.
    auto* comment = new dGifCommentExtension;
    comment->text = "made for a test";
    gif.add_page(comment);
    for (dGifImageData* f : frames)
        gif.add_page(f);
}

std::vector<unsigned char> encode(const dGifImage& gif) {
    std::vector<unsigned char> bytes(1 << 16);
    int n = gif.write(bytes.data(), int(bytes.size()));
    // A failed write, with a zero or negative result, gives an empty vector; otherwise the unused
    // end of the buffer is cut off.
    bytes.resize(size_t(n > 0 ? n : 0));
    return bytes;
}

} // namespace

TEST(GifPageReader, TakesTheFirstImagePageWithItsTransparency) {
    dGifImage gif;
    fill(gif, {frame(4, 3, 5), frame(2, 2, -1)});
    vGifImageFile file;
    ASSERT_TRUE(file.take_first_page(gif));
    EXPECT_EQ(file.error(), 0);
    const auto* image = static_cast<const dPseudoImage*>(file.image());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            int index = (y * 4 + x) % 8;
            // Each pixel has its opacity in the high byte and its index in the low one: index 6
            // reads 0xFF06, while the transparent index 5, at x 1, y 1, reads 0x0005.
            EXPECT_EQ(image->pixels(y)[x], (index == 5 ? 0 : 0xFF00) | index) << x << "," << y;
        }
    EXPECT_EQ(image->colormap()->size(), 8);
    EXPECT_EQ(file.page_count, 3);

    dGifImageInfo info;
    ASSERT_TRUE(file.get_info(info));
    EXPECT_EQ(info.screen_width, 10);
    EXPECT_EQ(info.x_offset, 2);
    EXPECT_EQ(info.y_offset, 1);
    EXPECT_EQ(info.width * 10 + info.height, 43);
    EXPECT_EQ(info.bit_count, 3);
    EXPECT_EQ(info.compression, dCompressionLZW);
    EXPECT_EQ(info.transparent, 1);
    EXPECT_EQ(info.transparent_color_index, 5);
    EXPECT_EQ(info.lzw_minimum_code_size, 3);
}

TEST(GifPageReader, PagesWithoutImageOrColours) {
    dGifImage no_frame, no_colours;
    fill(no_frame, {});
    fill(no_colours, {frame(2, 2, -1)}, false);
    vGifImageFile file;
    EXPECT_FALSE(file.take_first_page(no_frame));
    EXPECT_EQ(file.error(), -2130);
    // The same reader is used again, so the second code must replace the first, and get_info then
    // has no picture to describe.
    EXPECT_FALSE(file.take_first_page(no_colours));
    EXPECT_EQ(file.error(), -2120);
    dImageInfo info;
    EXPECT_FALSE(file.get_info(info));
}

TEST(GifPageReader, TruncatedFilesFromAPathButNotFromMemory) {
    dGifImage gif, first_only;
    // The second frame has no transparency, so no graphic control block precedes it and its first
    // byte is the image separator 0x2C, checked below.
    fill(gif, {frame(6, 4, 2), frame(6, 4, -1)});
    fill(first_only, {frame(6, 4, 2)});
    std::vector<unsigned char> bytes = encode(gif);
    // The second frame starts where the first-only file has its trailer.
    const size_t second = encode(first_only).size() - 1;
    ASSERT_GT(bytes.size(), second + 4);
    ASSERT_EQ(bytes[second], 0x2C);

    vGifImageFile whole;
    EXPECT_EQ(whole.read(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())), 1);
    EXPECT_EQ(whole.image()->width(), 6);

    // Four bytes keep the separator and three of the descriptor's nine bytes.
    bytes.resize(second + 4); // cut inside the second frame's descriptor
    vGifImageFile from_memory;
    EXPECT_EQ(from_memory.read(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())),
              -2020);
    EXPECT_EQ(from_memory.image(), nullptr);

    const TempDir scratch;
    const std::string path = scratch.write("cut.gif", bytes);
    vGifImageFile from_path;
    EXPECT_EQ(from_path.read(path.c_str()), 1);
    EXPECT_EQ(from_path.image()->width(), 6);

    vGifImageFile missing;
    EXPECT_EQ(missing.read("/nonexistent/file.gif"), -2010);
}
