/*
 * Exercises vImage without drawing: loading and detaching, transparency, conversion between
 * palette and true colour, colour reduction and resizing, plus the mapping of library status
 * codes. The image tests load a small picture with known pixels, change or convert it, and read
 * back its kind, geometry or pixels. Refused calls are checked as well as successful ones. Images
 * that come out of detach, to_pseudo and to_direct belong to the caller, so the tests wrap them in
 * a unique_ptr with the matching library destroy function.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/model/image_exports.h"
#include "support/toolkit_fixtures.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/status_code.h"
#include "toolkit/vimage.h"

namespace {

/// A 4-bit palette DIB; the toolkit keeps no class of its own for that depth.
class Index4Dib : public kroIndexDib {
  public:
    // No test here mirrors a 4-bit DIB, so the override only reports failure.
    bool mirror_horizontal() override { return false; }
};

/// Hands a fixture image to a vImage, which destroys it through the library.
dDirectImage* adopt(std::unique_ptr<dDirectImage> image) {
    // The parameter destroys the fixture image when the call ends, so only the returned image
    // survives, and the caller must pass it on to an owner.
    dDirectImage* copy = dCreateDirectImage(image.get());
    return copy;
}

/// A w × h true-colour image whose pixels differ: a small photo.
dDirectImage* photo(int w, int h) {
    auto image = make_direct(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->pixels(y)[x] = 0xFF000000u | uint32_t(x * 255 / w) << 16 |
                                  uint32_t(y * 255 / h) << 8 | uint32_t((x + y) % 256);
    return adopt(std::move(image));
}

} // namespace

TEST(VImage, TrueColourTransparencyKinds) {
    // A hint of 0 makes set_image judge by alpha: all 255 gives kind 1, only 0 and 255 mixed gives
    // kind 2, and a value between them, such as 0x80, gives kind 3.
    struct Case {
        uint32_t a, b;
        int kind;
    } cases[] = {{0xFF, 0xFF, 1}, {0xFF, 0x00, 2}, {0x80, 0xFF, 3}, {0x00, 0x80, 3}};
    for (const Case& c : cases) {
        auto image = make_direct(2, 1, 0x00102030);
        image->pixels(0)[0] |= c.a << 24;
        image->pixels(0)[1] |= c.b << 24;
        vImage v;
        ASSERT_TRUE(v.set_image(adopt(std::move(image)), 0, 0, 0, 0, 0));
        EXPECT_EQ(v.transparency_kind(), c.kind) << c.a << " " << c.b;
        // A true-colour image has no palette, so both index queries answer -1.
        EXPECT_EQ(v.pixel_index(0, 0), -1);
        EXPECT_EQ(v.transparent_index(), -1);
        EXPECT_FALSE(v.set_transparent_index(0));
    }
    vImage hinted;
    ASSERT_TRUE(hinted.set_image(photo(2, 2), 3, 0, 0, 0, 0));
    EXPECT_EQ(hinted.transparency_kind(), 3); // the hint is trusted
}

TEST(VImage, LogicalScreenHoldsTheImage) {
    vImage v;
    // The 5-wide screen grows to hold the image, since 2 + 4 = 6; the height stays 10, as 1 + 3 =
    // 4 fits.
    ASSERT_TRUE(v.set_image(photo(4, 3), 1, 2, 1, 5, 10));
    int a, b;
    v.size(a, b);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 10);
    v.image_size(a, b);
    EXPECT_EQ(a * 10 + b, 43);
    v.offset(a, b);
    EXPECT_EQ(a * 10 + b, 21);
    // The cast picks the true-colour overload. A failed load also drops the image held before.
    EXPECT_FALSE(v.set_image(static_cast<dDirectImage*>(nullptr), 1, 0, 0, 0, 0));
    EXPECT_FALSE(v.loaded());
    v.size(a, b);
    EXPECT_EQ(a + b, 0);
    EXPECT_EQ(v.detach(), nullptr);
}

TEST(VImage, PaletteImagesAsDibs) {
    auto image = make_pseudo(3, 1, 4);
    image->pixels(0)[0] = 0xFF02;
    image->pixels(0)[1] = 0x0001; // transparent
    vImage keyed, kept;
    // Kind 2 moves the pixel with alpha 0 to a new entry after the palette's four, index 4; kind 1
    // ignores alpha and keeps index 1.
    ASSERT_TRUE(keyed.set_image(image.get(), 2, false, 0, 0, 3, 1));
    ASSERT_TRUE(kept.set_image(image.get(), 1, false, 0, 0, 3, 1));
    EXPECT_TRUE(keyed.is_palette());
    EXPECT_EQ(keyed.pixel_index(1, 0), 4); // the added transparent entry
    EXPECT_EQ(keyed.transparent_index(), 4);
    EXPECT_EQ(keyed.transparency_kind(), 2);
    EXPECT_EQ(kept.pixel_index(1, 0), 1);
    EXPECT_EQ(kept.transparency_kind(), 1);

    EXPECT_TRUE(keyed.set_transparent_color(0x00ABCDEF));
    EXPECT_EQ(keyed.dib()->colour_table()[4].rgbRed, 0xAB);
    // With kind 1 there is no transparent entry to recolour, so the call fails; choosing an index
    // next turns the image into kind 2.
    EXPECT_FALSE(kept.set_transparent_color(0));
    EXPECT_TRUE(kept.set_transparent_index(2));
    EXPECT_EQ(kept.transparent_index(), 2);
    EXPECT_EQ(kept.transparency_kind(), 2);

    // Detaching a palette image expands it; transparent pixels keep alpha 0.
    std::unique_ptr<dImage, void (*)(dImage*)> detached(keyed.detach(), dDestroyImage);
    ASSERT_TRUE(detached);
    EXPECT_FALSE(keyed.loaded());
    auto* direct = static_cast<dDirectImage*>(detached.get());
    EXPECT_EQ(direct->pixels(0)[0], 0xFF020406u);
    EXPECT_EQ(direct->pixels(0)[1] >> 24, 0u);
}

TEST(VImage, ConversionsOfA4BitDib) {
    RGBQUAD table[16] = {};
    for (int i = 0; i < 16; ++i)
        table[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 255};
    table[3].rgbReserved = 0;
    // Width 5: the fifth pixel is the high nibble of the third byte; rows stored bottom-up.
    uint8_t rows[2 * 4] = {0x00, 0x00, 0x00, 0, 0x12, 0x3F, 0x50, 0};
    auto* dib = new Index4Dib;
    ASSERT_TRUE(dib->create(5, 2, 4, 16, table, false, rows));
    vImage v;
    ASSERT_TRUE(v.set_image(dib, 0, 0, 0, 0));

    std::unique_ptr<dPseudoImage, void (*)(dPseudoImage*)> pseudo(v.to_pseudo(),
                                                                  dDestroyPseudoImage);
    ASSERT_TRUE(pseudo);
    // Transparent entry 3 yields alpha 0 but keeps its index here, and keeps its colour in the
    // true-colour form below.
    const uint16_t expected[5] = {0xFF01, 0xFF02, 0x0003, 0xFF0F, 0xFF05};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(pseudo->pixels(0)[x], expected[x]) << x;
    EXPECT_EQ(pseudo->colormap()->size(), 16);
    EXPECT_EQ((*pseudo->colormap())[3].flag, 0);
    EXPECT_EQ((*pseudo->colormap())[3].id, 3);

    std::unique_ptr<dDirectImage, void (*)(dDirectImage*)> direct(v.to_direct(),
                                                                  dDestroyDirectImage);
    EXPECT_EQ(direct->pixels(0)[4], 0xFF050505u);
    EXPECT_EQ(direct->pixels(0)[2], 0x00030303u);
    EXPECT_EQ(direct->pixels(1)[0], 0xFF000000u);
}

TEST(VImage, ReduceColours) {
    vImage v;
    ASSERT_TRUE(v.set_image(photo(64, 48), 0, 3, 4, 100, 100));
    EXPECT_FALSE(v.reduce_colors(3, true, 0, 1, 0, nullptr, nullptr)); // octree needs 4
    EXPECT_FALSE(v.reduce_colors(257, true, 0, 1, 0, nullptr, nullptr));
    EXPECT_FALSE(v.reduce_colors(16, true, 4, 0, 0, nullptr, nullptr));
    EXPECT_FALSE(v.reduce_colors(16, true, 0, 3, 0, nullptr, nullptr));
    EXPECT_FALSE(v.is_palette()); // failures change nothing

    // Reducing drops the logical screen: the image loaded at (3, 4) on 100 × 100 ends at the
    // origin of a 64 × 48 screen.
    ASSERT_TRUE(v.reduce_colors(256, true, 0, 1, 0, nullptr, nullptr));
    EXPECT_TRUE(v.is_palette());
    EXPECT_LE(v.dib()->colour_count(), 256);
    int a, b;
    v.offset(a, b);
    EXPECT_EQ(a + b, 0);
    v.size(a, b);
    EXPECT_EQ(a, 64);
    EXPECT_EQ(b, 48);

    // Colour cubes: the colour count picks the levels.
    for (auto [colours, entries] : {std::pair{256, 216}, {125, 125}, {8, 8}}) {
        vImage cube;
        ASSERT_TRUE(cube.set_image(photo(16, 16), 1, 0, 0, 0, 0));
        ASSERT_TRUE(cube.reduce_colors(colours, false, 2, 0, 0, nullptr, nullptr)) << colours;
        EXPECT_EQ(cube.dib()->colour_count(), entries) << colours;
    }

    // A given palette, with the transparency kept.
    auto keyed = make_direct(2, 1, 0xFFF0F0F0);
    keyed->pixels(0)[1] = 0x00000000;
    vImage given;
    ASSERT_TRUE(given.set_image(adopt(std::move(keyed)), 0, 0, 0, 0, 0));
    // Four bytes per entry, black then white. 0xF0F0F0 lies nearest to white, hence index 1 below.
    const unsigned char entries[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    ASSERT_TRUE(given.reduce_colors(2, true, 0, 2, 2, entries, nullptr));
    EXPECT_EQ(given.pixel_index(0, 0), 1);
    EXPECT_EQ(given.pixel_index(1, 0), given.transparent_index());
    EXPECT_EQ(given.transparency_kind(), 2);

    // A palette image reduces again through true colour.
    ASSERT_TRUE(given.reduce_colors(2, true, 0, 2, 2, entries, nullptr));
    EXPECT_EQ(given.pixel_index(1, 0), given.transparent_index());
}

TEST(VImage, ResizeScalesImageAndScreen) {
    vImage direct, palette;
    ASSERT_TRUE(direct.set_image(photo(100, 100), 1, 10, 10, 640, 480));
    // The arguments are the new screen size, not the image size. Going from 640 × 480 to 320 × 240
    // halves the image from 100 to 50 and the offset from 10 to 5.
    ASSERT_TRUE(direct.resize(320, 240, false));
    auto pseudo = make_pseudo(100, 100, 4);
    ASSERT_TRUE(palette.set_image(pseudo.get(), 1, true, 10, 10, 640, 480));
    ASSERT_TRUE(palette.resize(320, 240, false));
    for (vImage* v : {&direct, &palette}) {
        int a, b;
        v->image_size(a, b);
        EXPECT_EQ(a * 1000 + b, 50050);
        v->offset(a, b);
        EXPECT_EQ(a * 1000 + b, 5005);
        v->size(a, b);
        EXPECT_EQ(a * 1000 + b, 320240);
    }
    EXPECT_TRUE(palette.is_palette());
    EXPECT_FALSE(direct.resize(-1, 240, false));
    vImage empty;
    EXPECT_FALSE(empty.resize(10, 10, false));
}

TEST(VImage, StatusCodes) {
    // Several library codes share one toolkit code, and others fall back to -100: -1200 does so
    // although -1100 to -1120 give -5.
    struct Case {
        int library, toolkit;
    } cases[] = {{0, 0},      {-3000, 1},  {-2100, -9}, {-2110, -9},   {-2120, -9},  {-2130, -9},
                 {-2000, -3}, {-2010, -3}, {-2020, -3}, {-2030, -3},   {-1100, -5},  {-1110, -5},
                 {-1120, -5}, {-1000, -1}, {-1, -100},  {-4000, -100}, {-1200, -100}};
    for (const Case& c : cases)
        EXPECT_EQ(vStatusToCode(c.library), c.toolkit) << c.library;
}
