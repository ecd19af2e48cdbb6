/*
 * Checks the logo outlines on their own: thickness limits, the alpha and colour that Apply gives
 * to small boxes, and storage through archives and property entries. The plain outline yields the
 * ring, and the derived kinds differ in what they do with the letter, the band and the
 * surroundings. Images are built with BoxImage, whose last argument is the colour carried by the
 * pixels outside the box, because some kinds change only the alpha and let that hidden colour
 * show. Expected pixels are worked out by hand from box edges whose right and bottom are
 * exclusive.
 */
#include "composer/document/com_logo_outline.h"

#include <gtest/gtest.h>

#include <memory>

#include "composer/document/document_classes.h"
#include "composer/document/property_values.h"
#include "logo_test_images.h"
#include "platform/documents/archive.h"
#include "toolkit/properties/png_prop.h"

namespace {

// Owns the image Apply returns, so a test can chain calls without freeing anything. Null passes
// through unchanged.
dDirectImagePtr Outlined(CComLogoOutline& outline, const dDirectImage& image) {
    return dDirectImagePtr(outline.Apply(&image));
}

// The extent depends on the kind: a hollow outline of thickness 3 asks for 3 pixels, an invert
// outline of the same thickness for none, and the default enclose for twice as much width as
// height.
TEST(LogoOutline, ThicknessIsClampedBySetterOnly) {
    CComLogoOutline outline(9);
    EXPECT_EQ(outline.GetThickness(), 9); // the constructor does not clamp
    outline.SetThickness(0);
    EXPECT_EQ(outline.GetThickness(), 1);
    outline.SetThickness(8);
    EXPECT_EQ(outline.GetThickness(), 5);
    EXPECT_EQ(CComLogoOutlineEnclose().GetExtent().w, 4);
    EXPECT_EQ(CComLogoOutlineEnclose().GetExtent().h, 2);
    EXPECT_EQ(CComLogoOutlineHollow(3, 0).GetExtent().w, 3);
    EXPECT_EQ(CComLogoOutlineInvert(3).GetExtent().w, 0);
}

// The ring is the letter grown by the thickness in a square, diagonals included, with the letter's
// own alpha taken out. One opaque pixel at (3,3) therefore gives eight opaque neighbours and a
// clear centre.
TEST(LogoOutline, RingOfOnePixelIsTheSquareAroundIt) {
    const dDirectImagePtr dot = BoxImage(7, 7, 3, 3, 4, 4, kRed);
    CComLogoOutline ring(1);
    const dDirectImagePtr out = Outlined(ring, *dot);
    ASSERT_NE(out, nullptr);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool around = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1 && !(x == 3 && y == 3);
            EXPECT_EQ(AlphaOf(*out, x, y), around ? 255u : 0u) << x << "," << y;
        }
    // Partial coverage inside the letters becomes its complement.
    const dDirectImagePtr half = BoxImage(5, 5, 2, 2, 3, 3, 0x40FF0000u);
    const dDirectImagePtr edge = Outlined(ring, *half);
    // Coverage 0x40 is 64, so the ring keeps 255 - 64 = 191 there. This is what joins ring and
    // letter without a seam at soft edges.
    EXPECT_EQ(AlphaOf(*edge, 2, 2), 255u - 0x40u);
}

// The letter is the single pixel (0,0). With thickness 2 the band can only grow right and down,
// which leaves the 3 x 3 corner square less the letter itself.
TEST(LogoOutline, RingStopsAtTheImageBorder) {
    const dDirectImagePtr corner = BoxImage(6, 6, 0, 0, 1, 1, kRed);
    CComLogoOutline ring(2);
    const dDirectImagePtr out = Outlined(ring, *corner);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool band = x <= 2 && y <= 2 && !(x == 0 && y == 0);
            EXPECT_EQ(AlphaOf(*out, x, y), band ? 255u : 0u) << x << "," << y;
        }
    // No wrapping: the far side of the image stays clear.
    EXPECT_EQ(AlphaOf(*out, 5, 5), 0u);
    EXPECT_EQ(AlphaOf(*out, 5, 0), 0u);
}

// Thickness 2 is used twice, for the gap and for the band, so the outline reaches 4 pixels from
// the letter. Row 5 crosses the letter, which covers rows 3 to 7.
TEST(LogoOutline, EncloseLeavesAGapThenABandOfTheFill) {
    const dDirectImagePtr letter = BoxImage(30, 11, 12, 3, 17, 8, kRed, 0x0000FF00u);
    CComLogoOutlineEnclose enclose(2);
    const dDirectImagePtr out = Outlined(enclose, *letter);
    ASSERT_NE(out, nullptr);
    const std::vector<uint32_t> row = AlphaRow(*out, 5);
    // Columns 12..16 the letter; 10, 11 and 17, 18 the gap; 8, 9 and 19, 20 the band.
    const std::vector<uint32_t> expected = {0,   0, 0,   0,   0,   0,   0,   0, 255, 255,
                                            0,   0, 255, 255, 255, 255, 255, 0, 0,   255,
                                            255, 0, 0,   0,   0,   0,   0,   0, 0,   0};
    EXPECT_EQ(row, expected);
    EXPECT_EQ(PixelOf(*out, 9, 5), 0xFF00FF00u); // the band takes the fill's colour
    EXPECT_EQ(PixelOf(*out, 14, 5), kRed);
}

