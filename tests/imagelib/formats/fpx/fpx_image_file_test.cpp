/*
 * Writes FlashPix files into a temporary folder, reads them back through dFPXImageFile and
 * compares pixels, sizes, summary text and error codes. Ordinary files come from write_fpx;
 * file_with_transform calls the toolkit directly, to store a viewing transform. A successful read
 * leaves its picture in the file object, where a test casts image() to the direct or pseudo class
 * to reach the pixels. Reads and writes succeed with a positive number, description and summary
 * calls with 0, and get_resolutions with the number of levels.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <sys/xattr.h>

#include "formats/fpx/fpx_image_file.h"
#include "fpx/fpx.h"
#include "support/fpx_fixtures.h"
#include "support/temp_dir.h"

namespace {

// Shift 24 picks alpha, 16 red, 8 green and 0 blue: 0xC8102030 at shift 16 gives 0x10.
int channel(uint32_t pixel, int shift) {
    return int((pixel >> shift) & 0xFF);
}

/// Writes a 16 x 8 file straight through the toolkit with the given viewing transform.
std::string file_with_transform(const TempDir& dir, const float m[8]) {
    // The name is fixed, so a second call with the same dir replaces the first file: finish with
    // one path before asking for the next.
    const std::string path = dir.file("turned.fpx");
    FpxColorSpace space;
    space.count = 3;
    space.codes[0] = FPX_RED, space.codes[1] = FPX_GREEN, space.codes[2] = FPX_BLUE;
    FpxImage* image = nullptr;
    // Nothing is called on this object; its lifetime has to span the direct toolkit calls below,
    // up to the close.
    dFPXImageFile keeps_toolkit_started;
    EXPECT_EQ(FpxCreateImage(path.c_str(), 16, 8, 64, 64, &space, 0, FPX_NONE, &image), FPX_OK);
    FpxSetViewingTransform(image, m);
    unsigned char pixels[16 * 8 * 3] = {};
    FpxImageDesc desc;
    desc.count = 3;
    // The channels are interleaved: 3 bytes lead to the next pixel, 48 = 16 x 3 to the next row,
    // and channel i starts i bytes in.
    for (int i = 0; i < 3; ++i)
        desc.components[i] = {space.codes[i], 0, 0, 0, 3, 48, pixels + i};
    // The corners are inclusive, so 0,0 to 15,7 covers all 16 x 8 pixels.
    EXPECT_EQ(FpxWriteRectangle(image, 0, 0, 15, 7, &desc), FPX_OK);
    FpxCloseImage(image);
    return path;
}

} // namespace

TEST(FpxImageFile, QualitySettings) {
    struct Case {
        int shift;
        // The shift is not added one for one: 8 raises the default 87 by 5, and -20 lowers it by
        // 12.
        int expected;
    } cases[] = {{0, 87}, {8, 92}, {-20, 75}};
    for (const auto& c : cases) {
        dFPXImageFile file;
        file.set_quality_shift(c.shift);
        EXPECT_EQ(file.q_level(), c.expected) << c.shift;
    }
    dFPXImageFile file;
    // Setter and getter run on different scales: 30 set reads back as 70, which is 100 - 30.
    file.set_q_level(30);
    EXPECT_EQ(file.q_level(), 70);
}

TEST(FpxImageFile, TrueColourRoundTrips) {
    TempDir dir;
    // Colour is stored premultiplied by alpha: at alpha 200 it comes back within one step.
    const dDirectImage image = fpx_test_image(100, 70);
    const std::string raw = dir.file("raw.fpx"), jpeg = dir.file("jpeg.fpx");
    ASSERT_EQ(write_fpx(image, raw), image.size());
    ASSERT_EQ(write_fpx(image, jpeg, true), image.size());

    dFPXImageFile exact;
    ASSERT_EQ(exact.read(raw.c_str(), -1), image.size());
    auto* back = dynamic_cast<dDirectImage*>(exact.image());
    ASSERT_NE(back, nullptr);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x) {
            // Rounding a stored colour loses up to half a step, which grows to 0.5 x 255 / 200 =
            // 0.64 when alpha is divided out again, and that can round to a whole step.
            const uint32_t a = image.pixels(y)[x], b = back->pixels(y)[x];
            ASSERT_EQ(channel(b, 24), 200);
            for (int shift : {0, 8, 16})
                ASSERT_NEAR(channel(a, shift), channel(b, shift), 1) << x << "," << y;
        }
    EXPECT_EQ(exact.encoding(), dEncodingNone);

    dFPXImageFile lossy;
    ASSERT_GT(lossy.read(jpeg.c_str(), -1), 0);
    EXPECT_EQ(lossy.encoding(), dEncodingJPEG);
    // JPEG moves values by more than rounding does, so one pixel is compared, with a tolerance of
    // 8, and alpha too is only near 200.
    const uint32_t a = image.pixels(40)[60];
    const uint32_t b = static_cast<dDirectImage*>(lossy.image())->pixels(40)[60];
    EXPECT_NEAR(channel(b, 24), 200, 8);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(channel(a, shift), channel(b, shift), 8) << shift;
}

TEST(FpxImageFile, GreyImagesKeepTheirAlpha) {
    TempDir dir;
    dPseudoImage grey;
    grey.set_dimension(5, 3, nullptr);
    dColormap map(256);
    for (int i = 0; i < 256; ++i)
        map.set_color(i, i, i, i, 255);
    grey.set_colormap(map);
    // The high byte is alpha and the low byte the index, which equals the grey value because the
    // map above is the identity.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            grey.pixels(y)[x] = uint16_t((x * 50) << 8 | (y * 40 + x));
    ASSERT_GT(write_fpx(grey, dir.file("grey.fpx")), 0);
    dFPXImageFile file;
    ASSERT_GT(file.read(dir.file("grey.fpx").c_str(), -1), 0);
    auto* back = dynamic_cast<dPseudoImage*>(file.image());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->greyscale(), 1);
    // This pixel is 0xC854, alpha 200 and grey 84. Premultiplied it is stored as 66 and comes back
    // as 84 exactly. The next one is 0, wholly transparent black.
    EXPECT_EQ(back->pixels(2)[4], grey.pixels(2)[4]);
    EXPECT_EQ(back->pixels(0)[0], grey.pixels(0)[0]);
}

TEST(FpxImageFile, ResolutionsByLevelAndBySize) {
    TempDir dir;
    const std::string path = dir.file("big.fpx");
    ASSERT_GT(write_fpx(fpx_test_image(1000, 800), path), 0);
    long width = 0, height = 0;
    // Each level halves the one above, and level 0 is the smallest: 1000 is level 4, 250 level 2
    // and 62 level 0. The width and height handed back are those of the full size.
    ASSERT_EQ(dFPXImageFile::get_resolutions(width, height, path.c_str()), 5);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 800);
    struct Case {
        int level;
        // A level past the last one, or -1, gives the full size instead of an error.
        int width;
    } cases[] = {{2, 250}, {0, 62}, {4, 1000}, {9, 1000}, {-1, 1000}};
    for (const auto& c : cases) {
        dFPXImageFile file;
        ASSERT_GT(file.read(path.c_str(), c.level), 0) << c.level;
        EXPECT_EQ(file.width(), c.width) << c.level;
    }
    dFPXImageFile bounded;
    // The largest level that fits both bounds is taken whole, not scaled to 300: 500 x 400 is too
    // big, so 250 x 200 is read.
    ASSERT_GT(bounded.read(path.c_str(), 300ul, 300ul), 0);
    EXPECT_EQ(bounded.width(), 250);
    EXPECT_EQ(bounded.height(), 200);

    dFPXImageFile single;
    single.set_image(bounded.image(), false);
    single.set_multiImage(false);
    ASSERT_GT(single.write(dir.file("single.fpx").c_str()), 0);
    EXPECT_EQ(dFPXImageFile::get_resolutions(width, height, dir.file("single.fpx").c_str()), 1);
}

TEST(FpxImageFile, SummaryInformationRoundTrips) {
    TempDir dir;
    const std::string path = dir.file("summary.fpx");
    FpxSummaryInfo info;
    // One bit per property, numbered by its enumerator, says which fields are filled in; a reader
    // must test the bit before using the field.
    info.flags = 1u << FpxTitle | 1u << FpxAuthor | 1u << FpxPageCount | 1u << FpxThumbnail;
    info.title = const_cast<char*>("Harbour");
    // These strings are literals and the thumbnail a local array, so info must not go to
    // free_summary_info as asked does below.
    info.author = const_cast<char*>("Ada");
    info.page_count = 3;
    unsigned char thumb[3] = {1, 2, 3};
    info.thumbnail = {3, 9, thumb};
    const dDirectImage image = fpx_test_image(8, 8);
    dFPXImageFile writer;
    writer.set_image(&image, false);
    ASSERT_EQ(writer.set_summary_info(&info), 0);
    ASSERT_GT(writer.write(path.c_str()), 0);

    dFPXImageFile reader;
    const FpxSummaryInfo* kept = reader.get_summary_info(path.c_str());
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->title, "Harbour");
    EXPECT_STREQ(kept->author, "Ada");
    EXPECT_EQ(kept->page_count, 3u);
    ASSERT_EQ(kept->thumbnail.size, 3u);
    EXPECT_EQ(kept->thumbnail.data[2], 3);
    EXPECT_FALSE(kept->flags & (1u << FpxSubject));

    // The flags go in as the properties wanted and come out as those found. Subject is cleared
    // because the file has none; author is in the file but was not asked for, so it stays null.
    FpxSummaryInfo asked;
    asked.flags = 1u << FpxTitle | 1u << FpxSubject;
    ASSERT_EQ(reader.get_summary_info(&asked, path.c_str()), 0);
    EXPECT_EQ(asked.flags, 1u << FpxTitle);
    EXPECT_STREQ(asked.title, "Harbour");
    EXPECT_EQ(asked.author, nullptr);
    dFPXImageFile::free_summary_info(&asked);

    ASSERT_GT(reader.read(path.c_str(), -1), 0);
    dFPXImageInfo described;
    ASSERT_EQ(reader.get_imageinfo(described), 0);
    ASSERT_NE(described.summary_info(), nullptr);
    EXPECT_STREQ(described.summary_info()->title, "Harbour");
    // The copy has strings of its own with the same text, so neither description depends on the
    // other's lifetime.
    dFPXImageInfo copy(described);
    EXPECT_NE(copy.summary_info()->title, described.summary_info()->title);
    EXPECT_STREQ(copy.summary_info()->title, "Harbour");
}

TEST(FpxImageFile, DescriptionFollowsTheViewingTransform) {
    TempDir dir;
    dImageInfo info;
    const std::string plain = dir.file("plain.fpx");
    ASSERT_GT(write_fpx(fpx_test_image(16, 8), plain, true), 0);
    ASSERT_EQ(dFPXImageFile::read_imageinfo(info, plain.c_str()), 0);
    EXPECT_EQ(info.file_type, dFileFPX);
    EXPECT_EQ(info.width, 16);
    EXPECT_EQ(info.height, 8);
    EXPECT_EQ(info.bit_count, 32);
    EXPECT_EQ(info.compression, dEncodingJPEG);

    // Each row of four holds the factors for x, y and z and then an offset. Here x comes from -y
    // and y from x, so 16 x 8 becomes 8 x 16.
    const float quarter[8] = {0, -1, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(dFPXImageFile::read_imageinfo(info, file_with_transform(dir, quarter).c_str()), 0);
    EXPECT_EQ(info.width, 8);
    EXPECT_EQ(info.height, 16);
    EXPECT_EQ(info.bit_count, 24);

    // The determinant is 1 x 4 - 2 x 2 = 0: the picture collapses onto a line and the matrix has
    // no inverse. Description, resolutions and read must all refuse it, and the read must leave no
    // image behind.
    const float flat[8] = {1, 2, 0, 0, 2, 4, 0, 0};
    const std::string singular = file_with_transform(dir, flat);
    EXPECT_EQ(dFPXImageFile::read_imageinfo(info, singular.c_str()), dErrMalformed);
    long w = 0, h = 0;
    EXPECT_EQ(dFPXImageFile::get_resolutions(w, h, singular.c_str()), dErrMalformed);
    dFPXImageFile file;
    EXPECT_EQ(file.read(singular.c_str(), -1), dErrMalformed);
    EXPECT_EQ(file.image(), nullptr);
}

TEST(FpxImageFile, RecognisesItsExtension) {
    struct Case {
        const char* path;
        // Only the end of the path counts, in either case: a dot in a folder name does not matter,
        // and the extension needs a dot before it.
        bool expected;
    } cases[] = {{"photo.FPX", true}, {"a.b/photo.fpx", true}, {"photo.fpx.bak", false},
                 {"photo", false},    {"fpx", false},          {"photo.FpX", true}};
    for (const auto& c : cases)
        EXPECT_EQ(dFPXImageFile::is_flashpix_file(c.path), c.expected) << c.path;
}

TEST(FpxImageFile, FailuresLeaveFilesAndImagesClean) {
    TempDir dir;
    const std::string keep = dir.write("keep.fpx", {'o', 'l', 'd'});
    dFPXImageFile empty;
    // The lack of an image has to be noticed before the target is opened for writing, or the old
    // contents would be lost.
    EXPECT_EQ(empty.write(keep.c_str()), dErrNoImage);
    EXPECT_EQ(TempDir::read(keep), (std::vector<unsigned char>{'o', 'l', 'd'}));
    const dDirectImage image = fpx_test_image(4, 4);
    EXPECT_EQ(write_fpx(image, dir.file("missing/folder.fpx")), dErrOpen);

    dFPXImageFile file;
    // Three bytes of text and a path with no file give the same code, dErrOpen; dErrMalformed is
    // for files that open but hold bad values.
    EXPECT_EQ(file.read(keep.c_str(), -1), dErrOpen);
    EXPECT_EQ(file.read(dir.file("none.fpx").c_str(), -1), dErrOpen);
    dImageInfo info;
    EXPECT_EQ(dFPXImageFile::read_imageinfo(info, keep.c_str()), dErrOpen);
    // No read on this object has succeeded, so there is nothing to describe.
    EXPECT_EQ(file.get_imageinfo(info), -1);
}

TEST(FpxImageFile, SavingOverAFileKeepsItsLinksAndAttributes) {
    TempDir dir;
    const std::string file = dir.write("linked.fpx", {'o', 'l', 'd'});
    const std::string other = dir.file("other.fpx");
    // Both names share one inode. Saving must write into that file: a new file renamed over the
    // first name would leave the second with the old bytes.
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    // Some file systems refuse user attributes, so the attribute is checked only where it could be
    // set.
    const bool tagged = ::setxattr(file.c_str(), "user.note", "kept", 4, 0) == 0;
    ASSERT_GT(write_fpx(fpx_test_image(16, 8), file), 0);
    EXPECT_TRUE(dFPXImageFile::is_flashpix_file(other.c_str()));
    EXPECT_EQ(TempDir::read(other), TempDir::read(file));
    // getxattr adds no terminator; the zeros after the 4 bytes end the string compared below.
    char note[8] = {};
    if (tagged) {
        EXPECT_EQ(::getxattr(file.c_str(), "user.note", note, sizeof note), 4);
    }
    EXPECT_EQ(std::string(note), tagged ? "kept" : "");
}

TEST(FpxImageFile, LockSerialisesOnlyAfterInitialize) {
    ASSERT_TRUE(dFPXImageFile::initialize(0));
    TempDir dir;
    const dDirectImage image = fpx_test_image(4, 4);
    EXPECT_GT(write_fpx(image, dir.file("locked.fpx")), 0);
    // Writing has to work both with the lock set up and after close() has taken it down.
    dFPXImageFile::close();
    EXPECT_GT(write_fpx(image, dir.file("unlocked.fpx")), 0);
}

TEST(FpxImageFile, ReadsTheSampleFiles) {
    const std::string folder = std::string(QUOR_TEST_DATA) + "/fpx/";
    dFPXImageFile colour;
    ASSERT_GT(colour.read((folder + "colour_jpeg.fpx").c_str(), -1), 0);
    EXPECT_EQ(colour.width(), 96);
    EXPECT_EQ(colour.encoding(), dEncodingJPEG);
    EXPECT_STREQ(colour.get_summary_info((folder + "colour_jpeg.fpx").c_str())->title, "Sample");
    dFPXImageFile grey;
    ASSERT_GT(grey.read((folder + "grey_alpha.fpx").c_str(), -1), 0);
    // Grey with alpha still comes back as a pseudo image, since its 16-bit pixels have room for
    // both.
    EXPECT_EQ(grey.image()->color_class(), dPseudoImageClass);
}

TEST(FpxImageFile, ShearBeyondAnyImageIsRefused) {
    TempDir dir;
    // This matrix has an inverse, unlike the flat one above, but 8 rows sheared by 20,000 each
    // spread 16 pixels to 16 + 8 x 20,000 = 160,016 across, so the size alone gets it refused.
    const float shear[8] = {1, 20000, 0, 0, 0, 1, 0, 0};
    dImageInfo info;
    EXPECT_EQ(dFPXImageFile::read_imageinfo(info, file_with_transform(dir, shear).c_str()),
              dErrMalformed);
}
