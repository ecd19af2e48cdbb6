#include <gtest/gtest.h>

#include <string>

#include "support/fpx_fixtures.h"
#include "support/temp_dir.h"
#include "toolkit/file_kind.h"
#include "toolkit/v_generic.h"
#include "toolkit/v_image_handle.h"

TEST(FlashPixLoader, ReadsOnlyTheEndingsItKnowsAtMost800Wide) {
    TempDir dir;
    const dDirectImage image = fpx_test_image(1000, 600);
    const std::string known = dir.file("photo.Fpx"), refused = dir.file("photo.FpX");
    ASSERT_GT(write_fpx(image, known), 0);
    ASSERT_GT(write_fpx(image, refused), 0);

    vGeneric loader;
    ASSERT_TRUE(loader.read_file(known.c_str()));
    EXPECT_EQ(loader.file_kind(), vFileFlashPix);
    EXPECT_EQ(loader.image_kind(), vImageKindTrueColour);
    EXPECT_EQ(loader.properties(), nullptr);
    int width = 0, height = 0;
    loader.size(width, height);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);

    EXPECT_FALSE(loader.read_file(refused.c_str()));
    EXPECT_FALSE(loader.is_valid());
}
