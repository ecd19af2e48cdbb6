// The loader reads TIFF and layered files through the TIFF file class.

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/model/image.h"
#include "formats/jpeg/jpeg_image_file.h"
#include "formats/tiff/tiff_image_file.h"
#include "formats/wox/wox_image_file.h"
#include "toolkit/properties/tiff_prop.h"
#include "toolkit/v_generic.h"

namespace {

// Provides a unique path for one test and removes whatever stands there at the end. The name has
// no ending, so the loader has to recognise these files by their content.
class TempFile {
  public:
    TempFile() {
        // A writable array, because mkstemp replaces the X characters in place.
        char name[] = "/tmp/quor_loader_tiff_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) ::close(fd);
        path_ = name;
        // Only the name is kept; the file itself is created later by the writer under test.
        unlink(name);
    }
    ~TempFile() { unlink(path_.c_str()); }
    const char* c_str() const { return path_.c_str(); }
    std::vector<char> bytes() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::string path_;
};

std::unique_ptr<dDirectImage> direct_image() {
    auto image = std::make_unique<dDirectImage>();
    image->set_dimension(6, 4, nullptr);
    // The low byte runs from 0x30 to 0x30 + 5 + 8 * 3 = 0x4D without a carry. Rows are 6 wide but
    // 8 apart, so no value occurs twice.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image->pixels(y)[x] = 0xFF102030u + uint32_t(x + 8 * y);
    return image;
}

/// Writes the image as a 300 dpi TIFF made by "camera"; Exif-style with the Exif record
/// when one is given.
bool write_camera_tiff(const char* path, const ExifDirInfo* exif = nullptr) {
    auto image = direct_image();
    dTIFImageFile file;
    _STiffInfo info{};
    char make[] = "camera";
    // The size is 7, the six letters and the terminating zero, so the text can be compared as a C
    // string after reading. The array is local and has to last until write() below.
    info.make = {sizeof make, make};
    info.x_resolution = info.y_resolution = 300.0f;
    file.set_tiff_info(&info);
    if (exif) {
        file.Set_exif(exif);
        file.set_tiff_type(1);
    }
    file.set_image(image.get(), false);
    return file.write(path) > 0;
}

TEST(LoaderTiff, TiffFilesLoadByPathAndFromMemoryWithTheirRecords) {
    TempFile path;
    ASSERT_TRUE(write_camera_tiff(path.c_str()));

    vGeneric loader;
    ASSERT_TRUE(loader.read_file(path.c_str()));
    EXPECT_EQ(loader.file_kind(), 5);
    EXPECT_EQ(loader.image_kind(), 1);
    int w = 0, h = 0;
    loader.size(w, h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    ASSERT_NE(loader.properties(), nullptr);
    ASSERT_EQ(loader.properties()->kind(), vPropTiff);
    // The cast is valid only because the ASSERT on the kind has already ended the test for any
    // other properties.
    const auto* props = static_cast<const vTiffProp*>(loader.properties());
    ASSERT_NE(props->tiff_info(), nullptr);
    EXPECT_STREQ(props->tiff_info()->make.text, "camera");

    const auto bytes = path.bytes();
    vGeneric memory;
    ASSERT_TRUE(memory.read_memory(bytes.data(), int(bytes.size())));
    EXPECT_EQ(memory.file_kind(), 5);

    // A damaged file is refused and leaves the loader empty.
    auto damaged = bytes;
    // A third of the file still begins with the TIFF header but lacks much of what follows. The
    // loader held a good picture until now, so finding it empty shows that the failed read cleared
    // it.
    damaged.resize(damaged.size() / 3);
    EXPECT_FALSE(memory.read_memory(damaged.data(), int(damaged.size())));
    EXPECT_FALSE(memory.is_valid());
}

TEST(LoaderTiff, ATiffSavedAsJpegKeepsItsRecords) {
    ExifDirInfo exif;
    // An Exif version is four characters with no terminating zero, hence the explicit length.
    exif.ExifVersion.Set("0220", 4);
    TempFile tiff;
    ASSERT_TRUE(write_camera_tiff(tiff.c_str(), &exif));

    vGeneric loader;
    ASSERT_TRUE(loader.read_file(tiff.c_str()));
    TempFile jpeg;
    // No properties are passed, so the maker and the Exif record can only come from what the
    // loader kept of the TIFF.
    ASSERT_GT(loader.save_jpeg(jpeg.c_str(), nullptr), 0);
    // The JPEG class reads the file directly, which shows the records are in the file itself.
    dJPGImageFile again;
    ASSERT_GT(again.read(jpeg.c_str()), 0);
    ASSERT_NE(again.tiff_info(), nullptr);
    EXPECT_STREQ(again.tiff_info()->make.text, "camera");
    EXPECT_NE(again.exif(), nullptr);
}

TEST(LoaderTiff, LayeredFilesLoadTheirFirstPage) {
    auto image = direct_image();
    dWOXImageFile file;
    file.set_wox_type(dWoxPlainPage);
    file.set_image(image.get(), false);
    TempFile path;
    ASSERT_GT(file.write(path.c_str()), 0);
    vGeneric loader;
    ASSERT_TRUE(loader.read_file(path.c_str()));
    // A layered file reports the same kind as a plain TIFF.
    EXPECT_EQ(loader.file_kind(), 5);
}

/// A 3 x 1 page of grey samples with an unassociated alpha each: clear black, half-clear
/// grey, opaque white.
bool write_grey_alpha_tiff(const char* path) {
    // The l in the mode asks libtiff for little-endian order, whatever the machine's own.
    TIFF* tif = TIFFOpen(path, "wl");
    if (!tif) return false;
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 2);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // This tag takes a count and a pointer. Unassociated means the grey is stored as it is, not
    // multiplied by the alpha.
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    // Pairs of grey and alpha: 0 and 0, 0x80 and 0x80, 0xFF and 0xFF.
    uint8_t row[] = {0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF};
    // The result is kept rather than returned at once, because TIFFClose still has to write the
    // directory and free the handle.
    const bool written = TIFFWriteScanline(tif, row, 0, 0) == 1;
    TIFFClose(tif);
    return written;
}

/// The loader's pixels, which it hands over as true colour.
std::vector<uint32_t> pixels_of(vGeneric& loader) {
    // Takes the image out of the loader, so a caller must read again before saving. The first row
    // is copied into the vector before the image is destroyed.
    std::unique_ptr<dImage> image(loader.detach_image());
    if (!image || image->type() != dDirectImageType) return {};
    const auto& direct = *static_cast<const dDirectImage*>(image.get());
    return {direct.pixels(0), direct.pixels(0) + direct.width()};
}

} // namespace

