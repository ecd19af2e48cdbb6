// The TIFF file class: pages written by the library read back unchanged, also after
// libtiff's tools rewrote them; records are copied, never shared.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/model/image.h"
#include "formats/tiff/tiff_image_file.h"
#include "tiff_fixtures.h"

namespace {

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Hands a new image to the caller, who must free it. With opaque set, alpha is 255 and scaling
// leaves the colours as they are; otherwise alpha follows x and y and wraps, so x 40, y 10 gives
// 370 % 256 = 114.
dDirectImage* direct_image(int w, int h, bool opaque) {
    auto* image = new dDirectImage;
    image->set_dimension(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = opaque ? 255 : uint32_t(x * 9 + y) % 256;
            // Associated alpha: no colour above its alpha.
            const auto c = [&](uint32_t v) { return v % 256 * a / 255; };
            // Alpha, red, green and blue go from the top byte down: an opaque pixel at x 2, y 3
            // has 255, 10, 21 and 5, so 0xFF0A1505.
            image->pixels(y)[x] = a << 24 | c(x * 5) << 16 | c(y * 7) << 8 | c(x + y);
        }
    return image;
}

dPseudoImage* pseudo_image(int w, int h) {
    auto* image = new dPseudoImage;
    image->set_dimension(w, h, nullptr);
    dColormap map(16);
    for (int i = 0; i < 16; ++i)
        map.set_color(i, i * 16, 255 - i * 16, i * 3, 255);
    image->set_colormap(map);
    // The low byte is the index, the high byte is filled with 0xFF: x 10, y 9 gives 0xFF03. The
    // comparison takes all 16 bits, so a reader has to restore both bytes.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = uint16_t((x + y) % 16 | 0xFF00);
    return image;
}

// a is what was read back: null when the reading failed, which fails the test alone.
void expect_same_pixels(const dImage* read, const dImage& b) {
    // ASSERT macros return from this helper alone, so the calling test goes on after a failure
    // here.
    ASSERT_NE(read, nullptr);
    const dImage& a = *read;
    // Class and size are settled first: the casts below suit both images only if the classes
    // agree, and b is indexed within the bounds of a.
    ASSERT_EQ(a.color_class(), b.color_class());
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.color_class() == dDirectImageClass)
                ASSERT_EQ(static_cast<const dDirectImage&>(a).pixels(y)[x],
                          static_cast<const dDirectImage&>(b).pixels(y)[x])
                    << x << "," << y;
            else
                ASSERT_EQ(static_cast<const dPseudoImage&>(a).pixels(y)[x],
                          static_cast<const dPseudoImage&>(b).pixels(y)[x])
                    << x << "," << y;
        }
}

std::vector<uint8_t> write_page(dTIFImageFile& file) {
    // The target starts as an empty file, and its bytes are in the return value before the
    // destructor unlinks it. EXPECT stands here because ASSERT cannot be used in a function that
    // returns a value.
    TempTiff target({});
    EXPECT_GT(file.write(target.path().c_str()), 0) << file.error();
    return file_bytes(target.path());
}

std::unique_ptr<dImage> read_back(const std::vector<uint8_t>& bytes, bool alpha = false) {
    dTIFImageFile file;
    file.set_extrasample_as_alpha(alpha);
    EXPECT_GT(file.read(bytes.data(), int(bytes.size())), 0) << file.error();
    dImage* image = file.image();
    // The returned pointer becomes the owner, so the file object must let go of the image before
    // it is destroyed at the return.
    file.remove_image_ownership(false);
    return std::unique_ptr<dImage>(image);
}

// Runs a tool over our file and reads its output.
std::vector<uint8_t> rewritten(const std::vector<uint8_t>& ours, const std::string& command) {
    TempTiff in(ours), out({});
    const std::string line = command + " " + in.path() + " " + out.path() + " 2>/dev/null";
    // A tool that is not installed also gives a nonzero status, so these tests need tiffcp and
    // convert on the path. The tool's own messages are discarded; the command line is what a
    // failure shows.
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    return file_bytes(out.path());
}

