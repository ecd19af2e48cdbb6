// The TIFF property object copies the records it is given, never shares them.

#include <gtest/gtest.h>

#include "formats/tiff/tiff_image_info.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/properties/tiff_prop.h"

namespace {

TEST(TiffProp, RecordsAreCopiedFromInfoAndFromAnotherObject) {
    dTIFImageInfo info;
    _STiffInfo tiff{};
    char artist[] = "someone";
    // The count includes the terminating NUL: sizeof gives 8 for seven letters.
    tiff.artist = {sizeof artist, artist};
    ASSERT_TRUE(info.set_tiff_info(&tiff));
    ExifDirInfo exif;
    exif.ExifVersion.Set("0220", 4);
    ASSERT_TRUE(info.Set_exif(&exif));
    info.x_resolution = 200.0f;

    vTiffProp first;
    ASSERT_TRUE(first.init_from_info(&info));
    EXPECT_FLOAT_EQ(first.x_resolution, 200.0f);
    ASSERT_NE(first.tiff_info(), nullptr);
    // Different addresses with the same contents show a copy and not a borrowed pointer.
    EXPECT_NE(first.tiff_info(), info.tiff_info());
    EXPECT_STREQ(first.tiff_info()->artist.text, "someone");
    ASSERT_NE(first.exif(), nullptr);
    EXPECT_EQ(first.exif()->ExifVersion.count(), 4);

    vTiffProp second;
    ASSERT_TRUE(second.copy_from(&first));
    EXPECT_NE(second.tiff_info(), first.tiff_info());
    // The text inside the record has to be duplicated as well; copying the struct alone would
    // leave both objects pointing at one string.
    EXPECT_NE(second.tiff_info()->artist.text, first.tiff_info()->artist.text);
    EXPECT_NE(second.exif(), first.exif());

    // Another kind gives only the base values.
    vPngProp png;
    png.x_resolution = 96.0f;
    ASSERT_TRUE(second.copy_from(&png));
    EXPECT_FLOAT_EQ(second.x_resolution, 96.0f);
    // The record taken from first outlasts a copy from a kind that has none to give.
    EXPECT_NE(second.tiff_info(), nullptr);
    // A null record is refused by the return value.
    EXPECT_FALSE(second.set_exif(nullptr));
}

} // namespace
