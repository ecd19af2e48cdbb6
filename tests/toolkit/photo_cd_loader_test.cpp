/*
 * Reads a Photo CD file through the general loader and checks the kind, the true-colour result and
 * the 768 x 512 size of the Base resolution. A file without that resolution is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/pcd_bytes.h"
#include "support/temp_dir.h"
#include "toolkit/file_kind.h"
#include "toolkit/v_generic.h"
#include "toolkit/v_image_handle.h"

TEST(PhotoCdLoader, ReadsTheBaseResolutionThroughTheFallbackChain) {
    TempDir dir;
    vGeneric loader;
    ASSERT_TRUE(vLoaderReads(vLoaderPhotoCD));
    ASSERT_TRUE(loader.read_file(dir.write("photo.pcd", photo_cd_pac(3)).c_str()));
    EXPECT_EQ(loader.file_kind(), vFilePhotoCD);
    EXPECT_EQ(loader.image_kind(), vImageKindTrueColour);
    EXPECT_EQ(loader.properties(), nullptr);
    int width = 0, height = 0;
    loader.size(width, height);
    EXPECT_EQ(width, 768);
    EXPECT_EQ(height, 512);

    // Without the Base resolution the file is refused and the loader stays empty.
    EXPECT_FALSE(loader.read_file(dir.write("small.pcd", photo_cd_pac(2)).c_str()));
    // The same loader held the first picture until now: a failed read drops it rather than leaving
    // the old one in place.
    EXPECT_FALSE(loader.is_valid());
}
