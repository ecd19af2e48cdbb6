/*
 * Encodes small JPEG files in memory and follows their properties through loading, copying and
 * saving. Bytes written by dJPGImageFile go into vGeneric, whose properties are compared with the
 * settings used; one picture is saved again and read back with the library's reader. Quality and
 * level run in opposite directions: quality 75 is level 25. The last two tests cut the data, one
 * before the picture data and one inside it, and expect a failed read from the first and a usable
 * picture from the second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/model/image.h"
#include "formats/jpeg/jpeg_image_file.h"
#include "support/temp_dir.h"
#include "support/toolkit_fixtures.h"
#include "toolkit/properties/image_prop.h"
#include "toolkit/properties/jpeg_prop.h"
#include "toolkit/v_generic.h"
#include "toolkit/v_image_handle.h"
#include "toolkit/vimage.h"

namespace {

// A 24 x 16 JPEG at the given luminance level, with an Exif record when make is given.
std::vector<uint8_t> jpeg_bytes(int level, const char* make) {
    auto image = make_direct(24, 16, 0xFF4080C0);
    dJPGImageInfo info;
    info.set_q_level(level);
    info.set_comment("note", 4);
    dJPGImageFile file;
    file.set_imageinfo(info);
    if (make) {
        dTiffInfo tiff;
        tiff.set_text(&tiff.make, make, uint32_t(std::strlen(make)));
        ExifDirInfo exif;
        exif.ExifVersion.Set("0210", 4);
        file.Set_Exif(&tiff, &exif, nullptr);
    }
    file.set_image(image.get(), false);
    std::vector<uint8_t> bytes(1 << 16);
    bytes.resize(size_t(file.write(bytes.data(), int(bytes.size()))));
    return bytes;
}

TEST(VJpegProp, SamplingAndCopies) {
    vJpegProp p;
    EXPECT_FALSE(p.set_sampling(3, 3));
    EXPECT_EQ(p.h_sampling, 2);
    EXPECT_EQ(p.v_sampling, 1);
    // Unlike 3 x 3, this pair is taken; the refused 0 x 1 after it must leave it alone, which the
    // h_sampling of 4 copied into q at the end shows.
    EXPECT_TRUE(p.set_sampling(4, 2));
    EXPECT_FALSE(p.set_sampling(0, 1));
    p.set_quality(75);
    EXPECT_EQ(p.y_level, 25);
    EXPECT_EQ(p.c_level, 25);

    vGifProp gif;
    gif.x_resolution = 150;
    gif.set_blob("abc", 3);
    vJpegProp q;
    // From properties of another kind q takes the resolution and the blob, while its sampling
    // stays at the initial 2.
    ASSERT_TRUE(q.copy_from(&gif));
    EXPECT_EQ(q.x_resolution, 150);
    EXPECT_EQ(q.blob()->size(), 3);
    EXPECT_EQ(q.h_sampling, 2);

    dTiffInfo tiff;
    ExifDirInfo exif;
    ASSERT_TRUE(p.set_tiff_info(&tiff));
    ASSERT_TRUE(q.copy_from(&p));
    EXPECT_EQ(q.tiff_info(), nullptr); // one record alone is not copied
    ASSERT_TRUE(p.set_exif(&exif));
    ASSERT_TRUE(q.copy_from(&p));
    EXPECT_NE(q.tiff_info(), nullptr);
    EXPECT_NE(q.exif(), nullptr);
    EXPECT_EQ(q.h_sampling, 4);
}

TEST(JpegLoader, ReadsJpegWithItsPropertiesAndSavesIt) {
    const auto bytes = jpeg_bytes(60, "Maker");
    ASSERT_FALSE(bytes.empty());
    vGeneric loader;
    ASSERT_TRUE(loader.read_memory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    EXPECT_EQ(loader.file_kind(), vFileJPEG);
    ASSERT_NE(loader.properties(), nullptr);
    ASSERT_EQ(loader.properties()->kind(), vPropJpeg);
    const auto* props = static_cast<const vJpegProp*>(loader.properties());
    EXPECT_EQ(props->y_level, 60);
    EXPECT_EQ(props->components, 3);
    ASSERT_NE(props->exif(), nullptr);
    ASSERT_NE(props->blob(), nullptr);
    EXPECT_EQ(props->blob()->size(), 5); // the comment and its terminator

    // The caller's quality wins over the file's; the Exif record is kept.
    const TempDir scratch;
    const std::string path = scratch.file("saved.jpg");
    vJpegProp caller;
    caller.set_quality(90);
    ASSERT_GT(loader.save_jpeg(path.c_str(), &caller), 0);
    dJPGImageFile again;
    ASSERT_EQ(again.read(path.c_str()), 24 * 16);
    // Quality 90 gives level 100 - 90 = 10; a 60 here would mean that the file's own level was
    // kept.
    EXPECT_EQ(again.info().y_qtable.get_q_level(), 10);
    ASSERT_NE(again.tiff_info(), nullptr);
    EXPECT_EQ(std::string(again.tiff_info()->make.text, 5), "Maker");
    EXPECT_EQ(again.com_bytes(), 5);

    vGeneric from_path;
    ASSERT_TRUE(from_path.read_file(path.c_str()));
    EXPECT_EQ(from_path.file_kind(), vFileJPEG);
}

TEST(JpegLoader, DamagedJpegLeavesTheLoaderEmpty) {
    auto bytes = jpeg_bytes(50, nullptr);
    // At 120 bytes the file ends before its picture data, so there are no pixels to keep and the
    // read fails as a whole.
    bytes.resize(120);
    vGeneric loader;
    EXPECT_FALSE(
        loader.read_memory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    EXPECT_FALSE(loader.is_valid());
}

TEST(JpegLoader, TheHandleTellsWhetherTheLastFileEndedEarly) {
    // Stripes give the picture data most of the file, so that cutting it keeps the header.
    auto image = make_direct(64, 64, 0xFF000000);
    // The squares are 4 pixels wide: (3, 0) gives 0 and is blue, (4, 0) gives 1 and is white, (4,
    // 4) gives 2 and is blue again.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image->pixels(y)[x] = (x / 4 + y / 4) % 2 ? 0xFFFFFFFF : 0xFF2040C0;
    dJPGImageInfo settings;
    dJPGImageFile file;
    file.set_imageinfo(settings);
    file.set_image(image.get(), false);
    std::vector<uint8_t> whole(1 << 16);
    // A negative result becomes 0, as its conversion to size_t would ask for a huge vector; the
    // size check below then stops the test.
    whole.resize(size_t(std::max(file.write(whole.data(), int(whole.size())), 0L)));
    ASSERT_GT(whole.size(), 1000u);
    const TempDir scratch;
    const std::string cut = scratch.write(
        "cut.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() * 3 / 4)));
    const std::string complete = scratch.write("whole.jpg", whole);

    vImageHandle handle;
    ASSERT_TRUE(handle.load_file(cut.c_str()));
    EXPECT_EQ(handle.width(), 64);
    EXPECT_TRUE(handle.loader().data_ended_early());
    // The same handle loads the cut file first and the whole one second, so a flag left over from
    // the first load would show here.
    ASSERT_TRUE(handle.load_file(complete.c_str()));
    EXPECT_FALSE(handle.loader().data_ended_early());
}

} // namespace