// A grey + alpha page keeps its alpha through the loader and through a resave as PNG.
TEST(LoaderTiff, GreyAndAlphaPagesKeepTheirAlpha) {
    TempFile tiff, png;
    ASSERT_TRUE(write_grey_alpha_tiff(tiff.c_str()));
    vGeneric loader;
    ASSERT_TRUE(loader.read_file(tiff.c_str()));
    const std::vector<uint32_t> read = pixels_of(loader);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0] >> 24, 0u);
    // Alpha 0x80 over an unchanged grey of 0x80; multiplied by its alpha, the grey would have come
    // out near 0x40.
    EXPECT_EQ(read[1], 0x80808080u);
    EXPECT_EQ(read[2], 0xFFFFFFFFu);

    // The pixels were handed over above, so the TIFF is loaded again to have something to save.
    ASSERT_TRUE(loader.read_file(tiff.c_str()));
    ASSERT_GT(loader.save_png(png.c_str(), nullptr), 0);
    ASSERT_TRUE(loader.read_file(png.c_str()));
    std::vector<uint32_t> alphas;
    for (uint32_t p : pixels_of(loader))
        alphas.push_back(p >> 24);
    EXPECT_EQ(alphas, (std::vector<uint32_t>{0, 0x80, 0xFF}));
}