class WrittenPages : public ::testing::TestWithParam<int> {};

TEST_P(WrittenPages, ReadBackTheSamePixelsAlsoAfterTiffcp) {
    const int compression = GetParam();
    for (bool pseudo : {false, true}) {
        dTIFImageFile file;
        file.set_compression(compression);
        dImage* image = pseudo ? static_cast<dImage*>(pseudo_image(45, 70))
                               : static_cast<dImage*>(direct_image(45, 70, false));
        // Passing false leaves the image with the test, which compares against it after the write
        // and deletes it at the end of the round.
        file.set_image(image, false);
        auto ours = write_page(file);
        expect_same_pixels(read_back(ours).get(), *image);
        // Each rewrite starts again from our bytes. Between them the tools change the compression,
        // turn strips into tiles (-t) and split the samples into planes, while the pixels have to
        // stay the same.
        for (const char* tool : {"tiffcp -c zip", "tiffcp -c packbits", "tiffcp -t -c lzw",
                                 "tiffcp -p separate -c none"}) {
            SCOPED_TRACE(tool);
            // Index and alpha in separate planes have no converter.
            if (pseudo && std::string(tool).find("separate") != std::string::npos) continue;
            expect_same_pixels(read_back(rewritten(ours, tool)).get(), *image);
        }
        delete image;
    }
}

// In TIFF, compression 1 is none and 5 is LZW.
INSTANTIATE_TEST_SUITE_P(Tiff, WrittenPages, ::testing::Values(1, 5));

TEST(TiffImageFile, ConvertRewritesReadBackWithTheSamePixels) {
    // The image is opaque because at alpha 255 associated and unassociated colours are equal, so
    // the comparison holds whichever kind the converted file carries.
    std::unique_ptr<dDirectImage> image(direct_image(33, 20, true));
    dTIFImageFile file;
    file.set_image(image.get(), false);
    auto ours = write_page(file);
    auto converted = rewritten(ours, "convert -compress zip");
    ASSERT_FALSE(converted.empty());
    expect_same_pixels(read_back(converted, true).get(), *image);
}

TEST(TiffImageFile, SecondPageOfAnAppendedFileReads) {
    std::unique_ptr<dDirectImage> first(direct_image(8, 8, true));
    std::unique_ptr<dPseudoImage> second(pseudo_image(5, 3));
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    long size = 0;
    for (dImage* image : {static_cast<dImage*>(first.get()), static_cast<dImage*>(second.get())}) {
        dTIFImageFile file;
        file.set_image(image, false);
        // The second write has to find the first page in the stream to append to it. The value
        // returned is the length of the whole file, not of the page, which is why it must grow and
        // can size the block below.
        std::rewind(stream);
        const long total = file.write(stream);
        ASSERT_GT(total, size) << file.error();
        size = total;
    }
    std::vector<uint8_t> block(size_t(size), 0);
    std::rewind(stream);
    ASSERT_EQ(std::fread(block.data(), 1, block.size(), stream), block.size());
    std::fclose(stream);
    dTIFImageFile reader;
    // Pages count from 0, so 1 is the second page, and the result is its pixel count: 5 x 3 = 15.
    // Page 2 lies past the end and gives 0.
    ASSERT_EQ(reader.read(block.data(), int(block.size()), 1), 15) << reader.error();
    EXPECT_EQ(reader.total_page(), 2);
    expect_same_pixels(reader.image(), *second);
    EXPECT_EQ(reader.read(block.data(), int(block.size()), 2), 0);
}

