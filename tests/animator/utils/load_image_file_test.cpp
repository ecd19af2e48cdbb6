/*
 * Writes a small GIF and a small PNG into a temporary folder and loads both through LoadImageFile.
 * The GIF must come back as a palette image and the PNG as a true-colour one, each with a pixel
 * that proves the content. A path that cannot be opened and a null path both give null.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "animator/utils/load_image_file.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "support/gif_bytes.h"
#include "support/temp_dir.h"
#include "toolkit/v_image_handle.h"

namespace fs = std::filesystem;

namespace {

using Owned = std::unique_ptr<dImage, void (*)(dImage*)>;

} // namespace

TEST(LoadImageFile, GivesAPaletteImageOrATrueColourImage) {
    const TempDir scratch;
    const std::string gif = scratch.file("a.gif"), png = scratch.file("a.png");
    GifBytes g;
    g.start(4, 3, 2).image(4, 3, ramp(4, 3, 4)).end();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(gif, std::ios::binary)
        .write(reinterpret_cast<const char*>(g.b.data()), std::streamsize(g.b.size()));
    {
        auto direct = std::make_unique<dDirectImage>();
        direct->set_dimension(5, 2, nullptr);
        // Colours grow by one per column, so column 4 holds 0xFF102034, the value expected after
        // loading.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x)
                direct->pixels(y)[x] = 0xFF102030u + uint32_t(x);
        vImageHandle handle;
        ASSERT_TRUE(handle.set_image(direct.release(), 1, 0, 0, 5, 2));
        ASSERT_GT(handle.save_png(png.c_str(), nullptr), 0);
    }

    Owned palette(LoadImageFile(gif.c_str()), dDestroyImage);
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->type(), dPseudoImageType);
    EXPECT_EQ(palette->width(), 4);
    // The low byte of a palette pixel is its colour index.
    EXPECT_EQ(static_cast<dPseudoImage*>(palette.get())->pixels(0)[2] & 0xFF, 2);

    Owned colour(LoadImageFile(png.c_str()), dDestroyImage);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->type(), dDirectImageType);
    EXPECT_EQ(static_cast<dDirectImage*>(colour.get())->pixels(1)[4], 0xFF102034u);

    EXPECT_EQ(LoadImageFile("/nonexistent/a.gif"), nullptr);
    EXPECT_EQ(LoadImageFile(nullptr), nullptr);
}
