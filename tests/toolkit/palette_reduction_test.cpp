#include "toolkit/palette_reduction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compose/dither_image.h"
#include "core/model/colormap.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "support/image_fixtures.h"

namespace {

/// A 32 x 16 picture of `count` colours, pixel i of colour i mod count; neighbouring colours
/// differ in their low bits only, so that the octree of the library would merge them. With
/// `alphas`, the lower half of the picture is less opaque than the upper: the same colours
/// with another alpha.
DirectPtr ColoursPicture(int count, bool alphas = false) {
    return make_direct(32, 16, [count, alphas](int x, int y) {
        const uint32_t k = uint32_t((y * 32 + x) % count);
        const uint32_t alpha = alphas && y >= 8 ? 0x80000000u : 0xFF000000u;
        return alpha | (k & 7) << 16 | (k >> 3 & 7) << 8 | (k >> 6) << 2 | 0x404040u;
    });
}

/// The colours of a palette image's pixels, 0x00RRGGBB.
std::vector<uint32_t> IndexedColours(const dPseudoImage& image) {
    std::vector<uint32_t> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const dColorPacket& e = (*image.colormap())[image.pixels(y)[x] & 0xFF];
            colours.push_back(uint32_t(e.r) << 16 | uint32_t(e.g) << 8 | e.b);
        }
    return colours;
}

std::vector<uint32_t> OwnColours(const dDirectImage& image) {
    std::vector<uint32_t> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.push_back(image.pixels(y)[x] & 0xFFFFFFu);
    return colours;
}

TEST(PaletteReduction, ColoursThatFitTheOctreePaletteAreKeptExactly) {
    // Colours that differ only in alpha are one colour of the palette: 256 colours each
    // with two alphas still fit 256 entries.
    struct Case {
        int colours;
        int max_colors;
        int method;
        int wsc;
        bool alphas;
    };
    const Case cases[] = {
        {256, 256, dNearestColorMethod, 0, false},  {256, 256, dFloydSteinbergMethod, 0, false},
        {200, 255, dErrorCarryMethod, 0, false},    {236, 255, dNearestColorMethod, 1, false},
        {50, 50, dFloydSteinbergMethod, 0, false},  {256, 256, dNearestColorMethod, 0, true},
        {236, 236, dFloydSteinbergMethod, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colours << " in " << c.max_colors << " method "
                                        << c.method << " wsc " << c.wsc << " alphas " << c.alphas);
        const DirectPtr picture = ColoursPicture(c.colours, c.alphas);
        dDitherArg arg;
        arg.max_colors = c.max_colors;
        arg.method = c.method;
        arg.wsc = c.wsc;
        const PseudoPtr reduced(vReduceToPalette(picture.get(), arg));
        ASSERT_NE(reduced, nullptr);
        EXPECT_EQ(IndexedColours(*reduced), OwnColours(*picture));
    }
}

TEST(PaletteReduction, OtherPicturesAndPalettesAreTheLibrarysReduction) {
    dColormap grey(2);
    grey[0] = {0, 0, 0, 255, 0};
    grey[1] = {255, 255, 255, 255, 1};
    struct Case {
        const char* what;
        int colours;
        int max_colors;
        int palette_kind;
        dColormap* colormap;
        int method;
        int wsc;
    };
    const Case cases[] = {
        {"one colour more than the palette", 257, 256, dOctreePalette, nullptr, 0, 0},
        {"beyond the system colours' room", 237, 255, dOctreePalette, nullptr, 0, 1},
        {"a given colormap", 16, 256, dOctreePalette, &grey, 1, 0},
        {"the colour cube", 16, 256, dColorCubePalette, nullptr, 0, 0},
        {"a pattern", 16, 256, dOctreePalette, nullptr, dPatternMethod, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DirectPtr picture = ColoursPicture(c.colours);
        dDitherArg arg;
        arg.max_colors = c.max_colors;
        arg.palette_kind = c.palette_kind;
        arg.colormap = c.colormap;
        arg.method = c.method;
        arg.wsc = c.wsc;
        const PseudoPtr reduced(vReduceToPalette(picture.get(), arg));
        const PseudoPtr library(dDitherImage(picture.get(), &arg));
        ASSERT_NE(reduced, nullptr);
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(pixels_of(*reduced), pixels_of(*library));
        EXPECT_EQ(*reduced->colormap(), *library->colormap());
    }
    EXPECT_EQ(vReduceToPalette(nullptr, dDitherArg()), nullptr);
}

} // namespace
