// The layered Wox file: pages of every kind written one after another to one file and read
// back with their records and images.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/model/image.h"
#include "formats/tiff/tiff_image_file.h"
#include "formats/wox/wox_image_file.h"

namespace {

// Provides a unique path at which no file exists yet, and removes whatever was written there at
// the end of the scope.
class TempPath {
  public:
    TempPath() {
        // mkstemp replaces the X characters in place, so the name has to be a writable array.
        char name[] = "/tmp/quor_wox_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) ::close(fd);
        path_ = name;
        // The file itself is removed again and only its name kept. The first write thus starts a
        // new file, and a refused write leaves nothing behind to be mistaken for output.
        unlink(name);
    }
    ~TempPath() { unlink(path_.c_str()); }
    const char* c_str() const { return path_.c_str(); }
    std::vector<uint8_t> bytes() const {
        // A missing file makes the stream fail to open, and the result is then an empty vector.
        // The test for refused pages relies on this.
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::string path_;
};

std::unique_ptr<dDirectImage> direct_image(int w, int h) {
    auto image = std::make_unique<dDirectImage>();
    image->set_dimension(w, h, nullptr);
    // Column and row go into separate bytes, so a shifted or transposed image cannot match. Pixel
    // x = 2, y = 3 is 0xFF160F07: 2 * 11 = 0x16 and 3 * 5 = 0x0F.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = 0xFF000000u | uint32_t(x * 11) << 16 | uint32_t(y * 5) << 8 | 7;
    return image;
}

std::unique_ptr<dPseudoImage> pseudo_image(int w, int h) {
    auto image = std::make_unique<dPseudoImage>();
    image->set_dimension(w, h, nullptr);
    dColormap map(4);
    for (int i = 0; i < 4; ++i)
        map.set_color(i, i * 60, 10, 200 - i * 40, 255);
    image->set_colormap(map);
    // The indices stay within the four colours, and the top bit is set in the 16-bit pixels: x =
    // 3, y = 1 gives 2, stored as 0x8002.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = uint16_t((x ^ y) % 4 | 0x8000);
    return image;
}

_SWoxLayer sample_layer(const char* name, int i) {
    _SWoxLayer layer{};
    // Copies at most 31 characters; the record was zeroed above, so a longer name would still be
    // followed by a zero.
    std::strncpy(layer.name, name, 31);
    // The fields depend on i so that mixed-up layers show. Layer 2, for example, gets the point
    // (-6, 42), opacity 198 and length 2000, and the negative value checks that the sign survives.
    layer.point[0] = -3 * i;
    layer.point[1] = 40 + i;
    layer.indent = uint8_t(i % 2);
    layer.visible = 1;
    layer.protect = uint8_t(i % 3 == 0);
    layer.layer_type = 2 + i;
    layer.opacity = 200 - i;
    layer.composite = i;
    layer.length = 1000 * i;
    return layer;
}

// A document: information page, three layers (one pseudo), a mask, the three blocks and a
// plain page, all written to one path.
struct Document {
    // Writing to the same path again appends a page, so the order of the writes is the order of
    // the page numbers.
    TempPath path;
    std::unique_ptr<dDirectImage> direct = direct_image(9, 6);
    std::unique_ptr<dPseudoImage> pseudo = pseudo_image(7, 5);
    std::vector<uint8_t> big_block = std::vector<uint8_t>(300);

    void write_page(dWOXImageFile& file, int kind, dImage* image) {
        // The kind decides which of the records already set on the file object goes with the page,
        // so both the record and the kind must be in place before write().
        file.set_wox_type(kind);
        file.set_image(image, false);
        // An ASSERT leaves just the function it stands in. The caller therefore wraps write_all()
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_GT(file.write(path.c_str()), 0) << kind << " " << file.error();
    }