TEST(TiffImageFile, CopiesOwnTheirRecords) {
    dTIFImageFile file;
    _STiffInfo info{};
    char text[] = "scanner";
    // The count includes the terminating null: 8 for "scanner".
    info.make = {sizeof text, text};
    ASSERT_TRUE(file.set_tiff_info(&info));
    ExifDirInfo exif;
    exif.ExifVersion.Set("0210", 4);
    ASSERT_TRUE(file.Set_exif(&exif));
    // Construction and assignment are separate code paths, so both are tried. Differing pointers
    // with equal text show a deep copy; a shared pointer would be freed twice or dangle.
    dTIFImageFile copy(file);
    dTIFImageFile assigned;
    assigned = file;
    for (const dTIFImageFile* f : {&copy, &assigned}) {
        EXPECT_NE(f->tiff_info().make.text, file.tiff_info().make.text);
        EXPECT_STREQ(f->tiff_info().make.text, "scanner");
        ASSERT_NE(f->exif(), nullptr);
        EXPECT_NE(f->exif(), file.exif());
    }

    std::unique_ptr<dDirectImage> image(direct_image(4, 4, true));
    file.set_image(image.get(), false);
    dTIFImageInfo described;
    ASSERT_EQ(file.get_imageinfo(described), 0);
    dTIFImageInfo info_copy(described);
    ASSERT_NE(info_copy.tiff_info(), nullptr);
    EXPECT_NE(info_copy.tiff_info(), described.tiff_info());
    EXPECT_NE(info_copy.tiff_info()->make.text, described.tiff_info()->make.text);
    EXPECT_NE(info_copy.exif(), described.exif());

    // An info with an Exif record makes the next write Exif-style.
    dTIFImageFile target;
    target.set_image(image.get(), false);
    EXPECT_EQ(target.set_imageinfo(described), 0);
    EXPECT_EQ(target.tiff_type(), 1);
    // Writing and rereading shows that the type and the text reach the file and not just the
    // object.
    auto bytes = write_page(target);
    dTIFImageFile reread;
    ASSERT_GT(reread.read(bytes.data(), int(bytes.size())), 0) << reread.error();
    EXPECT_EQ(reread.tiff_type(), 1);
    EXPECT_STREQ(reread.tiff_info().make.text, "scanner");
}

TEST(TiffImageFile, WritingWithoutAnImageFailsAndKeepsTheOldFile) {
    TempTiff existing({'k', 'e', 'e', 'p'});
    dTIFImageFile file;
    // The missing image has to be noticed before the path is opened for writing, since opening
    // would already truncate the old contents.
    EXPECT_EQ(file.write(existing.path().c_str()), 0);
    EXPECT_EQ(file.error(), dErrNoImage);
    EXPECT_EQ(file_bytes(existing.path()), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

} // namespace

namespace {

// The growing memory form appends a page to the TIFF the block already holds.
TEST(TiffImageFile, GrowingMemoryAppendsPages) {
    std::unique_ptr<dDirectImage> image(direct_image(8, 8, true));
    struct Block {
        unsigned char* data = static_cast<unsigned char*>(std::malloc(1));
        static void* grow(void* user, void* old, long size) {
            // When realloc fails the old block stays valid, so data keeps pointing at it and can
            // still be freed.
            void* moved = std::realloc(old, size_t(size));
            if (moved) static_cast<Block*>(user)->data = static_cast<unsigned char*>(moved);
            return moved;
        }
    } block;
    int length = 0;
    for (int page = 0; page < 2; ++page) {
        dTIFImageFile file;
        file.set_image(image.get(), false);
        // From the second round on, the capacity equals the length, so appending has to go through
        // grow. The block may move there, and the next round reads the new address from
        // block.data.
        const int total =
            file.write(block.data, length > 0 ? length : 1, length, &block, Block::grow, 256);
        ASSERT_GT(total, length) << file.error();
        length = total;
    }
    dTIFImageFile reader;
    EXPECT_EQ(reader.read(block.data, length, 1), 64) << reader.error();
    EXPECT_EQ(reader.total_page(), 2);
    std::free(block.data);
}

} // namespace