// The alpha argument applies to the letter and not to the band: 128 turns the red letter into
// 0x80FF0000, while the band stays at 255. Pixel (8,6) touches the letter's last pixel (7,5) only
// by its corner.
TEST(LogoOutline, NormalOutlineSetsTheLettersAlphaAndKeepsTheBand) {
    const dDirectImagePtr letter = BoxImage(12, 9, 4, 3, 8, 6, kRed);
    CComLogoOutlineNormal normal(1, 0x00FF0000u /* blue */, 128);
    const dDirectImagePtr out = Outlined(normal, *letter);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(PixelOf(*out, 5, 4), 0x80FF0000u); // the letter, half transparent
    EXPECT_EQ(PixelOf(*out, 3, 4), 0xFF0000FFu); // the band, opaque blue
    EXPECT_EQ(PixelOf(*out, 8, 6) >> 24, 255u);  // diagonal corner of the band
    EXPECT_EQ(AlphaOf(*out, 1, 1), 0u);          // outside
}

TEST(LogoOutline, HollowKeepsOnlyTheBandAndInvertFillsEverythingElse) {
    const dDirectImagePtr letter = BoxImage(10, 9, 3, 3, 7, 6, kRed);
    CComLogoOutlineHollow hollow(1, 0x0000FF00u);
    const dDirectImagePtr band = Outlined(hollow, *letter);
    EXPECT_EQ(AlphaOf(*band, 4, 4), 0u);
    EXPECT_EQ(PixelOf(*band, 2, 4), 0xFF00FF00u);

    CComLogoOutlineInvert invert(1);
    const dDirectImagePtr holes = Outlined(invert, *letter);
    EXPECT_EQ(AlphaOf(*holes, 4, 4), 0u);
    EXPECT_EQ(AlphaOf(*holes, 0, 0), 255u);
    // An empty box leaves 16 transparent pixels that carry red. Invert takes the complement of
    // their alpha, 0 to 255, and leaves the colour alone, so the result is opaque red.
    const dDirectImagePtr empty = BoxImage(4, 4, 0, 0, 0, 0, 0, 0x00FF0000u);
    const dDirectImagePtr filled = Outlined(invert, *empty);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelOf(*filled, x, y), kRed);
}

// Equality covers the class as well as the values, so outlines of different kinds are unequal even
// with the same thickness and colour.
TEST(LogoOutline, EqualityCopyAndArchive) {
    CComLogoOutlineNormal normal(3, 0x123456u, 77);
    CComLogoOutlineNormal other;
    EXPECT_FALSE(other.IsEqual(normal));
    other.CopyFrom(normal);
    EXPECT_TRUE(other.IsEqual(normal));
    EXPECT_FALSE(CComLogoOutlineHollow(3, 0x123456u).IsEqual(normal)); // another class

    std::unique_ptr<CComLogoOutline> kinds[] = {
        std::make_unique<CComLogoOutlineNormal>(4, 0xABCDEFu, 9),
        std::make_unique<CComLogoOutlineHollow>(2, 0x10u),
        std::make_unique<CComLogoOutlineEnclose>(5), std::make_unique<CComLogoOutlineInvert>(1)};
    for (const auto& kind : kinds) {
        platform::CArchive out;
        out.WriteObject(kind.get());
        platform::CArchive in(out.GetBuffer(), DocumentClasses());
        auto back = in.ReadObjectOf<CComLogoOutline>();
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->IsEqual(*kind)) << kind->GetRuntimeClass()->m_lpszClassName;
    }
    // A thickness beyond the setter's range from an archive is held to it.
    CComLogoOutline wide(1000000);
    platform::CArchive out;
    out.WriteObject(&wide);
    platform::CArchive in(out.GetBuffer(), DocumentClasses());
    EXPECT_EQ(in.ReadObjectOf<CComLogoOutline>()->GetThickness(), 5);
}

TEST(LogoOutline, DocumentEntries) {
    CComLogoOutlineNormal normal(2, 0x00AA00u, 10);
    vPngProp properties;
    ASSERT_EQ(normal.WriteProperties(properties), 1);
    CComLogoOutlineNormal back;
    ASSERT_EQ(back.ReadProperties(properties), 1);
    EXPECT_TRUE(back.IsEqual(normal));
    // An alpha outside 0 to 255 is not clamped to the nearer end: -1 and 300 both read as 255,
    // fully opaque. The read still succeeds, and thickness 9 is held to 5 in the same pass.
    for (int32_t stored : {-1, 300}) {
        vPngProp odd;
        WritePropertyInt32(odd, "logo outline thick", 9);
        WritePropertyInt32(odd, "logo outline color", 0);
        WritePropertyInt32(odd, "logo outline alpha", stored);
        CComLogoOutlineNormal read;
        ASSERT_EQ(read.ReadProperties(odd), 1);
        EXPECT_EQ(read.GetAlpha(), 255);
        EXPECT_EQ(read.GetThickness(), 5);
    }
    // Colour and alpha are missing. The thickness of 3 is present but must not be taken, so the
    // object keeps its default of 1: the entries are applied together or not at all.
    vPngProp missing;
    WritePropertyInt32(missing, "logo outline thick", 3);
    CComLogoOutlineNormal untouched;
    EXPECT_EQ(untouched.ReadProperties(missing), -3);
    EXPECT_EQ(untouched.GetThickness(), 1);
}

} // namespace