    void write_all() {
        // The values wrap at 256, for example 37 * 7 = 259 is stored as 3, so they do not simply
        // repeat the index.
        for (size_t i = 0; i < big_block.size(); ++i)
            big_block[i] = uint8_t(i * 7);
        // One object writes the whole document, with a new record set before each page that needs
        // one.
        dWOXImageFile file;
        file.set_compression(5);
        _SWoxInfo info{};
        info.version[0] = 4;
        info.version[1] = 1;
        info.total_size[0] = 640;
        info.total_size[1] = 480;
        info.x_resolution = 150.0f;
        info.y_resolution = 72.5f;
        info.layer_count = 3;
        info.current_index = 2;
        info.color_mode = 1;
        char name[] = "poster";
        // sizeof counts the terminating zero, so the length is 7 for six letters, and the reader
        // is expected to return the same 7.
        info.image_name = {sizeof name, name};
        ASSERT_TRUE(file.set_wox_info(&info));
        write_page(file, dWoxInfoPage, direct.get());
        for (int i = 0; i < 3; ++i) {
            const std::string layer_name = "layer " + std::to_string(i);
            _SWoxLayer layer = sample_layer(layer_name.c_str(), i);
            ASSERT_TRUE(file.set_layer_info(&layer));
            // The middle layer is a pseudo image, which makes the file switch between direct and
            // palette pages and back.
            write_page(file, dWoxLayerPage,
                       i == 1 ? static_cast<dImage*>(pseudo.get())
                              : static_cast<dImage*>(direct.get()));
        }
        _SWoxMask mask{{12, -5}};
        ASSERT_TRUE(file.set_mask_info(&mask));
        write_page(file, dWoxMaskPage, direct.get());
        const uint8_t small[3] = {1, 2, 3};
        ASSERT_TRUE(file.set_image_info(small, 3));
        write_page(file, dWoxImageStructPage, direct.get());
        ASSERT_TRUE(file.set_text_info(big_block.data(), int32_t(big_block.size())));
        write_page(file, dWoxTextStructPage, direct.get());
        // Takes only the first 2 of the 3 bytes, so its length differs from that of the image
        // block.
        ASSERT_TRUE(file.set_pseudo_info(small, 2));
        write_page(file, dWoxPseudoStructPage, pseudo.get());
        write_page(file, dWoxPlainPage, pseudo.get());
    }
};

template <class Image> void expect_same(const dImage* read, const Image& want) {
    ASSERT_NE(read, nullptr);
    // Guards the cast below: reading a page of the other class through Image would interpret its
    // pixels with the wrong type.
    ASSERT_EQ(read->color_class(), want.color_class());
    const auto& got = static_cast<const Image&>(*read);
    ASSERT_EQ(got.width(), want.width());
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            ASSERT_EQ(got.pixels(y)[x], want.pixels(y)[x]);
}

TEST(WoxImageFile, EveryPageRoundTripsWithItsRecordAndImage) {
    Document doc;
    ASSERT_NO_FATAL_FAILURE(doc.write_all());
    const auto bytes = doc.path.bytes();
    // Ensures that the header and marker checks, which reach up to byte 13, stay inside the
    // buffer.
    ASSERT_GT(bytes.size(), 14u);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WOX\0\0\0", 6), 0);
    // The first directory follows the 8-byte header and the 6-byte marker.
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 14);
    EXPECT_EQ(dImageFile::read_filetype(doc.path.c_str()), dFileWOX);

    // A fresh object, so that what it returns can only have come from the file.
    dWOXImageFile file;
    ASSERT_GT(file.read(doc.path.c_str(), 0), 0) << file.error();
    // One information page, three layers, a mask, three blocks and the plain page.
    EXPECT_EQ(file.total_page(), 9);
    EXPECT_EQ(file.wox_type(), dWoxInfoPage);
    ASSERT_NE(file.wox_info(), nullptr);
    const dWoxInfo& info = *file.wox_info();
    EXPECT_EQ(info.version[0], 4);
    EXPECT_EQ(info.version[1], 1);
    EXPECT_EQ(info.total_size[0], 640u);
    EXPECT_EQ(info.total_size[1], 480u);
    EXPECT_FLOAT_EQ(info.x_resolution, 150.0f);
    EXPECT_FLOAT_EQ(file.y_fresolution(), 72.5f);
    EXPECT_EQ(info.layer_count, 3u);
    EXPECT_EQ(info.current_index, 2u);
    EXPECT_EQ(info.color_mode, 1u);
    EXPECT_STREQ(info.ImageName(), "poster");
    EXPECT_EQ(info.image_name.length, 7u);
    expect_same(file.image(), *doc.direct);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Page 0 is the information page, so layer i is on page 1 + i.
        ASSERT_GT(file.read(doc.path.c_str(), 1 + i), 0) << file.error();
        EXPECT_EQ(file.wox_type(), dWoxLayerPage);
        const _SWoxLayer want = sample_layer(("layer " + std::to_string(i)).c_str(), i);
        const dWoxLayer& got = *file.layer_info();
        EXPECT_STREQ(got.name, want.name);
        EXPECT_EQ(got.point[0], want.point[0]);
        EXPECT_EQ(got.point[1], want.point[1]);
        EXPECT_EQ(got.indent, want.indent);
        EXPECT_EQ(got.visible, want.visible);
        EXPECT_EQ(got.protect, want.protect);
        EXPECT_EQ(got.layer_type, want.layer_type);
        EXPECT_EQ(got.opacity, want.opacity);
        EXPECT_EQ(got.composite, want.composite);
        EXPECT_EQ(got.length, want.length);
        if (i == 1)
            expect_same(file.image(), *doc.pseudo);
        else
            expect_same(file.image(), *doc.direct);
    }

    ASSERT_GT(file.read(doc.path.c_str(), 4), 0);
    EXPECT_EQ(file.wox_type(), dWoxMaskPage);
    EXPECT_EQ(file.mask_info()->position[0], 12);
    EXPECT_EQ(file.mask_info()->position[1], -5);

