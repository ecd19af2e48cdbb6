/*
 * Checks how a palette image enters an image handle and what becomes of its indices, entries,
 * offset and screen. Images are installed through set_palette_image, changed through
 * loader_to_change() or the handle, and read back through loader(). A freshly installed image is
 * held as an alias, and a pixel change turns it into a toolkit image; both forms must answer
 * alike, so the transparency and copy tests run once on each and use rotate(0) as the switch. A
 * refused install must leave the earlier image in place.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "support/toolkit_fixtures.h"
#include "toolkit/v_image_handle.h"

namespace {

/// The alpha (flag) byte of palette entry i.
int flag_of(const vImageHandle& h, int i) {
    // Entries take four bytes, blue first and the flag last, so entry 7 has its flag at byte 31. A
    // flag of 0 means transparent and 255 opaque. Nothing is checked here: the handle must hold a
    // palette and i must lie below palette_size().
    return h.loader().palette_entries()[4 * i + 3];
}

/// A w × h image of `colours` usable entries whose pixel (0, 0) has mask 0.
std::unique_ptr<dPseudoImage> with_clear_corner(int w, int h, int colours) {
    auto image = make_pseudo(w, h, colours);
    // A pixel is 16 bits with the mask in the high byte and the index in the low one. The value 3
    // is therefore index 3 with mask 0, whereas 0xFF03 would be the same index with the mask set.
    image->pixels(0)[0] = 3;
    return image;
}

} // namespace

TEST(VImageHandlePalette, InstallsAPaletteImageWithItsTransparentEntry) {
    vImageHandle handle;
    handle.set_transparent_color(0x102030); // kept without an image
    auto image = with_clear_corner(4, 3, 255);
    // Mode 2 turns pixels with mask 0 into a transparent palette entry. The 255 usable entries
    // occupy 0 to 254, which leaves 255 free for it: pixel (0, 0) moves from index 3 to 255, while
    // its neighbour stays at 0.
    ASSERT_TRUE(handle.set_palette_image(image.get(), 2, 0, 0, 0, 0));

    // The caller's colormap got the added entry in the handle's colour.
    ASSERT_EQ(image->colormap()->size(), 256);
    const dColorPacket& added = (*image->colormap())[255];
    EXPECT_EQ(added.r, 0x10);
    EXPECT_EQ(added.g, 0x20);
    EXPECT_EQ(added.b, 0x30);
    EXPECT_EQ(added.flag, 0);

    EXPECT_TRUE(handle.loader().is_loaded());
    EXPECT_EQ(handle.loader().image_kind(), 2);
    EXPECT_EQ(handle.loader().palette_size(), 256);
    EXPECT_EQ(handle.loader().transparent_index(), 255);
    EXPECT_EQ(handle.loader().pixel_index(0, 0), 255);
    EXPECT_EQ(handle.loader().pixel_index(1, 0), 0);
    const uint8_t* e = handle.loader().palette_entries();
    // One comparison covers three bytes: none can exceed 255, so a sum of 765 is reached only if
    // all of them are 255.
    EXPECT_EQ(e[4 * 255] + e[4 * 255 + 1] + e[4 * 255 + 2], 3 * 255); // white in the alias
    EXPECT_EQ(flag_of(handle, 255), 0);
    EXPECT_EQ(e[4 * 7], 21); // entry 7 blue = 3 × 7
    EXPECT_EQ(flag_of(handle, 7), 255);

    // With every one of 256 entries usable there is no room: the image is opaque.
    auto full = with_clear_corner(4, 3, 256);
    ASSERT_TRUE(handle.set_palette_image(full.get(), 2, 0, 0, 0, 0));
    EXPECT_EQ(full->colormap()->size(), 256); // the caller's colormap gains no entry
    EXPECT_EQ(handle.loader().palette_size(), 256);
    EXPECT_EQ(handle.loader().transparent_index(), -1);
    // The pixel still has mask 0 but keeps index 3, because there is no transparent entry to send
    // it to.
    EXPECT_EQ(handle.loader().pixel_index(0, 0), 3);

    // Mode 1 leaves pixels and colormap alone.
    auto plain = with_clear_corner(4, 3, 8);
    ASSERT_TRUE(handle.set_palette_image(plain.get(), 1, 0, 0, 0, 0));
    EXPECT_EQ(plain->colormap()->size(), 8);
    EXPECT_EQ(handle.loader().palette_size(), 8);
    EXPECT_EQ(handle.loader().pixel_index(0, 0), 3);
}

TEST(VImageHandlePalette, InstallKeepsEveryIndexInPlace) {
    // Odd width and distinct indices per pixel, so a lost, shifted or repeated row shows.
    auto image = make_pseudo(37, 5, 256);
    // Stepping by 7 gives 37 different indices within a row, and 61 shifts each row against the
    // one above. Pixel (0, 1) gets 61, and pixel (36, 4) gets 252 + 244 = 496, which the mask cuts
    // to 240.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x)
            image->pixels(y)[x] = uint16_t(0xFF00 | ((x * 7 + y * 61) & 0xFF));
    vImageHandle handle;
    ASSERT_TRUE(handle.set_palette_image(image.get(), 1, 0, 0, 0, 0));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(handle.loader().pixel_index(x, y), (x * 7 + y * 61) & 0xFF) << x << ", " << y;
}

TEST(VImageHandlePalette, AFailedInstallKeepsTheOldImage) {
    vImageHandle handle;
    auto image = make_pseudo(4, 3, 8);
    // Position (2, 1) and 8 entries differ from what the failing calls bring, which is (0, 0) and
    // a colormap of 4. An install that replaced only part of the state before failing would show
    // in the checks at the end.
    ASSERT_TRUE(handle.set_palette_image(image.get(), 1, 2, 1, 10, 10));
    auto empty = std::make_unique<dPseudoImage>(); // no pixels: the alias refuses it
    empty->set_colormap(dColormap(4));
    EXPECT_FALSE(handle.set_palette_image(empty.get(), 1, 0, 0, 0, 0));
    EXPECT_FALSE(handle.set_palette_image(nullptr, 1, 0, 0, 0, 0));
    EXPECT_TRUE(handle.loader().is_loaded());
    EXPECT_EQ(handle.loader().palette_size(), 8);
    int x, y;
    handle.loader().offset(x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
}

// The screen and the position given at install carry into the pixel operations.
TEST(VImageHandlePalette, TurnsInsideTheScreenGivenAtInstall) {
    struct Case {
        int angle, left, top;
    };
    // The picture is 20 x 10 at (5, 2) in a 100 x 50 screen. Turned by 90 degrees, its left edge
    // is the old distance to the bottom, 50 - (2 + 10) = 38, and its top is the old left, 5.
    // Turned by 270, its left is the old top, 2, and its top is the old distance to the right, 100
    // - (5 + 20) = 75.
    for (const Case& c : {Case{90, 38, 5}, Case{270, 2, 75}}) {
        vImageHandle handle;
        auto image = make_pseudo(20, 10, 4);
        ASSERT_TRUE(handle.set_palette_image(image.get(), 1, 5, 2, 100, 50));
        ASSERT_TRUE(handle.loader_to_change()->rotate(c.angle));
        int x, y;
        handle.loader().offset(x, y);
        EXPECT_EQ(x, c.left) << c.angle;
        EXPECT_EQ(y, c.top) << c.angle;
        EXPECT_EQ(handle.width(), 50) << c.angle; // the screen
        EXPECT_EQ(handle.height(), 100) << c.angle;
    }

    // Offset and screen set afterwards count as well; a screen needs both sides positive.
    vImageHandle handle;
    auto image = make_pseudo(20, 10, 4);
    // A screen of 100 x 0 does not count as one, and the position is (0, 0). Reaching 38 and 5
    // again thus depends on the offset and screen set by the next two calls.
    ASSERT_TRUE(handle.set_palette_image(image.get(), 1, 0, 0, 100, 0));
    handle.loader_to_change()->set_offset(5, 2);
    handle.loader_to_change()->set_screen_size(100, 50);
    ASSERT_TRUE(handle.loader_to_change()->rotate(90));
    int x, y;
    handle.loader().offset(x, y);
    EXPECT_EQ(x, 38);
    EXPECT_EQ(y, 5);
}

// Each case runs on the alias and again after a pixel change made it a toolkit image.
TEST(VImageHandlePalette, TransparentEntriesAreAddedReplacedAndCleared) {
    for (bool toolkit_image : {false, true}) {
        vImageHandle handle;
        auto image = make_pseudo(4, 3, 8);
        ASSERT_TRUE(handle.set_palette_image(image.get(), 1, 0, 0, 0, 0));
        if (toolkit_image) {
            // A turn by 0 degrees moves no pixel but still converts the alias, so the checks below
            // can expect the same answers in both rounds.
            ASSERT_TRUE(handle.loader_to_change()->rotate(0));
        }

        // Adding keeps earlier transparent entries: 1 and 2 are both transparent afterwards, and
        // transparent_index() answers the first of them.
        EXPECT_TRUE(handle.loader_to_change()->add_transparent_index(1));
        EXPECT_TRUE(handle.loader_to_change()->add_transparent_index(2));
        EXPECT_EQ(flag_of(handle, 1), 0) << toolkit_image;
        EXPECT_EQ(flag_of(handle, 2), 0) << toolkit_image;
        EXPECT_EQ(handle.loader().transparent_index(), 1);
        // With 8 entries the valid indices are 0 to 7, so 8 and -1 are the nearest values that
        // must be refused.
        EXPECT_FALSE(handle.loader_to_change()->add_transparent_index(8));
        EXPECT_FALSE(handle.loader_to_change()->add_transparent_index(-1));

        EXPECT_TRUE(
            handle.loader_to_change()->set_transparent_index(3)); // the one transparent entry
        // Setting differs from adding: the entries made transparent earlier become opaque again,
        // and 3 is the index answered.
        EXPECT_EQ(flag_of(handle, 1), 255) << toolkit_image;
        EXPECT_EQ(handle.loader().transparent_index(), 3);

        handle.loader_to_change()->clear_transparent_index();
        EXPECT_EQ(handle.loader().transparent_index(), -1) << toolkit_image;
        EXPECT_EQ(handle.loader().transparency_kind(), 1) << toolkit_image;
    }
}

TEST(VImageHandlePalette, CopiesAreWholeAndIndependent) {
    vImageHandle empty;
    vImageHandle copy_of_empty(empty);
    EXPECT_FALSE(copy_of_empty.loader().is_loaded());

    for (bool toolkit_image : {false, true}) {
        vImageHandle source;
        auto image = make_pseudo(4, 3, 8);
        // One pixel gets an index of its own, 5, so that the copies below can be recognised by
        // their content and not just by their size.
        image->pixels(2)[3] = 0xFF05;
        ASSERT_TRUE(source.set_palette_image(image.get(), 1, 3, 4, 20, 20));
        if (toolkit_image) {
            ASSERT_TRUE(source.loader_to_change()->rotate(0));
        }
        // The value needs more than 16 bits; a copy that kept only the low half would answer 9.
        source.set_spare(7 * 65536 + 9);

        vImageHandle copy(source);
        ASSERT_TRUE(copy.loader().is_loaded()) << toolkit_image;
        EXPECT_EQ(copy.spare(), 7 * 65536 + 9);
        EXPECT_EQ(copy.loader().pixel_index(3, 2), 5);
        EXPECT_EQ(copy.loader().palette_size(), 8);
        int x, y;
        copy.loader().offset(x, y);
        EXPECT_EQ(x, 3);
        EXPECT_EQ(y, 4);
        EXPECT_EQ(copy.width(), source.width());

        // Only the copy is changed. The source must still have no transparent entry, and the two
        // palette pointers must differ, or the handles would share one palette.
        ASSERT_TRUE(copy.loader_to_change()->add_transparent_index(5));
        EXPECT_EQ(source.loader().transparent_index(), -1) << toolkit_image;
        EXPECT_NE(copy.loader().palette_entries(), source.loader().palette_entries());

        // Assigning from an empty handle empties the target.
        EXPECT_FALSE(copy.assign(empty));
        EXPECT_FALSE(copy.loader().is_loaded());
        EXPECT_TRUE(copy.assign(source));
        EXPECT_EQ(copy.loader().pixel_index(3, 2), 5);
    }
}

TEST(VImageHandlePalette, ATrueColourImageHasNoPalette) {
    vImageHandle handle;
    EXPECT_EQ(handle.loader().palette_size(), 0);
    EXPECT_EQ(handle.loader().palette_entries(), nullptr);
    ASSERT_TRUE(handle.set_image(make_direct(2, 2, 0xFF112233).release(), 1, 0, 0, 2, 2));
    EXPECT_EQ(handle.loader().image_kind(), 1);
    EXPECT_EQ(handle.loader().palette_size(), 0);
    EXPECT_EQ(handle.loader().palette_entries(), nullptr);
    // There is no palette to mark an entry in, so even index 0 is refused.
    EXPECT_FALSE(handle.loader_to_change()->add_transparent_index(0));
    vImageHandle copy(handle);
    EXPECT_EQ(copy.loader().image_kind(), 1);
}

namespace {

TEST(VImageHandlePalette, AnInstalledPaletteImageCanBeReducedToAGivenPalette) {
    vImageHandle handle;
    auto image = make_pseudo(4, 3, 8);
    ASSERT_TRUE(handle.set_palette_image(image.get(), 1, 0, 0, 0, 0));
    const unsigned char grey[4 * 4] = {0,   0,   0,   255, 85,  85,  85,  255,
                                       170, 170, 170, 255, 255, 255, 255, 255};
    // The palette arrives as a bare pointer, so the 4 in front of it has to match the number of
    // four-byte entries in `grey`. The result takes that palette, and its size drops from 8 to 4.
    ASSERT_TRUE(handle.reduce_colors(4, false, 0, 2, 4, grey));
    EXPECT_EQ(handle.loader().image_kind(), 2);
    EXPECT_EQ(handle.loader().palette_size(), 4);
    EXPECT_EQ(handle.width(), 4);
}

} // namespace
