// The image handle is the programs' one way to an image: every operation they call on it is a
// member of the handle under its own name, with its own arguments and result type, and
// answers "nothing" without an image. The calls below are written as the programs write
// them, so a member that moves elsewhere or changes its arguments stops this file compiling.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/model/image.h"
#include "platform/drawing/device_context.h"
#include "platform/files/cfile.h"
#include "support/temp_dir.h"
#include "support/toolkit_fixtures.h"
#include "toolkit/display/transparency_kind.h"
#include "toolkit/file_kind.h"
#include "toolkit/properties/image_prop.h"
#include "toolkit/properties/jpeg_prop.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/v_image_handle.h"

namespace {

/// The result of a call, which must be of the type the caller expects.
template <typename Expected, typename Result> Expected handle_answer(Result result) {
    // Result is deduced from a by-value parameter, so references and top-level const fall away,
    // but otherwise the types must match exactly. Without the assertion an operation answering int
    // where bool is expected would convert silently in the return below.
    static_assert(std::is_same_v<Expected, Result>, "the operation answers another type");
    return result;
}

/// The size and position answers of a handle, as (width, height, x, y).
std::array<int, 4> handle_geometry(const vImageHandle& handle) {
    // Starting at -1 tells a call that writes 0 apart from one that leaves its out parameters
    // untouched, which would show up here as -1.
    int w = -1, h = -1, x = -1, y = -1;
    handle.get_size(w, h);
    handle.get_offset(x, y);
    return {w, h, x, y};
}

} // namespace