    ASSERT_GT(file.read(doc.path.c_str(), 5), 0);
    ASSERT_EQ(file.image_info()->length(), 3);
    EXPECT_EQ(std::vector<uint8_t>(file.image_info()->data(), file.image_info()->data() + 3),
              (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_GT(file.read(doc.path.c_str(), 6), 0);
    // 300 bytes exceed what a single byte could count, unlike the other two blocks.
    ASSERT_EQ(file.text_info()->length(), 300);
    EXPECT_EQ(std::vector<uint8_t>(file.text_info()->data(), file.text_info()->data() + 300),
              doc.big_block);
    ASSERT_GT(file.read(doc.path.c_str(), 7), 0);
    EXPECT_EQ(file.pseudo_info()->length(), 2);
    expect_same(file.image(), *doc.pseudo);
    ASSERT_GT(file.read(doc.path.c_str(), 8), 0);
    EXPECT_EQ(file.wox_type(), dWoxPlainPage);

    dImageInfo described;
    // Returns 0 on success and an error code otherwise, the reverse of read() and write(), which
    // return 0 on failure.
    ASSERT_EQ(dImageFile::read_imageinfo(described, doc.path.c_str()), 0);
    EXPECT_EQ(described.file_type, dFileWOX);
    // Describes the first page, which holds the 9 x 6 direct image, hence 32 bits.
    EXPECT_EQ(described.width, 9);
    EXPECT_EQ(described.bit_count, 32);
    EXPECT_EQ(described.compression, dCompressionLZW);
}

TEST(WoxImageFile, PagesThatDoNotFitTheirKindAreRefusedWithoutWriting) {
    auto direct = direct_image(4, 4);
    auto pseudo = pseudo_image(4, 4);
    // Separates two reasons for refusal. The first two cases have their record but the wrong class
    // of image, and the next six have a fitting image but no record. The last two have records and
    // an image but a kind, 0 or 8, that is not accepted.
    struct Case {
        int kind;
        dImage* image;
        bool with_records;
    } cases[] = {
        {dWoxPseudoStructPage, direct.get(), true},
        {dWoxMaskPage, pseudo.get(), true},
        {dWoxInfoPage, direct.get(), false},
        {dWoxLayerPage, direct.get(), false},
        {dWoxImageStructPage, direct.get(), false},
        {dWoxTextStructPage, direct.get(), false},
        {dWoxPseudoStructPage, pseudo.get(), false},
        {dWoxMaskPage, direct.get(), false},
        {0, direct.get(), true},
        {8, direct.get(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        dWOXImageFile file;
        if (c.with_records) {
            const uint8_t b[1] = {0};
            _SWoxMask mask{};
            file.set_pseudo_info(b, 1);
            file.set_mask_info(&mask);
        }
        file.set_wox_type(c.kind);
        file.set_image(c.image, false);
        TempPath path;
        EXPECT_EQ(file.write(path.c_str()), 0);
        EXPECT_EQ(file.error(), dErrNoImage);
        // The check has to come before the file is opened, or an empty or partial file could
        // replace an existing document.
        EXPECT_TRUE(path.bytes().empty());
    }
}

TEST(WoxImageFile, PlainTiffIsNotALayeredPage) {
    auto direct = direct_image(4, 4);
    dTIFImageFile tiff;
    tiff.set_image(direct.get(), false);
    TempPath path;
    ASSERT_GT(tiff.write(path.c_str()), 0);
    dWOXImageFile file;
    EXPECT_EQ(file.read(path.c_str(), 0), 0);
    // The page itself is a valid TIFF page but carries no layered record, so it is the page that
    // is rejected.
    EXPECT_EQ(file.error(), dErrBadPage);
    dImageInfo info;
    EXPECT_EQ(dWOXImageFile::read_imageinfo(info, path.c_str()), dErrBadPage);
    EXPECT_EQ(dImageFile::read_filetype(path.c_str()), dFileTIFF);
}

TEST(WoxImageFile, CopiesOwnTheirRecords) {
    dWOXImageFile file;
    _SWoxInfo info{};
    char name[] = "doc";
    info.image_name = {sizeof name, name};
    file.set_wox_info(&info);
    const uint8_t bytes[5] = {9, 8, 7, 6, 5};
    file.set_image_info(bytes, 5);
    _SWoxLayer layer = sample_layer("top", 1);
    file.set_layer_info(&layer);
    dWOXImageFile copy(file);
    dWOXImageFile assigned;
    assigned = file;
    // Covers both the copy constructor and the assignment. Different addresses with equal contents
    // show that the records were duplicated and are not shared.
    for (const dWOXImageFile* f : {&copy, &assigned}) {
        ASSERT_NE(f->wox_info(), nullptr);
        EXPECT_NE(f->wox_info(), file.wox_info());
        EXPECT_NE(f->wox_info()->ImageName(), file.wox_info()->ImageName());
        EXPECT_STREQ(f->wox_info()->ImageName(), "doc");
        EXPECT_NE(f->image_info()->data(), file.image_info()->data());
        EXPECT_EQ(f->image_info()->length(), 5);
        EXPECT_STREQ(f->layer_info()->name, "top");
    }
    // Repeats the check on the record alone, because its name is a separate allocation that a
    // memberwise copy would share.
    dWoxInfo a;
    a.Save(&info);
    dWoxInfo b;
    b = a;
    EXPECT_NE(a.ImageName(), b.ImageName());
    EXPECT_STREQ(b.ImageName(), "doc");
}

} // namespace
