/*
 * Draws vImage objects into small in-memory windows and compares pixels with values worked out
 * beforehand. Each test loads an image through set_image, passes a window's device context to draw
 * or draw_fit, and reads the result back from the window's own pixel array. The stretch mode and
 * the palette selections left on the device context show which drawing path ran. Pixels the image
 * must not touch are recognised by still holding the paper colour.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/model/image_exports.h"
#include "platform/drawing/device_context.h"
#include "platform/drawing/screen_depth.h"
#include "support/toolkit_fixtures.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/vimage.h"

namespace {

constexpr uint32_t kPaper = 0xFF204060;

/// A window surface of w × h pixels filled with paper.
struct Window {
    Window(int w, int h) : pixels(size_t(w) * h, kPaper), dc({pixels.data(), w, h, w * 4}) {}
    uint32_t at(int x, int y) const { return pixels[size_t(y) * dc.width() + x]; }
    // Must stay declared before dc: members are built in declaration order, and dc is given the
    // address of this vector's storage. Resizing the vector would leave dc with a stale address.
    std::vector<uint32_t> pixels;
    platform::DeviceContext dc;
};

// The vImage gets its own library-made image, so one fixture image can be loaded many times, as
// the fit test does.
dDirectImage* library_copy(const dDirectImage& image) {
    return dCreateDirectImage(&image);
}

// a * 257 stretches 0..255 to 0..65535 and 32639 rounds before the shift, so a = 255 gives exactly
// s. For d = 0x40, s = 0xFF, a = 0x80: 191 * 128 * 257 + 32639 = 6315775, which shifts to 96, so
// the result is 160.
int draw_blend(int d, int s, int a) {
    return d + (((s - d) * a * 257 + 32639) >> 16);
}

} // namespace

TEST(VImageDraw, TrueColourOpaqueKeyedAndBlended) {
    auto image = make_direct(2, 1, 0);
    image->pixels(0)[0] = 0xFFFF0000;
    image->pixels(0)[1] = 0x00FFFFFF;
    auto half = make_direct(1, 1, 0x8000FF00);

    vImage keyed, blended;
    ASSERT_TRUE(keyed.set_image(library_copy(*image), 0, 0, 0, 0, 0));
    ASSERT_TRUE(blended.set_image(library_copy(*half), 0, 0, 0, 0, 0));
    Window window(4, 2);
    // The screen's origin lands at (left + x, top + y) = (1, 1).
    ASSERT_TRUE(keyed.draw(&window.dc, 0, 0, 4, 2, 1, 1, false, 1.0f, 1.0f, nullptr));
    EXPECT_EQ(window.at(1, 1), 0xFFFF0000u);
    EXPECT_EQ(window.at(2, 1), kPaper); // alpha 0 keeps what was there
    EXPECT_EQ(window.at(0, 1), kPaper);
    EXPECT_EQ(window.at(1, 0), kPaper);

    ASSERT_TRUE(keyed.draw(&window.dc, 0, 0, 4, 2, 1, 1, true, 1.0f, 1.0f, nullptr));
    EXPECT_EQ(window.at(2, 1), 0x00FFFFFFu); // opaque copies the pixel whole

    // Pixel (0, 0) is still plain paper because the earlier draws landed at (1, 1) and (2, 1), so
    // the blend has a known background.
    ASSERT_TRUE(blended.draw(&window.dc, 0, 0, 4, 2, 0, 0, false, 1.0f, 1.0f, nullptr));
    EXPECT_EQ(window.at(0, 0), 0xFF000000u | uint32_t(draw_blend(0x20, 0, 0x80)) << 16 |
                                   uint32_t(draw_blend(0x40, 0xFF, 0x80)) << 8 |
                                   uint32_t(draw_blend(0x60, 0, 0x80)));
}

TEST(VImageDraw, ScaledClippedAndInBands) {
    auto image = make_direct(2, 40, 0xFF0000FF);
    // At scale 2 this white pixel, (1, 39), fills columns 4 to 5 and rows 78 to 79.
    image->pixels(39)[1] = 0xFFFFFFFF;
    vImage v;
    ASSERT_TRUE(v.set_image(library_copy(*image), 1, 1, 0, 3, 40));
    Window window(8, 90);
    // Scale 2: the image (at x 1 of its screen) covers columns 2..5 and rows 0..79.
    ASSERT_TRUE(v.draw(&window.dc, 0, 0, 8, 90, 0, 0, false, 2.0f, 2.0f, nullptr));
    EXPECT_EQ(window.at(1, 0), kPaper);
    EXPECT_EQ(window.at(2, 0), 0xFF0000FFu);
    EXPECT_EQ(window.at(5, 40), 0xFF0000FFu);
    EXPECT_EQ(window.at(4, 79), 0xFFFFFFFFu); // the last row, three bands down
    EXPECT_EQ(window.at(5, 78), 0xFFFFFFFFu);
    EXPECT_EQ(window.at(3, 79), 0xFF0000FFu);
    EXPECT_EQ(window.at(6, 10), kPaper);
    EXPECT_EQ(window.at(2, 80), kPaper);

    // The rectangle clips: nothing outside it changes.
    Window clipped(8, 8);
    // The image starts at column 3 - 1 + 1 = 3 and row 2 - 2 = 0, so the rectangle hides its rows
    // 0 and 1 and everything from row 4 down.
    ASSERT_TRUE(v.draw(&clipped.dc, 3, 2, 5, 4, -1, -2, false, 1.0f, 1.0f, nullptr));
    EXPECT_EQ(clipped.at(3, 2), 0xFF0000FFu);
    EXPECT_EQ(clipped.at(4, 3), 0xFF0000FFu);
    EXPECT_EQ(clipped.at(3, 4), kPaper);
    EXPECT_EQ(clipped.at(2, 2), kPaper);
}

TEST(VImageDraw, PaletteImagesStretchOrBlend) {
    auto pseudo = make_pseudo(2, 2, 4); // entry i = (i, 2i, 3i)
    // The high byte is alpha and the low byte the palette index, so this is opaque entry 3, colour
    // (3, 6, 9).
    pseudo->pixels(0)[0] = 0xFF03;
    pseudo->pixels(1)[1] = 0x0002; // transparent in the keyed form

    vImage opaque, keyed;
    ASSERT_TRUE(opaque.set_image(pseudo.get(), 1, false, 0, 0, 0, 0));
    ASSERT_TRUE(keyed.set_image(pseudo.get(), 2, false, 0, 0, 0, 0));

    Window window(4, 4);
    ASSERT_TRUE(opaque.draw(&window.dc, 0, 0, 4, 4, 0, 0, false, 2.0f, 2.0f, nullptr));
    EXPECT_EQ(window.dc.GetStretchBltMode(), platform::COLORONCOLOR); // one stretching blit
    EXPECT_EQ(window.at(1, 1), 0xFF030609u);
    EXPECT_EQ(window.at(3, 3), 0xFF020406u);

    // A new window is needed because the stretch mode set by the first draw stays on its device
    // context.
    Window through_view(4, 4);
    ASSERT_TRUE(keyed.draw(&through_view.dc, 0, 0, 4, 4, 0, 0, false, 2.0f, 2.0f, nullptr));
    EXPECT_NE(through_view.dc.GetStretchBltMode(), platform::COLORONCOLOR);
    EXPECT_EQ(through_view.at(0, 0), 0xFF030609u);
    EXPECT_EQ(through_view.at(3, 3), kPaper);
    EXPECT_EQ(through_view.at(2, 0), 0xFF000000u);

    // A 1-bit DIB with a transparent entry is stretched into 8 bits first.
    RGBQUAD table[2] = {{0, 0, 255, 255}, {0, 0, 0, 0}};
    kroIndex1bDib* mono = NewIndex1bDib(2, 1, 2, table);
    mono->bitmap()->set_index(1, 0, 1);
    vImage one_bit;
    ASSERT_TRUE(one_bit.set_image(mono, 0, 0, 0, 0));
    Window small(4, 1);
    ASSERT_TRUE(one_bit.draw(&small.dc, 0, 0, 4, 1, 0, 0, false, 2.0f, 1.0f, nullptr));
    EXPECT_EQ(small.at(1, 0), 0xFFFF0000u);
    EXPECT_EQ(small.at(2, 0), kPaper);
    EXPECT_EQ(small.at(3, 0), kPaper);
}

TEST(VImageDraw, PaletteScreensAreDitheredToTheCube) {
    platform::ScopedScreenDepth eight(8);
    auto grey = make_direct(4, 4, 0xFF808080);
    vImage v;
    ASSERT_TRUE(v.set_image(library_copy(*grey), 1, 0, 0, 0, 0));
    Window window(4, 4);
    ASSERT_TRUE(v.draw(&window.dc, 0, 0, 4, 4, 0, 0, true, 1.0f, 1.0f, nullptr));
    // 0x80 is 128, between the cube levels 102 (0x66) and 153 (0x99), so dithering gives some
    // pixels one level and some the other.
    EXPECT_EQ(window.at(0, 0), 0xFF999999u);
    EXPECT_EQ(window.at(0, 3), 0xFF666666u);
    EXPECT_EQ(window.dc.selected_palette(), nullptr); // the previous palette is back
    EXPECT_EQ(window.dc.palette_selections(), 2);

    // An opaque palette image takes the blended path too on a palette screen.
    auto pseudo = make_pseudo(1, 1, 2);
    vImage palette;
    ASSERT_TRUE(palette.set_image(pseudo.get(), 1, false, 0, 0, 0, 0));
    ASSERT_TRUE(palette.draw(&window.dc, 0, 0, 1, 1, 0, 0, false, 1.0f, 1.0f, nullptr));
    EXPECT_NE(window.dc.GetStretchBltMode(), platform::COLORONCOLOR);
    EXPECT_EQ(window.at(0, 0), 0xFF000000u);
}

TEST(VImageDraw, FitAndEmptyRectangles) {
    auto image = make_direct(2, 2, 0xFF00FF00);
    // For a 2 × 2 image in an 8 × 8 rectangle, modes 0 and 1 keep its size and modes 2 and 3 fill
    // the rectangle. Centring puts the corner at (8 - 2) / 2 = 3.
    struct Case {
        int fit;
        bool centre;
        int covered; // side of the drawn square
        int at;      // its top-left corner
    } cases[] = {
        {0, false, 2, 0}, {1, false, 2, 0}, {1, true, 2, 3}, {2, false, 8, 0}, {3, false, 8, 0}};
    for (const Case& c : cases) {
        vImage v;
        ASSERT_TRUE(v.set_image(library_copy(*image), 1, 0, 0, 0, 0));
        Window window(8, 8);
        ASSERT_TRUE(v.draw_fit(&window.dc, 0, 0, 8, 8, 0, 0, c.centre, c.fit, false, nullptr));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool inside =
                    x >= c.at && x < c.at + c.covered && y >= c.at && y < c.at + c.covered;
                ASSERT_EQ(window.at(x, y), inside ? 0xFF00FF00u : kPaper)
                    << "fit " << c.fit << " at " << x << "," << y;
            }
    }
    vImage v;
    ASSERT_TRUE(v.set_image(library_copy(*image), 1, 0, 0, 0, 0));
    Window window(8, 8);
    // Left equals right, so the rectangle has no width. The draw is refused before any palette is
    // selected, which the zero count on this fresh window confirms.
    EXPECT_FALSE(v.draw(&window.dc, 4, 4, 4, 8, 0, 0, false, 1.0f, 1.0f, nullptr));
    EXPECT_EQ(window.dc.palette_selections(), 0);
    vImage empty;
    EXPECT_FALSE(empty.draw(&window.dc, 0, 0, 8, 8, 0, 0, false, 1.0f, 1.0f, nullptr));
}
