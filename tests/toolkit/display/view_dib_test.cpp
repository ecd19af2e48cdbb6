/*
 * Checks how pictures are drawn into a 32-bit view buffer and how a band of that buffer reaches
 * the screen. The tests fill a view with a known background, convert rows from a true-colour
 * image, a palette image or a palette DIB, and compare pixels with a blend written out here. The
 * draw kind decides what happens: 1 copies everything, 2 skips clear pixels, 3 blends by alpha.
 * Presenting copies the pixels on a 32-bit screen and dithers them on an 8-bit one.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/drawing/device_context.h"
#include "platform/drawing/screen_depth.h"
#include "support/toolkit_fixtures.h"
#include "toolkit/display/view_dib.h"

namespace {

// The channels differ from one another and the alpha is neither 0 nor 255, so a swapped channel or
// an overwritten alpha byte shows.
constexpr uint32_t kBackground = 0x80102030;

/// Makes `view` a buffer of w × h pixels filled with the background.
void make_view(kroViewDib& view, int w, int h) {
    view.create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(view.pixel_address(0, y))[x] = kBackground;
}

uint32_t at(const kroViewDib& view, int x, int y) {
    return reinterpret_cast<const uint32_t*>(view.pixel_address(0, y))[x];
}

/// The blend of one channel, written out.
int blend(int d, int s, int a) {
    return d + (((s - d) * a * 257 + 32639) >> 16);
}

} // namespace

TEST(ViewDib, TrueColourKindsCopyKeyOrBlend) {
    auto image = make_direct(3, 1, 0);
    image->pixels(0)[0] = 0x00FFFFFF; // transparent
    image->pixels(0)[1] = 0x80F0E0D0; // half
    image->pixels(0)[2] = 0xFF0000FF; // opaque
    struct Case {
        int kind;
        // Scales a hair away from 1 must give the same three pixels as scale 1.
        float scale;
    } cases[] = {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}, {1, 1.0001f}, {3, 0.9999f}};
    for (const Case& c : cases) {
        kroViewDib view;
        make_view(view, 3, 1);
        view.convert_image_rows(0, 0, 3, 1, 0, 0, image.get(), c.scale, 1.0f, c.kind);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(at(view, 2, 0), 0xFF0000FFu);
        if (c.kind == 1) {
            EXPECT_EQ(at(view, 0, 0), 0x00FFFFFFu);
            EXPECT_EQ(at(view, 1, 0), 0x80F0E0D0u);
        } else {
            EXPECT_EQ(at(view, 0, 0), kBackground);
        }
        if (c.kind == 3) {
            // The channels blend to 128 each, so the expected pixel is 0x80808080, whose top byte
            // is the background's and not a blended alpha.
            uint32_t expected = 0x80000000u | uint32_t(blend(0x10, 0xF0, 0x80)) << 16 |
                                uint32_t(blend(0x20, 0xE0, 0x80)) << 8 | blend(0x30, 0xD0, 0x80);
            EXPECT_EQ(at(view, 1, 0), expected); // the view keeps its alpha byte
        }
    }
}

TEST(ViewDib, ScaledRowsAndTheOrigin) {
    auto image = make_direct(2, 2, 0);
    image->pixels(0)[0] = 0xFF000001, image->pixels(0)[1] = 0xFF000002;
    image->pixels(1)[0] = 0xFF000003, image->pixels(1)[1] = 0xFF000004;
    kroViewDib view;
    make_view(view, 6, 6);
    // The image's pixel (0, 0) lies at (1, 1), scaled by 2: it covers (1, 1)-(4, 4).
    view.convert_image_rows(0, 0, 6, 6, 1, 1, image.get(), 2.0f, 2.0f, 1);
    const uint32_t o = kBackground;
    // The source column is (x - 1) / 2 rounded down, so x = 3 and x = 4 both read column 1. Pixels
    // outside the scaled picture keep the background.
    const uint32_t expected[6][6] = {
        {o, o, o, o, o, o},
        {o, 0xFF000001, 0xFF000001, 0xFF000002, 0xFF000002, o},
        {o, 0xFF000001, 0xFF000001, 0xFF000002, 0xFF000002, o},
        {o, 0xFF000003, 0xFF000003, 0xFF000004, 0xFF000004, o},
        {o, 0xFF000003, 0xFF000003, 0xFF000004, 0xFF000004, o},
        {o, o, o, o, o, o},
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(at(view, x, y), expected[y][x]) << x << "," << y;

    // A band: only its rows and columns change.
    kroViewDib band;
    make_view(band, 6, 6);
    band.convert_image_rows(2, 3, 4, 4, 1, 1, image.get(), 2.0f, 2.0f, 1);
    // The source position is counted from the picture's origin, not from the band corner: view
    // pixel (2, 3) reads source pixel (0, 1).
    EXPECT_EQ(at(band, 2, 3), 0xFF000003u);
    EXPECT_EQ(at(band, 1, 3), kBackground);
    EXPECT_EQ(at(band, 2, 2), kBackground);
}

// The row kernels against the pixel rule over random rows: odd lengths, unaligned starts,
// alphas that favour clear and opaque pixels, every kind.
TEST(ViewDib, PutRowFollowsThePixelRule) {
    // A fixed seed makes each run draw the same rows, so a failing round number can be reproduced.
    std::mt19937 gen(4);
    const auto pixel = [&] {
        const uint32_t p = gen(), pick = gen() % 4;
        // About a quarter of the pixels are forced clear and a quarter opaque, since random alphas
        // alone would rarely hit either value.
        const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : p >> 24;
        return (p & 0x00FFFFFF) | alpha << 24;
    };
    for (int round = 0; round < 400; ++round) {
        // The count may be 0, and the offset starts a row up to three pixels into the buffer.
        const int count = int(gen() % 40), offset = int(gen() % 4), kind = 1 + int(gen() % 3);
        std::vector<uint32_t> src(size_t(count + offset)), dst(size_t(count + offset));
        for (uint32_t& p : src)
            p = pixel();
        for (uint32_t& p : dst)
            p = gen();
        // Starting from a copy of the destination means the pixels before the offset are compared
        // as well, so a write ahead of the row is caught.
        std::vector<uint32_t> want = dst;
        for (int i = 0; i < count; ++i) {
            const uint32_t s = src[size_t(offset + i)];
            uint32_t& d = want[size_t(offset + i)];
            const int a = int(s >> 24);
            if (kind == vDrawOpaque || a == 255)
                d = s;
            else if (a != 0)
                d = kind == vDrawAlpha ? vBlendPixel(d, s, a) : s;
        }
        vPutRow(dst.data() + offset, src.data() + offset, count, kind);
        ASSERT_EQ(dst, want) << "round " << round;
    }
}

TEST(ViewDib, PaletteImagesAndPaletteDibs) {
    auto image = make_pseudo(3, 1, 4); // entry i = (i, 2i, 3i)
    image->pixels(0)[0] = 0xFF02;
    image->pixels(0)[1] = 0x0003;
    image->pixels(0)[2] = 0x4001;
    kroViewDib view;
    make_view(view, 3, 1);
    view.convert_image_rows(0, 0, 3, 1, 0, 0, image.get(), 1.0f, 1.0f, 3);
    EXPECT_EQ(at(view, 0, 0), 0xFF020406u);
    EXPECT_EQ(at(view, 1, 0), kBackground);
    // Entry 1 is (1, 2, 3) drawn at alpha 0x40. Red goes from 16 to 12, since -15 * 64 / 255
    // rounds to -4.
    EXPECT_EQ(at(view, 2, 0), 0x80000000u | uint32_t(blend(0x10, 1, 0x40)) << 16 |
                                  uint32_t(blend(0x20, 2, 0x40)) << 8 | blend(0x30, 3, 0x40));
    view.convert_image_rows(0, 0, 3, 1, 0, 0, image.get(), 1.0f, 1.0f, 1);
    EXPECT_EQ(at(view, 1, 0), 0xFF030609u); // opaque: the entry with its usable flag

    // An image whose colormap has a single entry draws nothing, even in the opaque kind.
    auto lonely = make_pseudo(2, 1, 1);
    kroViewDib untouched;
    make_view(untouched, 2, 1);
    untouched.convert_image_rows(0, 0, 2, 1, 0, 0, lonely.get(), 1.0f, 1.0f, 1);
    EXPECT_EQ(at(untouched, 0, 0), kBackground);

    // Entries are blue first, so {1, 2, 3, 255} reads back as 0xFF030201.
    RGBQUAD table[3] = {{1, 2, 3, 255}, {4, 5, 6, 0}, {7, 8, 9, 0x40}};
    kroIndex8bDib dib;
    ASSERT_TRUE(dib.create(3, 1, 3, table));
    uint8_t* row = dib.pixel_address(0, 0);
    row[0] = 0, row[1] = 1, row[2] = 2;
    kroViewDib blended, keyed;
    make_view(blended, 4, 1);
    make_view(keyed, 4, 1);
    blended.convert_index_dib_rows(0, 0, 4, 1, 0, 0, &dib, 1.0f, 1.0f, 3);
    keyed.convert_index_dib_rows(0, 0, 4, 1, 0, 0, &dib, 1.0f, 1.0f, 2);
    EXPECT_EQ(at(blended, 0, 0), 0xFF030201u);
    EXPECT_EQ(at(blended, 1, 0), kBackground);
    EXPECT_EQ(at(blended, 2, 0), 0x80000000u | uint32_t(blend(0x10, 9, 0x40)) << 16 |
                                     uint32_t(blend(0x20, 8, 0x40)) << 8 | blend(0x30, 7, 0x40));
    // The keyed kind writes a partly clear entry whole, with its own alpha 0x40, where the blended
    // kind keeps the view's 0x80.
    EXPECT_EQ(at(keyed, 2, 0), 0x40090807u);
    EXPECT_EQ(at(keyed, 3, 0), kBackground); // beyond the DIB's width
}

TEST(ViewDib, PresentCopiesOrDithersFromTheBandCorner) {
    kroViewDib view;
    make_view(view, 6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            reinterpret_cast<uint32_t*>(view.pixel_address(0, y))[x] = 0xFF808080;
    std::vector<uint32_t> screen_pixels(8 * 8, 0);
    platform::DeviceContext screen({screen_pixels.data(), 8, 8, 32});

    ASSERT_TRUE(view.present_band(&screen, 2, 2, 6, 6, nullptr, 1, 1));
    EXPECT_EQ(screen_pixels[2 * 8 + 2], 0xFF808080u);
    EXPECT_EQ(screen_pixels[1 * 8 + 2], 0u);

    platform::ScopedScreenDepth eight(8);
    ASSERT_TRUE(view.present_band(&screen, 2, 2, 6, 6, nullptr, 1, 1));
    // The matrix starts at the band corner: screen pixel (2, 2) is cell 0, and (2, 5) is band row
    // 3, so cell 3 * 4 = 12. Counting from the screen's corner would pick other cells.
    EXPECT_EQ(screen_pixels[2 * 8 + 2], 0xFF999999u); // band cell 0: level 153
    EXPECT_EQ(screen_pixels[5 * 8 + 2], 0xFF666666u); // band row 3, column 0: level 102
    // Left and right are both 2, so the band is empty and is refused.
    EXPECT_FALSE(view.present_band(&screen, 2, 2, 2, 6, nullptr, 0, 0));
}
