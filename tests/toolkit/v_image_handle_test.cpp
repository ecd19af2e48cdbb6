/*
 * Runs an image handle through its life with real files: load, change, draw, save, copy, detach
 * and release, and the status a failed load or save leaves behind. The fixture writes test
 * pictures to a single scratch file and has one empty handle ready. Reading goes through loader(),
 * which works on an empty handle, while loader_to_change() answers null until the handle has held
 * an image, so a test must fill the handle before changing anything through it. Expected pixel
 * positions are worked out from the picture before the change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "platform/drawing/device_context.h"
#include "platform/drawing/screen_depth.h"
#include "support/gif_bytes.h"
#include "support/png_fixtures.h"
#include "support/temp_dir.h"
#include "support/toolkit_fixtures.h"
#include "toolkit/properties/image_prop.h"
#include "toolkit/v_generic.h"
#include "toolkit/v_image_handle.h"

namespace fs = std::filesystem;

namespace {

class VImageHandle : public testing::Test {
  protected:
    // Each call uses the same file name and updates path_, whose characters the result points to,
    // so the pointer is good only until the next write or the end of the test. The name has no
    // extension, so the loader has to tell the format from the bytes.
    const char* write(const Bytes& bytes) {
        path_ = scratch_.write("picture", bytes);
        return path_.c_str();
    }
    // Two frames of the full 4 x 3 size, the second with a different ramp, are what makes the GIF
    // count as animated.
    Bytes animated() {
        GifBytes g;
        g.start(4, 3, 2).image(4, 3, ramp(4, 3, 4)).image(4, 3, ramp(4, 3, 3)).end();
        return g.b;
    }

    // This member must stay above path_: members are initialised in the order of declaration, and
    // path_ asks it for a file name.
    TempDir scratch_;
    vImageHandle handle;
    std::string path_ = scratch_.file("picture");
};

} // namespace

TEST_F(VImageHandle, LoadsAFileAndRecordsItsLength) {
    Bytes bytes = animated();
    ASSERT_TRUE(handle.load_file(write(bytes)));
    EXPECT_EQ(handle.width(), 4);
    EXPECT_EQ(handle.height(), 3);
    EXPECT_EQ(handle.file_kind(), 1);
    EXPECT_TRUE(handle.loader().is_animated());

    // The animated GIF keeps its frames in the alias: no colour reduction there, but a
    // resize turns it into one toolkit image first.
    EXPECT_FALSE(handle.reduce_colors(16, true, 0, 1, 0, nullptr));
    EXPECT_TRUE(handle.loader_to_change()->resize(8, 6));
    EXPECT_FALSE(handle.loader().is_animated());
    EXPECT_EQ(handle.width(), 8);

    // A failed load does not keep the previous picture: the handle ends up invalid, with width and
    // file kind 0.
    EXPECT_FALSE(handle.load_file("/nonexistent/a.gif"));
    EXPECT_FALSE(handle.loader().is_valid());
    EXPECT_EQ(handle.width(), 0);
    EXPECT_EQ(handle.file_kind(), 0);
}

TEST_F(VImageHandle, ATrueColourLoadDecodesGreyAndPaletteFilesIntoTrueColourPixels) {
    using namespace png_fixture;
    Bytes key;
    // The tRNS chunk of a grey PNG holds one 16-bit sample, so the four zero bytes written here
    // are cut to two.
    put32(key, 0);
    key.resize(2); // the grey level 0 is transparent
    // Grey level 0 is the transparent one and comes out as all zeros, while 128 becomes opaque
    // 808080. In the palette file each pixel takes 2 bits: 0x10 is 00 01 00 00, so the three
    // pixels have indices 0, 1, 0, and entry 0 (10, 20, 30) becomes FF0A141E.
    const struct {
        const char* name;
        Bytes bytes;
        uint32_t pixels[3];
    } cases[] = {
        {"grey",
         file({ihdr(3, 1, 8, 0), chunk("tRNS", key), idat({{0, 128, 255}})}),
         {0x00000000u, 0xFF808080u, 0xFFFFFFFFu}},
        {"palette",
         file({ihdr(3, 1, 2, 3), chunk("PLTE", {10, 20, 30, 40, 50, 60}), idat({{0x10}})}),
         {0xFF0A141Eu, 0xFF28323Cu, 0xFF0A141Eu}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(handle.load_true_colour_file(write(c.bytes)));
        // Nothing of palette indices is held beside the picture.
        EXPECT_EQ(std::unique_ptr<dPseudoImage>(handle.loader().copy_palette_image()), nullptr);
        // Detaching takes the picture out of the handle, so the plain load below starts from an
        // emptied handle. The cast gives null for any other kind of image, which makes it the
        // check for true colour.
        std::unique_ptr<dImage> image(handle.loader_to_change()->detach_image());
        auto* direct = dynamic_cast<dDirectImage*>(image.get());
        ASSERT_NE(direct, nullptr);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(direct->pixels(0)[x], c.pixels[x]) << x;
        // The plain load keeps the indices.
        ASSERT_TRUE(handle.load_file(write(c.bytes)));
        EXPECT_NE(std::unique_ptr<dPseudoImage>(handle.loader().copy_palette_image()), nullptr);
    }
}

TEST_F(VImageHandle, ReduceDetachAndTheEmptyHandle) {
    auto image = make_direct(4, 4, 0xFF204080);
    image->pixels(0)[0] = 0xFF000000;
    ASSERT_TRUE(handle.set_image(image.release(), 0, 0, 0, 4, 4));
    EXPECT_EQ(handle.loader().transparency_kind(), 1);
    EXPECT_EQ(handle.loader().pixel_index(0, 0), -1);
    // Both counts are refused, and a refusal must not leave a half-made palette: the index stays
    // -1. The reduction to 16 colours then works on the untouched image.
    for (int colours : {1, 257}) {
        EXPECT_FALSE(handle.reduce_colors(colours, true, 0, 1, 0, nullptr)) << colours;
        EXPECT_EQ(handle.loader().pixel_index(0, 0), -1); // still true colour
    }
    ASSERT_TRUE(handle.reduce_colors(16, true, 0, 1, 0, nullptr));
    EXPECT_GE(handle.loader().pixel_index(0, 0), 0);

    std::unique_ptr<dImage> detached(handle.loader_to_change()->detach_image());
    ASSERT_NE(detached, nullptr);
    // Although the handle was reduced to 16 colours, detach_image still hands out a true-colour
    // image.
    EXPECT_EQ(detached->type(), dDirectImageType);
    EXPECT_EQ(handle.width() + handle.height(), 0);
    // A second detach answers null and does not fail, because the emptied handle still has a
    // loader. A handle that never held an image has none, as the last check of this test shows.
    EXPECT_EQ(handle.loader_to_change()->detach_image(), nullptr);

    vImageHandle empty;
    EXPECT_EQ(empty.save_png("/tmp/never.png", nullptr), 0);
    EXPECT_EQ(empty.properties(), nullptr);
    EXPECT_EQ(empty.loader().transparent_index(), -1);
    EXPECT_EQ(empty.loader_to_change(), nullptr);
}

TEST_F(VImageHandle, DrawsOnTrueColourAndPaletteDisplays) {
    Bytes bytes = animated();
    ASSERT_TRUE(handle.load_file(write(bytes)));
    for (int depth : {32, 8}) {
        platform::ScopedScreenDepth screen(depth);
        auto target = make_direct(8, 8, 0xFF123456);
        platform::DeviceContext dc(platform::SurfaceOf(target.get()));
        // The box runs from (2, 2) up to but not including (6, 5), which is exactly the 4 x 3
        // picture. Source pixel (1, 0) lands in column 3 of row 2, and row 5 lies just below the
        // picture and must keep the background.
        handle.loader_to_change()->draw(&dc, 2, 2, 6, 5, 0, 0, false, 0, true, nullptr);
        // Entry i of the grey table is (10i, 10i + 1, 10i + 2): pixel (1, 0) has index 1.
        uint32_t shown = target->pixels(2)[3] & 0xFFFFFF;
        // Only a difference from the background is required, so the check holds at both depths
        // whatever colour the 8-bit display settles on.
        EXPECT_NE(shown, 0x123456u) << depth;
        EXPECT_EQ(target->pixels(0)[0], 0xFF123456u) << depth;
        EXPECT_EQ(target->pixels(5)[2], 0xFF123456u) << depth;
    }
}

TEST_F(VImageHandle, GifSaveLeavesThePaletteVersion) {
    auto image = make_direct(3, 2, 0xFF00FF00);
    image->pixels(1)[2] = 0xFF0000FF;
    ASSERT_TRUE(handle.set_image(image.release(), 1, 0, 0, 3, 2));
    EXPECT_EQ(handle.loader().pixel_index(0, 0), -1);
    // Writing no bytes first creates an empty file and yields its path; the save then fills it. A
    // second handle reads it back, so the result is judged by the file and not by what the first
    // handle remembers.
    ASSERT_GT(handle.save_gif(write({}), nullptr), 0);
    EXPECT_GE(handle.loader().pixel_index(0, 0), 0);
    vImageHandle again;
    ASSERT_TRUE(again.load_file(path_.c_str()));
    EXPECT_EQ(again.file_kind(), 1);
    EXPECT_EQ(again.width(), 3);
}

TEST_F(VImageHandle, SavesAndReloadsWithTheFileSize) {
    auto image = make_direct(3, 2, 0xFF00FF00);
    ASSERT_TRUE(handle.set_image(image.release(), 1, 0, 0, 3, 2));
    const char* path = write({});
    const int written = handle.save_png(path, nullptr);
    ASSERT_GT(written, 0);
    vImageHandle again;
    ASSERT_TRUE(again.load_file(path));
    EXPECT_EQ(again.file_kind(), 3);
    ASSERT_NE(again.properties(), nullptr);
    // The size recorded at loading has to equal the byte count the save returned, which ties the
    // two numbers to the same file.
    EXPECT_EQ(again.properties()->file_size(), written);
}

TEST_F(VImageHandle, TurnsMirrorsAndCropsAnAliasHeldPaletteImage) {
    EXPECT_EQ(handle.loader().image_kind(), 0);
    EXPECT_EQ(handle.loader_to_change(), nullptr);

    ASSERT_TRUE(handle.load_file(write(animated())));
    EXPECT_EQ(handle.loader().image_kind(), 2);
    int before[3][4];
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            before[y][x] = handle.loader().pixel_index(x, y);

    // An angle of 45 degrees is refused. The picture must survive that, since the pixels after the
    // next turn are compared with those taken before it.
    EXPECT_FALSE(handle.loader_to_change()->rotate(45));
    ASSERT_TRUE(handle.loader_to_change()->rotate(90));
    EXPECT_EQ(handle.loader().image_kind(), 2);
    EXPECT_EQ(handle.width(), 3);
    EXPECT_EQ(handle.height(), 4);
    // A clockwise turn of a picture 3 rows high sends (x, y) to (2 - y, x): the top right pixel
    // (3, 0) ends up at (2, 3).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(handle.loader().pixel_index(2 - y, x), before[y][x]);

    ASSERT_TRUE(handle.loader_to_change()->mirror_vertical());
    // The old corner (0, 0) went to (2, 0) in the turn, and flipping the 4 rows takes it to (2,
    // 3). The crop then removes one column and one row before it, so it is found at (1, 2).
    EXPECT_EQ(handle.loader().pixel_index(2, 3), before[0][0]);
    ASSERT_TRUE(handle.loader_to_change()->crop(1, 1, 3, 4));
    EXPECT_EQ(handle.width(), 2);
    EXPECT_EQ(handle.height(), 3);
    EXPECT_EQ(handle.loader().pixel_index(1, 2), before[0][0]);
}

TEST(UlmKindToImageKind, MapsNoneAndPaletteAndTreatsTheRestAsTrueColour) {
    EXPECT_EQ(UlmKindToImageKind(0), 0);
    EXPECT_EQ(UlmKindToImageKind(6), 2);
    // Even the negative kind counts as true colour; only 0 means no image.
    for (int kind : {1, 2, 5, 7, -1})
        EXPECT_EQ(UlmKindToImageKind(kind), 1) << kind;
}

TEST_F(VImageHandle, HandsOutItsPaletteImageAsACopyOrForGood) {
    using Owned = std::unique_ptr<dPseudoImage, void (*)(dImage*)>;
    EXPECT_EQ(handle.loader().copy_palette_image(), nullptr);
    EXPECT_EQ(handle.loader_to_change(), nullptr);

    ASSERT_TRUE(handle.load_file(write(animated())));
    const int corner = handle.loader().pixel_index(3, 0);
    {
        Owned copy(handle.loader().copy_palette_image(), dDestroyImage);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->width(), 4);
        EXPECT_EQ(copy->height(), 3);
        // The low byte is the index and the high byte the mask, so the mask is stripped before
        // comparing.
        EXPECT_EQ(copy->pixels(0)[3] & 0xFF, corner);
        EXPECT_TRUE(handle.loader().is_valid());
    }
    // After a pixel change the image is a toolkit image; it is handed out the same way.
    ASSERT_TRUE(handle.loader_to_change()->rotate(90));
    // Unlike the copy above, detaching empties the handle. The corner pixel (3, 0) has moved to
    // (2, 3) by the turn, which is row 3, column 2 here.
    Owned detached(handle.loader_to_change()->detach_palette_image(), dDestroyImage);
    ASSERT_TRUE(detached);
    EXPECT_EQ(detached->width(), 3);
    EXPECT_EQ(detached->pixels(3)[2] & 0xFF, corner);
    EXPECT_FALSE(handle.loader().is_valid());
    EXPECT_EQ(handle.loader().copy_palette_image(), nullptr);
}

TEST_F(VImageHandle, ACopyKeepsTheFileKindAndProperties) {
    ASSERT_TRUE(handle.load_file(write(animated())));
    vImageHandle copy(handle);
    ASSERT_TRUE(copy.loader().is_loaded());
    EXPECT_EQ(copy.file_kind(), handle.file_kind());
    ASSERT_NE(copy.properties(), nullptr);
    // The copy has a properties object of its own with the same kind; a shared one would not
    // outlast the release of the source further down.
    EXPECT_NE(copy.properties(), handle.properties());
    EXPECT_EQ(copy.properties()->kind(), vPropGif);
    EXPECT_TRUE(copy.loader().is_animated());
    handle.release();
    EXPECT_EQ(copy.loader().pixel_index(2, 0), 2); // the copy lives on its own
}

TEST_F(VImageHandle, KeepsTheCauseOfTheLastFailedLoad) {
    const Bytes gif = animated();
    // Image data whose codes lie outside the coder's table.
    GifBytes garbled;
    // The data starts with a code size of 2 and a block of three bytes, closed by 0. Codes are
    // then read 3 bits at a time, so the first is 7, while clear is 4 and end is 5.
    garbled.start(4, 3).descriptor(0, 0, 4, 3).raw({2, 3, 0xFF, 0xFF, 0xFF, 0}).end();
    const Bytes unknown = {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    struct Case {
        const char* name;
        Bytes bytes;
        int status;
    };
    for (const Case& c :
         {Case{"whole", gif, 0}, Case{"garbled", garbled.b, -9}, Case{"unknown", unknown, -100}}) {
        // The bytes go in once as a file and once from memory, and both ways must give the same
        // status. Each load overwrites the status of the one before.
        EXPECT_EQ(handle.load_file(write(c.bytes)), c.status == 0) << c.name;
        EXPECT_EQ(handle.last_status(), c.status) << c.name;
        EXPECT_EQ(
            handle.load_memory(reinterpret_cast<const char*>(c.bytes.data()), int(c.bytes.size())),
            c.status == 0)
            << c.name;
        EXPECT_EQ(handle.last_status(), c.status) << c.name;
    }
    EXPECT_FALSE(handle.load_file("/nonexistent/folder/picture.gif"));
    EXPECT_EQ(handle.last_status(), -3);
    EXPECT_FALSE(handle.load_memory(nullptr, 0));
    EXPECT_EQ(handle.last_status(), -5);
}

TEST_F(VImageHandle, KeepsTheCauseOfTheLastFailedSave) {
    EXPECT_EQ(handle.save_png(write({}), nullptr), 0);
    EXPECT_EQ(handle.last_status(), -5); // nothing to save

    ASSERT_TRUE(handle.set_image(make_direct(3, 2, 0xFF00FF00).release(), 1, 0, 0, 3, 2));
    for (const char* format : {"png", "gif", "bmp"}) {
        const std::string missing = "/nonexistent/folder/picture." + std::string(format);
        const int written = format[0] == 'p'   ? handle.save_png(missing.c_str(), nullptr)
                            : format[0] == 'g' ? handle.save_gif(missing.c_str(), nullptr)
                                               : handle.save_bmp(missing.c_str(), nullptr);
        // A failed save may answer 0 or a negative number, so the cause is read from last_status()
        // and not from the result.
        EXPECT_LE(written, 0) << format;
        EXPECT_EQ(handle.last_status(), -3) << format;
    }
    // A save that works sets the status back to 0, so an old failure does not linger.
    EXPECT_GT(handle.save_png(path_.c_str(), nullptr), 0);
    EXPECT_EQ(handle.last_status(), 0);
}
