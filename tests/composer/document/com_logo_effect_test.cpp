/*
 * Checks the logo effects on their own, without a logo around them: parameter ranges, the extra
 * room GetExtent asks for, the pixels Apply makes from small hand-built images, and the two ways
 * of storing an effect, as an archive object and as property entries. Apply hands back a new image
 * or null, so the image tests wrap the result and assert on it before they read pixels. The
 * storage tests write an effect, read it back and compare with IsEqual, so a new field has to take
 * part in IsEqual to be covered here.
 */
#include "composer/document/com_logo_effect.h"

#include <gtest/gtest.h>

#include <memory>

#include "composer/document/document_classes.h"
#include "composer/document/property_values.h"
#include "logo_test_images.h"
#include "platform/documents/archive.h"
#include "toolkit/properties/png_prop.h"

namespace {

// Takes ownership of the raw pointer that Apply returns. A null result stays null, so the caller
// has to assert before it dereferences.
dDirectImagePtr Applied(CComLogoEffect& effect, const dDirectImage& image) {
    return dDirectImagePtr(effect.Apply(&image));
}

// Out-of-range values are pulled to the nearest limit, not rejected: a level of 9 becomes 5, a
// direction of -1 becomes 0 and an offset of (15, -20) becomes (10, -10).
TEST(LogoEffect, ParametersAreClamped) {
    CComLogoEffectBlur blur(1);
    blur.SetLevel(9);
    EXPECT_EQ(blur.GetLevel(), 5);
    CComLogoEffectEmboss emboss(2, 3);
    EXPECT_EQ(emboss.GetLevel(), 2);
    emboss.SetDirection(-1);
    EXPECT_EQ(emboss.GetDirection(), 0);
    CComLogoEffectShadow shadow;
    shadow.SetOffset(15, -20);
    EXPECT_EQ(shadow.GetOffset().x, 10);
    EXPECT_EQ(shadow.GetOffset().y, -10);
    // The motion blur's constructor clamps as well, without a setter call: level 7 gives 5 and
    // direction 9 gives 7.
    CComLogoEffectMotionBlur motion(7, 9);
    EXPECT_EQ(motion.GetLevel(), 5);
    EXPECT_EQ(motion.GetDirection(), 7);
    for (int level = 0; level <= 5; ++level) {
        motion.SetLevel(level);
        EXPECT_EQ(motion.GetLevel(), level); // the float strength reads back exactly
    }
}

TEST(LogoEffect, Extents) {
    struct Case {
        std::unique_ptr<CComLogoEffect> effect;
        int32_t x, y;
    };
    // Expected room on either side of the logo, in pixels. Blur level 3 has radius 24, and three
    // passes spread it by 72. The shadow adds its offset to that spread: x is one more than the
    // offset's size (-3 gives 4), while y gets the extra pixel for 2 but not for -3 or 0. Cutout
    // and emboss ask for no room, and neither does the base class.
    Case cases[] = {
        // Three box passes of the blur's radius 8 x level.
        {std::make_unique<CComLogoEffectBlur>(3), 72, 72},
        {std::make_unique<CComLogoEffectFlame>(2, 255), 4, 6},
        // The direction's own pad, or half the centred line (12.5 pixels a level) and a
        // pixel between rows when that is more: at 45 degrees a line of 25 pixels reaches
        // 9 pixels each way.
        {std::make_unique<CComLogoEffectMotionBlur>(2, 1), 12, 9 + 2},
        {std::make_unique<CComLogoEffectMotionBlur>(5, 0), 32 + 2, 5},
        {std::make_unique<CComLogoEffectMotionBlur>(5, 2), 5, 32 + 2},
        // The offset and the three box passes of the blur's radius 8 x level.
        {std::make_unique<CComLogoEffectShadow>(-3, -3, 0, 1), 4 + 24, 3 + 24},
        {std::make_unique<CComLogoEffectShadow>(10, 0, 0, 5), 11 + 120, 120},
        {std::make_unique<CComLogoEffectShadow>(2, 2, 0, 0), 3, 3}, // no blur term
        {std::make_unique<CComLogoEffectCutout>(4, 4, 0, 3), 0, 0},
        {std::make_unique<CComLogoEffectEmboss>(3, 2), 0, 0},
        {std::make_unique<CComLogoEffect>(), 0, 0},
    };
    for (const Case& c : cases) {
        // Called through the base pointer, so the override of the concrete kind answers. The class
        // name in the message tells which row of the table failed.
        const dSize extent = c.effect->GetExtent();
        EXPECT_EQ(extent.w, c.x) << c.effect->GetRuntimeClass()->m_lpszClassName;
        EXPECT_EQ(extent.h, c.y) << c.effect->GetRuntimeClass()->m_lpszClassName;
    }
}

// The source has two red pixels, (3,3) and (9,9). With offset (2, 1) the first throws its shadow
// on (5,4), while the second would throw it on (11,10), beyond the 10 x 10 image. Both red pixels
// must survive, since the shadow lies under the logo.
TEST(LogoEffect, ShadowWithoutBlurIsTheMovedSilhouetteUnderTheLogo) {
    const dDirectImagePtr logo = BoxImage(10, 10, 3, 3, 4, 4, kRed);
    logo->pixels(9)[9] = kRed; // pushed outside by the offset: dropped
    CComLogoEffectShadow shadow(2, 1, 0x0000FF00u, 0);
    EXPECT_FALSE(shadow.HasBlur());
    const dDirectImagePtr out = Applied(shadow, *logo);
    ASSERT_NE(out, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            uint32_t expected = 0;
            if ((x == 3 && y == 3) || (x == 9 && y == 9)) expected = kRed;
            if (x == 5 && y == 4) expected = 0xFF00FF00u;
            // Transparent pixels may carry the shadow colour: only their alpha counts.
            if (expected == 0)
                EXPECT_EQ(AlphaOf(*out, x, y), 0u) << x << "," << y;
            else
                EXPECT_EQ(PixelOf(*out, x, y), expected) << x << "," << y;
        }
}

// A pixel inside the letter is shadowed by the complement of the alpha found one offset back. With
// offset (1, 0), columns 1 to 3 look at the opaque columns 0 to 2 and stay red, and column 0 looks
// at column -1, which wraps to 7.
TEST(LogoEffect, CutoutShadowsTheInsideAndWrapsAround) {
    // The letter covers columns 0..3 of every row; the offset moves the shadow right.
    const dDirectImagePtr logo = BoxImage(8, 3, 0, 0, 4, 3, kRed);
    // Colour parameters hold red in the low byte and blue in the third, while pixels are alpha,
    // red, green, blue from the top. So 0x00FF0000 here comes out as the pixel 0xFF0000FF.
    CComLogoEffectCutout cutout(1, 0, 0x00FF0000u /* blue */, 0);
    const dDirectImagePtr out = Applied(cutout, *logo);
    ASSERT_NE(out, nullptr);
    // Column 0 gets the complement of column 7 (transparent there): fully shadowed.
    EXPECT_EQ(PixelOf(*out, 0, 1), 0xFF0000FFu);
    for (int x = 1; x < 4; ++x)
        EXPECT_EQ(PixelOf(*out, x, 1), kRed) << x;
    for (int x = 4; x < 8; ++x)
        EXPECT_EQ(AlphaOf(*out, x, 1), 0u) << x; // outside the letters nothing shows
}

// On a flat area there is no slope to light, so mid grey 0x80 comes out unchanged. Black shows the
// lower limit: 0x00 is lifted to 0x40. The pixel read, (2,2), lies away from the image border.
TEST(LogoEffect, EmbossOfAFlatAreaKeepsItsLumaAboveTheFloor) {
    const dDirectImagePtr grey = BoxImage(6, 6, 0, 0, 6, 6, 0xFF808080u);
    CComLogoEffectEmboss emboss(2, 1);
    const dDirectImagePtr out = Applied(emboss, *grey);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(PixelOf(*out, 2, 2), 0xFF808080u);
    const dDirectImagePtr black = BoxImage(6, 6, 0, 0, 6, 6, 0xFF000000u);
    const dDirectImagePtr raised = Applied(emboss, *black);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(PixelOf(*raised, 2, 2), 0xFF404040u);
}

// Many of the pairs sit on both sides of a step, so a threshold that moves by one fails: 23 gives
// 0 and 24 gives 31, 33 still gives 31 and 34 gives 39. The output does not fall anywhere as the
// input rises, and 255 maps to itself.
TEST(LogoEffect, FlameToneTable) {
    const struct {
        int in, out;
    } cases[] = {{0, 0},     {20, 0},    {23, 0},    {24, 31},   {33, 31},   {34, 39},   {37, 47},
                 {39, 55},   {44, 63},   {45, 71},   {47, 87},   {63, 95},   {64, 96},   {80, 112},
                 {81, 114},  {87, 126},  {100, 127}, {104, 128}, {112, 144}, {113, 145}, {127, 159},
                 {128, 167}, {130, 191}, {135, 247}, {136, 254}, {254, 254}, {255, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(CComLogoEffectFlame::FlameTone(uint8_t(c.in)), c.out) << c.in;
}

// Apply does not enlarge the image, even when the effect reaches further than the free border:
// blur level 2 spreads 48 pixels, but the box has only 10 free on the left. Whoever calls Apply
// has to add the room given by GetExtent beforehand.
TEST(LogoEffect, LibraryKindsMakeAnImageOfTheSourceSize) {
    const dDirectImagePtr logo = BoxImage(40, 30, 10, 10, 30, 20, kRed);
    std::unique_ptr<CComLogoEffect> kinds[] = {std::make_unique<CComLogoEffectBlur>(2),
                                               std::make_unique<CComLogoEffectMotionBlur>(2, 3),
                                               std::make_unique<CComLogoEffectShadow>(2, 2, 0, 1),
                                               std::make_unique<CComLogoEffectCutout>(2, 2, 0, 1),
                                               std::make_unique<CComLogoEffectEmboss>(),
                                               std::make_unique<CComLogoEffectFlame>(2, 255)};
    for (const auto& kind : kinds) {
        const dDirectImagePtr out = Applied(*kind, *logo);
        ASSERT_NE(out, nullptr) << kind->GetRuntimeClass()->m_lpszClassName;
        EXPECT_EQ(out->width(), 40);
        EXPECT_EQ(out->height(), 30);
    }
    CComLogoEffect none;
    EXPECT_EQ(none.Apply(logo.get()), nullptr); // the base makes no image
}

// Parameters differ from kind to kind and include negative offsets, so a field that is dropped or
// loses its sign shows up as an inequality. Both the archive and CopyFrom must carry the whole
// state.
TEST(LogoEffect, EqualityCopyAndArchive) {
    std::unique_ptr<CComLogoEffect> kinds[] = {
        std::make_unique<CComLogoEffectBlur>(4),
        std::make_unique<CComLogoEffectMotionBlur>(3, 6),
        std::make_unique<CComLogoEffectShadow>(-4, 5, 0x123456u, 2),
        std::make_unique<CComLogoEffectCutout>(3, -2, 0x654321u, 0),
        std::make_unique<CComLogoEffectEmboss>(5, 7),
        std::make_unique<CComLogoEffectFlame>(3, 0x00FF00u)};
    for (const auto& kind : kinds) {
        const char* name = kind->GetRuntimeClass()->m_lpszClassName;
        platform::CArchive out;
        out.WriteObject(kind.get());
        // Reading needs the table of document classes to turn the stored class back into an
        // object, so an effect kind missing from DocumentClasses() cannot come back.
        platform::CArchive in(out.GetBuffer(), DocumentClasses());
        auto back = in.ReadObjectOf<CComLogoEffect>();
        ASSERT_NE(back, nullptr) << name;
        EXPECT_TRUE(back->IsEqual(*kind)) << name;
        // The copy starts from an object with default parameters, made by the class's own factory,
        // so equality afterwards can only come from CopyFrom.
        std::unique_ptr<platform::CObject> made(kind->GetRuntimeClass()->CreateObject());
        auto* copy = dynamic_cast<CComLogoEffect*>(made.get());
        ASSERT_NE(copy, nullptr);
        copy->CopyFrom(*kind);
        EXPECT_TRUE(copy->IsEqual(*kind)) << name;
    }
    // A shadow of level 0 has no blur; from the archive it always has one.
    CComLogoEffectShadow flat(1, 1, 0, 0);
    platform::CArchive out;
    out.WriteObject(&flat);
    platform::CArchive in(out.GetBuffer(), DocumentClasses());
    auto back = in.ReadObjectOf<CComLogoEffectShadow>();
    EXPECT_TRUE(back->HasBlur());
    EXPECT_EQ(back->GetLevel(), 0);
}

// An effect writes all five entries, also those its kind has no use for: a blur stores colour 0,
// offset (1, 1) and direction 0. The reader depends on this, since an incomplete set is refused.
TEST(LogoEffect, DocumentEntries) {
    CComLogoEffectBlur blur(2);
    vPngProp properties;
    ASSERT_EQ(blur.WriteProperties(properties), 1);
    EXPECT_EQ(ReadPropertyInt32(properties, "logo effect level"), 2);
    EXPECT_EQ(ReadPropertyInt32(properties, "logo effect color"), 0);
    EXPECT_EQ(ReadPropertyInt32(properties, "logo effect offset x"), 1);
    EXPECT_EQ(ReadPropertyInt32(properties, "logo effect offset y"), 1);
    EXPECT_EQ(ReadPropertyInt32(properties, "logo effect direction"), 0);

    CComLogoEffectShadow shadow(-2, 3, 0xABCDEFu, 4);
    vPngProp stored;
    ASSERT_EQ(shadow.WriteProperties(stored), 1);
    CComLogoEffectShadow back;
    ASSERT_EQ(back.ReadProperties(stored), 1);
    EXPECT_TRUE(back.IsEqual(shadow));
    // With only the level present, reading returns -3 and the object still equals the shadow read
    // before, so a failed read changes nothing.
    vPngProp missing;
    WritePropertyInt32(missing, "logo effect level", 4);
    EXPECT_EQ(back.ReadProperties(missing), -3);
    EXPECT_TRUE(back.IsEqual(shadow));
}

} // namespace