TEST(VImageHandleNames, EveryOperationAnswersNothingWithoutAnImage) {
    TempDir scratch;
    const std::string path = scratch.file("never.png");
    vImageHandle handle;
    EXPECT_EQ(handle_geometry(handle), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(handle_answer<int>(handle.width()) + handle.height(), 0);
    EXPECT_EQ(handle_answer<int>(handle.transparency_kind()), 0);
    EXPECT_EQ(handle_answer<vImageProp*>(handle.properties()), nullptr);
    // Index 0 is a real palette entry, so "no index" has to be -1; the counts and kinds around it
    // use 0.
    EXPECT_EQ(handle_answer<int>(handle.pixel_index(0, 0)), -1);
    EXPECT_EQ(handle_answer<int>(handle.transparent_index()), -1);
    EXPECT_FALSE(handle_answer<bool>(handle.is_valid()));
    EXPECT_FALSE(handle_answer<bool>(handle.is_loaded()));
    EXPECT_FALSE(handle_answer<bool>(handle.data_ended_early()));
    EXPECT_EQ(handle_answer<int>(handle.image_kind()), 0);
    EXPECT_EQ(handle_answer<int>(handle.palette_size()), 0);
    EXPECT_EQ(handle_answer<const uint8_t*>(handle.palette_entries()), nullptr);
    EXPECT_EQ(handle_answer<dPseudoImage*>(handle.copy_palette_image()), nullptr);

    EXPECT_FALSE(handle_answer<bool>(handle.set_transparent_index(0)));
    EXPECT_FALSE(handle_answer<bool>(handle.set_transparent_color(0x00FF00)));
    EXPECT_FALSE(handle_answer<bool>(handle.reduce_colors(16, true, 0, 1, 0, nullptr)));
    EXPECT_FALSE(handle_answer<bool>(handle.resize(2, 2)));
    EXPECT_EQ(handle_answer<dImage*>(handle.detach_image()), nullptr);
    EXPECT_EQ(handle_answer<dPseudoImage*>(handle.detach_palette_image()), nullptr);
    EXPECT_FALSE(handle_answer<bool>(handle.rotate(90)));
    EXPECT_FALSE(handle_answer<bool>(handle.mirror_horizontal()));
    EXPECT_FALSE(handle_answer<bool>(handle.mirror_vertical()));
    EXPECT_FALSE(handle_answer<bool>(handle.crop(0, 0, 1, 1)));
    // These three calls have no result to compare, so the geometry read after them is the check:
    // the offset (1, 1) and the 8 x 8 screen must not stick to a handle without an image.
    handle.clear_transparent_index();
    handle.set_offset(1, 1);
    handle.set_screen_size(8, 8);
    EXPECT_EQ(handle_geometry(handle), (std::array<int, 4>{0, 0, 0, 0}));

    // The target starts in one known opaque colour. Both draws cover the whole 4 x 4 area, so a
    // changed pixel (1, 1) would mean that an empty handle had painted something.
    auto target = make_direct(4, 4, 0xFF123456);
    platform::DeviceContext dc(platform::SurfaceOf(target.get()));
    handle.draw(&dc, 0, 0, 4, 4, 0, 0, true, 1, false, nullptr);
    handle.draw_scaled(&dc, 0, 0, 4, 4, 0, 0, false, 2.0f, 2.0f, nullptr);
    EXPECT_EQ(target->pixels(1)[1], 0xFF123456u);

    EXPECT_EQ(handle_answer<int>(handle.save_gif(path.c_str(), nullptr)), 0);
    EXPECT_EQ(handle_answer<int>(handle.save_jpeg(path.c_str(), nullptr)), 0);
    EXPECT_EQ(handle_answer<int>(handle.save_png(path.c_str(), nullptr)), 0);
    EXPECT_EQ(handle_answer<int>(handle.save_bmp(path.c_str(), nullptr)), 0);
    // The file overloads get a file that is already open in memory, so the 0 they answer comes
    // from the lack of an image and not from a closed file.
    platform::CFile file;
    ASSERT_TRUE(file.OpenMemory());
    EXPECT_EQ(handle_answer<int>(handle.save_gif(&file, nullptr)), 0);
    EXPECT_EQ(handle_answer<int>(handle.save_jpeg(&file, nullptr)), 0);
    EXPECT_EQ(handle_answer<int>(handle.save_png(&file, nullptr)), 0);
    EXPECT_EQ(handle_answer<int>(handle.append_to_mimg(&file, nullptr, 3)), 0);

    vImageHandle other;
    EXPECT_FALSE(handle_answer<bool>(other.assign(handle)));
    // The copy is const on purpose: is_loaded() has to be callable through a const handle, and a
    // copy of an empty handle must be empty too.
    const vImageHandle copy(handle);
    EXPECT_FALSE(copy.is_loaded());
}

TEST(VImageHandleNames, EveryOperationReachesTheImage) {
    TempDir scratch;
    const std::string gif = scratch.file("a.gif"), jpeg = scratch.file("a.jpg"),
                      png = scratch.file("a.png"), bmp = scratch.file("a.bmp");
    vImageHandle handle;
    handle.set_monitor(nullptr);
    // set_image takes a raw pointer, so release() gives up ownership to the handle. The picture is
    // 4 x 3 at (1, 2) inside an 8 x 8 screen, and the size answered below is the screen's 8 x 8,
    // not the picture's.
    ASSERT_TRUE(handle_answer<bool>(
        handle.set_image(make_direct(4, 3, 0xFF204080).release(), 0, 1, 2, 8, 8)));
    EXPECT_EQ(handle_geometry(handle), (std::array<int, 4>{8, 8, 1, 2}));
    EXPECT_EQ(handle.transparency_kind(), 1);
    EXPECT_EQ(handle.image_kind(), vImageKindTrueColour);
    EXPECT_EQ(handle.pixel_index(1, 2), -1);

    // Saving through each format, by path and into an open file.
    vGifProp gif_prop;
    vJpegProp jpeg_prop;
    vPngProp png_prop;
    vBmpProp bmp_prop;
    // These formats are saved before GIF because a GIF save changes what the handle holds; run
    // afterwards, they would start from an image that already has a palette version.
    EXPECT_GT(handle.save_jpeg(jpeg.c_str(), &jpeg_prop), 0);
    EXPECT_GT(handle.save_png(png.c_str(), &png_prop), 0);
    EXPECT_GT(handle.save_bmp(bmp.c_str(), &bmp_prop), 0);
    platform::CFile open_file;
    ASSERT_TRUE(open_file.OpenMemory());
    EXPECT_GT(handle.save_jpeg(&open_file, &jpeg_prop), 0);
    ASSERT_TRUE(open_file.OpenMemory());
    EXPECT_GT(handle.save_png(&open_file, &png_prop), 0);
    platform::CFile container;
    // The container is opened for both reading and writing, since the picture appended here is
    // loaded back from position 0 further down. The 3 passed to the append is also the file kind
    // that load must report.
    ASSERT_TRUE(container.Open(scratch.file("a.mif"),
                               platform::CFile::modeCreate | platform::CFile::modeReadWrite));
    EXPECT_EQ(handle.append_to_mimg(&container, &png_prop, 3), 1);
    // A GIF save leaves the palette version of the image behind.
    EXPECT_GT(handle.save_gif(gif.c_str(), &gif_prop), 0);
    ASSERT_TRUE(open_file.OpenMemory());
    EXPECT_GT(handle.save_gif(&open_file, &gif_prop), 0);
    // The same pixel answered -1 before the GIF saves. An index of 0 or more shows that the
    // palette version stayed in the handle.
    EXPECT_GE(handle.pixel_index(1, 2), 0);

    // Loading each way, with the file kind by name beside it.
    EXPECT_EQ(handle_answer<vFileKind>(FileTypeFromExtension(gif.c_str())), 1);
    ASSERT_TRUE(handle_answer<bool>(handle.load_file(gif.c_str())));
    EXPECT_EQ(handle.file_kind(), 1);
    EXPECT_NE(handle.properties(), nullptr);
    ASSERT_TRUE(handle_answer<bool>(handle.load_from_mimg(&container, 0)));
    EXPECT_EQ(handle.file_kind(), 3);
    const std::vector<unsigned char> bytes = TempDir::read(png);
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    // The bytes are those of the PNG saved above. The width is now 4, the picture's own, so the 8
    // x 8 screen from set_image did not come back with the file.
    ASSERT_TRUE(handle_answer<bool>(handle.load_memory(data, int(bytes.size()))));
    EXPECT_EQ(handle.width(), 4);

    // Changes of a palette image.
    ASSERT_TRUE(handle.reduce_colors(4, true, 0, 1, 0, nullptr));
    EXPECT_GT(handle.palette_size(), 0);
    EXPECT_NE(handle.palette_entries(), nullptr);
    ASSERT_TRUE(handle.set_transparent_index(0));
    EXPECT_EQ(handle.transparent_index(), 0);
    EXPECT_TRUE(handle.set_transparent_color(0x00FF00));
    handle.clear_transparent_index();
    EXPECT_EQ(handle.transparent_index(), -1);
    // A 6 x 4 picture turned by 90 degrees becomes 4 x 6, hence the width of 4 after the turn. The
    // mirrors keep that size.
    ASSERT_TRUE(handle.resize(6, 4));
    EXPECT_EQ(handle.width(), 6);
    ASSERT_TRUE(handle.rotate(90));
    EXPECT_EQ(handle.width(), 4);
    EXPECT_TRUE(handle.mirror_horizontal());
    EXPECT_TRUE(handle.mirror_vertical());
    handle.set_screen_size(10, 10);
    handle.set_offset(2, 3);
    EXPECT_EQ(handle_geometry(handle), (std::array<int, 4>{10, 10, 2, 3}));
    // The crop takes left, top, right and bottom in screen coordinates. The 4 x 6 picture at (2,
    // 3) spans 2 to 6 and 3 to 9, so this box cuts away exactly the empty border and leaves 4 x 6
    // at (0, 0).
    ASSERT_TRUE(handle.crop(2, 3, 6, 9));
    EXPECT_EQ(handle_geometry(handle), (std::array<int, 4>{4, 6, 0, 0}));

    auto target = make_direct(4, 6, 0xFF000000);
    platform::DeviceContext dc(platform::SurfaceOf(target.get()));
    handle.draw(&dc, 0, 0, 4, 6, 0, 0, false, 0, true, nullptr);
    EXPECT_NE(target->pixels(1)[1], 0xFF000000u);
    // The pixel goes back to black so that draw_scaled has to change it itself; otherwise the
    // colour left by the first draw would satisfy the next check.
    target->pixels(1)[1] = 0xFF000000;
    handle.draw_scaled(&dc, 0, 0, 4, 6, 0, 0, true, 1.0f, 1.0f, nullptr);
    EXPECT_NE(target->pixels(1)[1], 0xFF000000u);

    // Copies, and palette images in and out.
    vImageHandle copy(handle);
    EXPECT_TRUE(copy.is_loaded());
    std::unique_ptr<dPseudoImage> palette(handle.copy_palette_image());
    ASSERT_NE(palette, nullptr);
    // Unlike set_image, this call gets a pointer that the caller keeps: `palette` still owns the
    // image and deletes it at the end of the test.
    ASSERT_TRUE(handle_answer<bool>(
        copy.set_palette_image(palette.get(), vTransparencyOpaque, 0, 0, 0, 0)));
    EXPECT_EQ(copy.image_kind(), vImageKindPalette);
    // Detaching passes ownership to the caller and leaves the handle invalid. The assign below
    // shows that such a handle can be filled again.
    std::unique_ptr<dPseudoImage> taken(copy.detach_palette_image());
    EXPECT_NE(taken, nullptr);
    EXPECT_FALSE(copy.is_valid());
    EXPECT_TRUE(handle_answer<bool>(copy.assign(handle)));

    std::unique_ptr<dImage> detached(handle.detach_image());
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(handle.width(), 0);
    copy.release();
    EXPECT_FALSE(copy.is_loaded());
}
