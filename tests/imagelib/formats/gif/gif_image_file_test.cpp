/*
 * Exercises dGifImageFile, the holder of one GIF picture with its position, transparency,
 * interlace and code size, by setting fields, writing to memory or to a path, and reading the
 * bytes back. The tests build 16-bit pseudo images with known pixels, so the pixels expected after
 * a round trip can be worked out in advance. Some look straight at byte offsets in the written
 * stream, others feed streams built with GifBytes. Failures are checked by their exact negative
 * codes, and progress reports by their ids and their scale.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/image_file.h"
#include "formats/gif/gif_functions.h"
#include "formats/gif/gif_image_file.h"
#include "support/gif_bytes.h"
#include "support/progress_recorder.h"
#include "support/temp_dir.h"

namespace {

// A pseudo image of n colours whose pixels count up; alpha 255.
dPseudoImage pseudo_image(int width, int height, int colours) {
    dPseudoImage image;
    image.set_dimension(width, height, nullptr);
    dColormap map(colours);
    // Red runs up while green runs down, so a shifted entry or swapped channels show: entry 4 is
    // (4, 251, 7).
    for (int i = 0; i < colours; ++i)
        map.set_color(i, i, 255 - i, 7, 255);
    image.set_colormap(map);
    // The high byte of a pixel is alpha and the low byte the index, so colours must be 1 to 256: 0
    // would divide by zero and more would spill into alpha. With width 5 and 6 colours, pixel
    // (1,1) has index 6 % 6 = 0 and is 0xFF00.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels(y)[x] = uint16_t(0xFF00 | ((y * width + x) % colours));
    return image;
}

Bytes write_file(const dGifImageFile& file) {
    Bytes out(1 << 16);
    int n = file.write(out.data(), int(out.size()));
    // A negative result is an error code. It becomes an empty vector here, so that callers can
    // test empty() before they index into the bytes.
    if (n < 0) return {};
    out.resize(size_t(n));
    return out;
}

// The minimum code size byte of the first frame of a written single-image file.
int written_code_size(const dGifImageFile& file) {
    Bytes out = write_file(file);
    if (out.size() < 14) return -1;
    // The header and the logical screen take 6 + 7 = 13 bytes. Byte 10 holds the flags: bit 7 says
    // a global table follows, and the low three bits n give 2 << n entries of 3 bytes. For 16
    // colours n is 3, so the table takes 48 bytes and ends at offset 61.
    size_t at = 13 + ((out[10] & 0x80) ? 3u * (2u << (out[10] & 7)) : 0u);
    // The control block is 8 bytes and the descriptor 10, its separator included. The sum holds
    // only for a stream with no local table, comment or loop block before the first image data.
    if (at < out.size() && out[at] == 0x21) at += 8; // the graphic control block
    at += 10;                                        // the image descriptor
    return at < out.size() ? out[at] : -1;
}

} // namespace

// The effective code size is the stored one, raised to what the colours or the transparent index
// need and kept within 2 to 8. Sixteen colours need 4 bits, so a stored 2 gives 4 and a stored 6
// stays 6. A transparent index of 20 needs 5 bits even though the map stops at 15. A stored 9
// comes down to 8.
TEST(GifImageFile, MinimumCodeSizeFollowsTheColormap) {
    struct Case {
        int colours;
        int stored;
        bool transparent;
        int transparent_index;
        int expected;
    } cases[] = {
        {16, 8, false, 0, 8}, {16, 2, false, 0, 4},  {16, 2, true, 20, 5}, {2, 2, false, 0, 2},
        {2, 0, false, 0, 2},  {200, 3, false, 0, 8}, {16, 6, false, 0, 6}, {16, 9, false, 0, 8},
    };
    for (const auto& c : cases) {
        dPseudoImage image = pseudo_image(4, 2, c.colours);
        dGifImageFile file;
        // The picture is a local on the stack, so the file must not delete it, and it is declared
        // first so that it outlives the file.
        ASSERT_EQ(file.set_image(&image, false), 0);
        // The code size is stored before transparency is set, so the getter has to take the later
        // fields into account.
        file.set_lzw_minimum_code_size(uint8_t(c.stored));
        file.set_transparent(c.transparent);
        file.set_transparent_color_index(uint8_t(c.transparent_index));
        EXPECT_EQ(file.lzw_minimum_code_size(), c.expected) << c.colours << "/" << c.stored;
        // The byte in the stream has to agree with the getter, since a decoder takes its first
        // code width from it.
        EXPECT_EQ(written_code_size(file), c.expected) << c.colours << "/" << c.stored;
    }
    // With no picture there is no colormap to measure, and the getter answers 8 even though 2 was
    // stored.
    dGifImageFile empty;
    empty.set_lzw_minimum_code_size(2);
    EXPECT_EQ(empty.lzw_minimum_code_size(), 8);
}

TEST(GifImageFile, ControlBlockOnlyWhenAFieldIsSet) {
    dPseudoImage image = pseudo_image(2, 2, 4);
    dGifImageFile file;
    file.set_image(&image, false);
    Bytes plain = write_file(file);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain[13 + 12], 0x2C); // straight after the 4-entry global table
    // Turning transparency on puts a control block where the image separator stood: extension
    // introducer, graphic control label and a block size of 4.
    file.set_transparent(1);
    Bytes keyed = write_file(file);
    EXPECT_EQ(Bytes(keyed.begin() + 25, keyed.begin() + 28), (Bytes{0x21, 0xF9, 0x04}));
}

TEST(GifImageFile, WriteThenReadKeepsPixelsTransparencyAndPosition) {
    dPseudoImage image = pseudo_image(5, 3, 6);
    image.pixels(1)[2] = 0x0003; // alpha 0: written as the transparent index
    dGifImageFile file;
    file.set_image(&image, false);
    file.set_transparent(1);
    // Index 5 is also used by the opaque pixels (0,1) and (1,2). They come back transparent,
    // because the stream has one index for both and cannot tell them apart.
    file.set_transparent_color_index(5);
    file.set_x(7);
    file.set_y(9);
    // Only the screen width is set. The height comes back as the picture's own 3 rows, without
    // room added for the offset of 9.
    file.set_logical_screen_width(30);
    file.set_interlace(1);
    Bytes out = write_file(file);
    ASSERT_FALSE(out.empty());

    dGifImageFile back;
    // The read stops after the first image, before the trailer.
    EXPECT_EQ(back.read(out.data(), int(out.size())), int(out.size()) - 1);
    ASSERT_NE(back.image(), nullptr);
    auto* read = dynamic_cast<dPseudoImage*>(back.image());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(back.x(), 7);
    EXPECT_EQ(back.y(), 9);
    EXPECT_EQ(back.logical_screen_width(), 30);
    EXPECT_EQ(back.logical_screen_height(), 3);
    EXPECT_EQ(back.transparent(), 1);
    EXPECT_EQ(back.interlace(), 1);
    // Six colours come back as 8, because a GIF colour table holds a power of two entries.
    ASSERT_EQ(read->colormap()->size(), 8);
    EXPECT_EQ((*read->colormap())[4].g, 251);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // A pixel with alpha 0 loses its own index on the way: 0x0003 is written as index 5
            // and read as 0x0005. Opaque pixels of other indices return unchanged.
            uint16_t expected = image.pixels(y)[x];
            if ((expected >> 8) == 0)
                expected = 0x0005;
            else if ((expected & 0xFF) == 5)
                expected = 0x0005; // the transparent index
            EXPECT_EQ(read->pixels(y)[x], expected) << x << "," << y;
        }
}

TEST(GifImageFile, ReadPixelsAreRightForEveryRowPadding) {
    // The picture's 16-bit rows are made in the decoded indices' own block: widths of every
    // remainder by 4 pad the index rows and the pixel rows differently, interlaced rows are
    // laid out before; a 1-row and a 1-column picture are the extremes.
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {2, 5}, {3, 7}, {4, 4}, {5, 3}, {13, 11}, {64, 2}})
        for (int interlace : {0, 1}) {
            // With 200 colours and at most 13 x 11 = 143 pixels, each pixel of a picture has an
            // index of its own, so a single misplaced pixel or row is noticed.
            dPseudoImage image = pseudo_image(w, h, 200);
            dGifImageFile file;
            file.set_image(&image, false);
            file.set_interlace(uint8_t(interlace));
            Bytes out = write_file(file);
            dGifImageFile back;
            ASSERT_GT(back.read(out.data(), int(out.size())), 0) << w << "x" << h;
            auto* read = dynamic_cast<dPseudoImage*>(back.image());
            ASSERT_NE(read, nullptr);
            ASSERT_EQ(read->width(), w);
            ASSERT_EQ(read->height(), h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(read->pixels(y)[x], image.pixels(y)[x])
                        << w << "x" << h << " interlace " << interlace << " at " << x << "," << y;
        }
}

// The result is made of the first image with its own offset and the control block before it. The
// loop block ahead of it and the 3 x 3 frame behind it do not change the outcome.
TEST(GifImageFile, ReadingAnAnimationGivesItsFirstFrame) {
    GifBytes g;
    g.start(10, 10).netscape(0).control(2, true, 10, 3);
    g.image(2, 1, {1, 3}, 4, 5).image(3, 3, ramp(3, 3, 4)).end();
    dGifImageFile file;
    ASSERT_GT(file.read(g.b.data(), int(g.b.size())), 0);
    ASSERT_NE(file.image(), nullptr);
    EXPECT_EQ(file.width(), 2);
    EXPECT_EQ(file.height(), 1);
    EXPECT_EQ(file.x(), 4);
    EXPECT_EQ(file.y(), 5);
    auto* image = static_cast<dPseudoImage*>(file.image());
    // Index 3 is the transparent one of the control block, so the second pixel gets alpha 0 and
    // keeps its index, while the first gets alpha 255.
    EXPECT_EQ(image->pixels(0)[0], 0xFF01);
    EXPECT_EQ(image->pixels(0)[1], 0x0003);

    dGifImageInfo gif_info;
    ASSERT_EQ(file.get_imageinfo(gif_info), 0);
    EXPECT_EQ(gif_info.file_type, 2);
    EXPECT_EQ(gif_info.screen_width, 10);
    EXPECT_EQ(gif_info.x_offset, 4);
    EXPECT_EQ(gif_info.bit_count, 2);
    EXPECT_EQ(gif_info.compression, 3);
    EXPECT_EQ(gif_info.transparent, 1);
    EXPECT_EQ(gif_info.transparent_color_index, 3);
    EXPECT_EQ(gif_info.lzw_minimum_code_size, 2);

    // The same call also takes the base type, which gets the common fields; type() then gives -1.
    dImageInfo plain;
    ASSERT_EQ(file.get_imageinfo(plain), 0);
    EXPECT_EQ(plain.width, 2);
    EXPECT_EQ(plain.type(), -1);
}

TEST(GifImageFile, DescriptionWithoutDecoding) {
    GifBytes g;
    g.start(10, 8, 1)
        .comment("c")
        .descriptor(1, 2, 3, 4, 0x80 | 2)
        .table(3)
        .data(ramp(3, 4, 2), 3, 4);
    g.end();
    dImageInfo info;
    ASSERT_EQ(dImageFile::read_imageinfo(info, g.b.data(), int(g.b.size())), 0);
    EXPECT_EQ(info.file_type, 2);
    EXPECT_EQ(info.screen_width, 10);
    EXPECT_EQ(info.screen_height, 8);
    EXPECT_EQ(info.x_offset, 1);
    EXPECT_EQ(info.y_offset, 2);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.compression, 3);
    // The frame's own table of 8 entries does not count here either.
    EXPECT_EQ(info.bit_count, 1); // code size 2 with a 2-entry global table

    // A stream that ends without an image has nothing to describe and gives -2130, while a path
    // that cannot be opened gives -2010.
    GifBytes no_image;
    no_image.start(1, 1).comment("only").end();
    EXPECT_EQ(dGifImageFile::read_imageinfo(info, no_image.b.data(), int(no_image.b.size())),
              -2130);
    EXPECT_EQ(dGifImageFile::read_imageinfo(info, "/nonexistent/quor/a.gif"), -2010);
}

TEST(GifImageFile, FailuresGiveTheirCodes) {
    dGifImageFile file;
    dImageInfo info;
    // Without a picture both info calls give the general -1, but write has a code of its own for
    // it, -1110.
    EXPECT_EQ(file.get_imageinfo(info), -1);
    EXPECT_EQ(file.set_imageinfo(info), -1);
    Bytes out(256);
    EXPECT_EQ(file.write(out.data(), 256), -1110);

    // A GIF stores colour indices, so a direct colour image is turned down as soon as it is set
    // and not first when it is written.
    dDirectImage direct;
    direct.set_dimension(1, 1, nullptr);
    EXPECT_EQ(file.set_image(&direct, false), -1200);

    // Reading an unopenable path gives -2020 here, where read_imageinfo gives -2010 for the same
    // path. Writing to one gives -2030, which error() repeats.
    EXPECT_EQ(file.read("/nonexistent/quor/a.gif"), -2020);
    dPseudoImage image = pseudo_image(1, 1, 2);
    file.set_image(&image, false);
    EXPECT_EQ(file.write("/nonexistent/quor/a.gif"), -2030);
    EXPECT_EQ(file.error(), -2030);

    GifBytes no_image;
    no_image.start(1, 1).end();
    EXPECT_EQ(file.read(no_image.b.data(), int(no_image.b.size())), -2130);

    // A picture with no colormap is accepted by set_image and refused only by write, so a 0 from
    // set_image does not promise that the file can be written.
    dPseudoImage bare;
    bare.set_dimension(1, 1, nullptr);
    EXPECT_EQ(file.set_image(&bare, false), 0);
    EXPECT_EQ(file.write(out.data(), 256), -2120);
}

// The screen, offset, transparency, interlace and code size are taken from the info. The picture's
// size is left alone, since it belongs to pixels the file already holds.
TEST(GifImageFile, ImageInfoSetsTheGifFields) {
    dPseudoImage image = pseudo_image(2, 2, 4);
    dGifImageFile file;
    file.set_image(&image, false);
    dGifImageInfo info;
    info.screen_width = 50;
    info.screen_height = 60;
    info.x_offset = 3;
    info.width = 99; // not taken
    info.transparent = 1;
    info.transparent_color_index = 2;
    info.interlace = 1;
    // Four colours need only 2 bits, so a stored 5 is large enough to be kept as it is.
    info.lzw_minimum_code_size = 5;
    ASSERT_EQ(file.set_imageinfo(info), 0);
    EXPECT_EQ(file.logical_screen_width(), 50);
    EXPECT_EQ(file.x(), 3);
    EXPECT_EQ(file.width(), 2);
    EXPECT_EQ(file.transparent_color_index(), 2);
    EXPECT_EQ(file.interlace(), 1);
    EXPECT_EQ(file.lzw_minimum_code_size(), 5);
}

// Writing reports under id 15102 and reading under 15002, both on a scale of 512 that does not
// depend on the length of the stream.
TEST(GifImageFile, ProgressOnOneScaleOf512AndCancel) {
    dPseudoImage image = pseudo_image(4, 6, 4);
    dGifImageFile file;
    file.set_image(&image, false);
    ProgressRecorder recorder;
    dMonitorArg arg = recorder.arg();
    file.set_monitor_arg(&arg);
    Bytes out = write_file(file);
    ASSERT_FALSE(out.empty());
    ASSERT_FALSE(recorder.calls.empty());
    // A report may repeat the last value but must not fall behind it, and the final one has to
    // reach the total, so that a progress bar ends full.
    int last = 0;
    for (const auto& call : recorder.calls) {
        EXPECT_EQ(call.id, 15102);
        EXPECT_EQ(call.total, 512);
        EXPECT_GE(call.current, last);
        last = call.current;
    }
    EXPECT_EQ(last, 512);

    ProgressRecorder reading;
    dMonitorArg read_arg = reading.arg();
    // The caller owns the file returned here and gives it back through dDestroyGifImageFile.
    dGifImageFile* back = dReadGifImageFile(out.data(), int(out.size()), &read_arg);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(reading.calls.back().current, 512);
    EXPECT_EQ(reading.calls.back().id, 15002);
    dDestroyGifImageFile(back);

    // A cancelled read returns null, so there is nothing for the caller to destroy.
    ProgressRecorder cancelling;
    cancelling.cancel_at = 4;
    dMonitorArg stop = cancelling.arg();
    EXPECT_EQ(dReadGifImageFile(out.data(), int(out.size()), &stop), nullptr);
}

TEST(GifImageFile, FileRoundTripThroughPathsAndCopies) {
    TempDir dir;
    dPseudoImage image = pseudo_image(9, 7, 16);
    dGifImageFile file;
    file.set_image(&image, false);
    // Two bits are too few for 16 colours. The written stream uses 4, which is why the copy at the
    // end reports 4 and not 2.
    file.set_lzw_minimum_code_size(2);
    const std::string path = dir.file("one.gif");
    ASSERT_GT(dWriteGifImageFile(&file, path.c_str()), 0);
    EXPECT_EQ(dImageFile::read_filetype(path.c_str()), 2);
    dGifImageFile* back = dReadGifImageFile(path.c_str(), nullptr);
    ASSERT_NE(back, nullptr);
    auto* read = static_cast<dPseudoImage*>(back->image());
    // Compares 9 pixels of 2 bytes in each row and leaves out any padding after them, which is not
    // part of the picture.
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(std::memcmp(read->pixels(y), image.pixels(y), 9 * 2), 0);
    // The copy must hold a picture of its own, because both files are destroyed below and a shared
    // one would be freed twice.
    dGifImageFile* copy = dCreateGifImageFile(back);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->image(), nullptr);
    EXPECT_NE(copy->image(), back->image());
    EXPECT_NE(copy->image()->colormap(), nullptr);
    EXPECT_EQ(copy->lzw_minimum_code_size(), 4);
    dDestroyGifImageFile(copy);
    dDestroyGifImageFile(back);
    // A null file gives the same -1110 as a file without a picture.
    EXPECT_EQ(dWriteGifImageFile(nullptr, path.c_str()), -1110);
}
