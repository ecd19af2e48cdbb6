/*
 * Exercises the textures that fill a background: one flat colour, six gradations and a repeating
 * picture, each reached by its type name. Setters change a texture's fields, Render turns them
 * into pixels and clears the change mark, and GetRatio and Mix are the two steps of a gradation:
 * position to ratio, then ratio to colour. Further tests take the same objects through copying,
 * tiles, document properties and the binary archive. Many expected values rest on the default
 * colours, red for colour 1 and white for colour 2 in most gradations, so a changed default breaks
 * tests far from the one that states it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "composer/document/com_dib.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/com_tex_image.h"
#include "composer/document/document_classes.h"
#include "composer/document/property_values.h"
#include "composer/document/texture_types.h"
#include "core/model/image_exports.h"
#include "platform/documents/archive.h"
#include "toolkit/properties/png_prop.h"

namespace {

constexpr uint32_t kRed = 0x000000FFu; // COLORREF values
constexpr uint32_t kWhite = 0x00FFFFFFu;

const char* const kTypeNames[] = {
    "color",          "gradation circle", "gradation square", "gradation radiate",
    "gradation wave", "gradation linear", "spectrum linear",  "image"};

/// The rendered pixels of a texture, row by row.
std::vector<uint32_t> render(CComTexture& texture, int32_t w, int32_t h) {
    // True asks for opaque pixels, so expected values start with 0xFF. The result is row by row,
    // and pixel (x, y) is found at y * w + x.
    EXPECT_EQ(texture.Render(w, h, true), 1);
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            out.push_back(*texture.PixelAt(x, y));
    return out;
}

/// A picture object of w x h pixels numbered 0xFF0000yx.
CComDib* picture(int32_t w, int32_t h) {
    // Callers hand the object straight to SetImageObject and never delete it; ownership goes with
    // it.
    auto* object = new CComDib;
    EXPECT_TRUE(object->CreateImage(w, h));
    // The row fills one hex digit and the column the one below, so pixel (2, 1) is 0xFF000012.
    // Beyond 16 columns the numbers would no longer be distinct.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            object->GetImage(kSourceImage)->pixels(y)[x] = 0xFF000000u | (y << 4) | x;
    return object;
}

} // namespace

TEST(ComTexture, TypeNamesMapToTheirClasses) {
    for (const char* name : kTypeNames) {
        std::unique_ptr<CComTexture> texture = CreateTexture(name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_STREQ(TextureTypeName(*texture), name);
        EXPECT_FALSE(texture->IsChanged());
    }
    // Names are matched whole and by case; an unknown one gives null, so callers must test the
    // result.
    EXPECT_EQ(CreateTexture("Color"), nullptr);
    EXPECT_EQ(CreateTexture("gradation"), nullptr);
    // The two base classes have no type name of their own, only the concrete kinds do.
    EXPECT_EQ(TextureTypeName(CComTexture()), nullptr);
    EXPECT_EQ(TextureTypeName(CComTexGrad()), nullptr);
    EXPECT_EQ(CComTexColor().GetColor1(), kRed);
    EXPECT_EQ(CComTexGradLinear().GetColor2(), kWhite);
    EXPECT_EQ(CComTexSpectrumLinear().GetColor2(), 0u);
    EXPECT_EQ(CComTexGradWave().GetLevel(), 5);
}

TEST(ComTexture, EveryKindRendersItsPixels) {
    CComTexColor colour;
    // A COLORREF keeps red in its low byte, a pixel keeps it in bits 16 to 23. So 0x00336699, with
    // red 0x99, renders as 0xFF996633.
    colour.SetColor1(0x00336699u);
    EXPECT_EQ(render(colour, 2, 2), std::vector<uint32_t>(4, 0xFF996633u));

    CComTexGradLinear linear; // red to white, left to right; t = 0.5 - (x - 2) / 4
    // At x = 1 the ratio is 0.75, so green and blue are 255 x 0.25 = 63.75, cut to 0x3F. The last
    // pixel has ratio 0.25, so pure colour 2 is not reached.
    EXPECT_EQ(render(linear, 4, 1),
              (std::vector<uint32_t>{0xFFFF0000u, 0xFFFF3F3Fu, 0xFFFF7F7Fu, 0xFFFFBFBFu}));

    CComTexGradCircle circle; // colour 1 left of the centre, colour 2 right of it
    const std::vector<uint32_t> c = render(circle, 4, 4);
    EXPECT_EQ(c[2 * 4 + 0], 0xFFFF0000u);
    EXPECT_EQ(c[2 * 4 + 3], 0xFFFFFFFFu);
    EXPECT_EQ(c[0 * 4 + 2], 0xFFFF7F7Fu); // straight above: half way

    CComTexGradSquare rings; // colour 2 on the border, colour 1 in the middle
    // The centre of 4 x 4 pixels is (2, 2), not the middle between pixels. Pixel (1, 1) is
    // therefore one of two steps out and gets the half-way colour.
    const std::vector<uint32_t> r = render(rings, 4, 4);
    EXPECT_EQ(r[0], 0xFFFFFFFFu);
    EXPECT_EQ(r[1 * 4 + 1], 0xFFFF7F7Fu);
    EXPECT_EQ(r[2 * 4 + 2], 0xFFFF0000u);

    CComTexGradRadiate radial; // colour 1 at the centre, colour 2 at the corner (0, 0)
    const std::vector<uint32_t> d = render(radial, 4, 4);
    EXPECT_EQ(d[2 * 4 + 2], 0xFFFF0000u);
    EXPECT_EQ(d[0], 0xFFFFFFFFu);

    CComTexGradWave wave; // one wave: colour 1 at the centre and again at the corners
    wave.SetLevel(1);
    wave.SetColor2(0);
    const std::vector<uint32_t> w = render(wave, 4, 4);
    EXPECT_EQ(w[2 * 4 + 2], 0xFFFF0000u);
    // The ratio returns to 1 only within floating-point error and the mix truncates, so 254 is
    // accepted beside 255.
    EXPECT_GE((w[0] >> 16) & 0xFF, 254u);        // a whole radius out: colour 1 again
    EXPECT_LT((w[2 * 4 + 1] >> 16) & 0xFF, 64u); // in between: near colour 2 (black)

    CComTexImage image; // the picture repeats from (0, 0)
    image.SetImageObject(picture(2, 1), false);
    EXPECT_EQ(render(image, 3, 2), (std::vector<uint32_t>{0xFF000000u, 0xFF000001u, 0xFF000000u,
                                                          0xFF000000u, 0xFF000001u, 0xFF000000u}));
    CComTexImage empty; // no picture: pixels are had, none is coloured
    EXPECT_EQ(empty.Render(2, 2, true), 1);
}

TEST(ComTexture, NewPixelsStartTransparentBlack) {
    CComTexColor colour;
    CComTexImage no_picture;
    CComTexture* const textures[] = {&colour, &no_picture};
    for (CComTexture* texture : textures) {
        // The heap hands back a freed block of junk for the texture's new pixels.
        { const std::vector<uint8_t> junk(8 * 8 * 4, 0xAB); }
        // A fill that keeps the alpha writes none; a texture without picture no colour.
        ASSERT_EQ(texture->Render(8, 8, false), 1);
        // With false the colour texture writes red, green and blue but no alpha, so the top byte
        // shows what the new buffer held. It must be 0; without clearing, the 0xAB junk could show
        // there.
        const uint32_t expected = texture == &colour ? 0x00FF0000u : 0u;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(*texture->PixelAt(x, y), expected) << x << "," << y;
    }
}

TEST(ComTexture, LinearRatiosFollowTheAngle) {
    CComTexGradLinear linear;
    // GetRatio needs a size but no rendering. At x = 63 it gives 0.5 - (63 - 32) / 64 = 1/64.
    linear.SetSize(64, 64);
    for (int32_t y : {0, 17, 63}) {
        EXPECT_DOUBLE_EQ(linear.GetRatio(0, y), 1.0) << y;
        EXPECT_NEAR(linear.GetRatio(63, y), 1.0 / 64, 1e-12) << y;
    }
    linear.SetAngle(90);
    for (int32_t x : {0, 40}) {
        EXPECT_NEAR(linear.GetRatio(x, 0), 1.0, 1e-12);
        EXPECT_NEAR(linear.GetRatio(x, 63), 1.0 / 64, 1e-12);
    }
    // Half a turn reverses the run: x = 0 now has ratio 0 and x = 63 has 63/64, still one step
    // short of the full range.
    linear.SetAngle(180);
    EXPECT_NEAR(linear.GetRatio(0, 5), 0.0, 1e-12);
    EXPECT_NEAR(linear.GetRatio(63, 5), 1.0 - 1.0 / 64, 1e-12);
    linear.SetAngle(-135); // folds onto a direction with no extent: no division by zero
    const double folded = linear.GetRatio(3, 3);
    // NaN is the one value that differs from itself, so this comparison fails just when the ratio
    // came out as NaN.
    EXPECT_TRUE(folded == folded);
}

TEST(ComTexture, RatiosAtTheCentreAndOnTinySizes) {
    struct Case {
        std::unique_ptr<CComTexGrad> texture;
        double centre;
    };
    // A linear run passes the centre half way, while the other three are built around the centre
    // and have pure colour 1 there.
    Case cases[] = {{std::make_unique<CComTexGradLinear>(), 0.5},
                    {std::make_unique<CComTexGradRadiate>(), 1.0},
                    {std::make_unique<CComTexGradWave>(), 1.0},
                    {std::make_unique<CComTexGradSquare>(), 1.0}};
    for (Case& c : cases) {
        c.texture->SetSize(64, 48);
        EXPECT_DOUBLE_EQ(c.texture->GetRatio(32, 24), c.centre)
            << c.texture->GetRuntimeClass()->m_lpszClassName;
        // Under 2 x 2 pixels there is no half-size to divide by; rendering still gives
        // colours, never a fault.
        c.texture->SetSize(1, 1);
        const double t = c.texture->GetRatio(0, 0);
        EXPECT_TRUE(t == t);
        // Render without a width and height uses the size given to SetSize.
        EXPECT_EQ(c.texture->Render(true), 1);
    }
}

TEST(ComTexture, MixTruncatesAndSpectrumTurnsTheHue) {
    CComTexGrad grad;
    uint32_t out = 1;
    // 255 x 0.5 = 127.5 is truncated to 0x7F, not rounded. A ratio of 2.0 would give 510, which
    // must not spill into the neighbouring colour byte.
    EXPECT_EQ(grad.Mix(out, 0x00FF0000u, 0, 0.5), 0x007F0000u);
    EXPECT_EQ(grad.Mix(out, 0x00FF0000u, 0, 2.0), 0x00FF0000u); // held to a byte

    CComTexSpectrumLinear spectrum; // colour 1 red
    // The two colours passed in are 0 and have no effect; the hue starts from the texture's own
    // colour 1. Ratios 0 and 1 are the same point on the hue circle, and 0.5 is the opposite one.
    EXPECT_EQ(spectrum.Mix(out, 0, 0, 1.0), 0x00FF0000u);
    EXPECT_EQ(spectrum.Mix(out, 0, 0, 0.0), 0x00FF0000u);
    EXPECT_EQ(spectrum.Mix(out, 0, 0, 0.5), 0x0000FFFFu); // cyan
    // White has no saturation, so turning its hue changes nothing.
    spectrum.SetColor1(kWhite);
    for (uint32_t pixel : render(spectrum, 8, 2))
        EXPECT_EQ(pixel, 0xFFFFFFFFu);
}

TEST(ComTexture, SettersMarkChangesAndWaveLevelsAreHeld) {
    CComTexGradWave wave;
    wave.SetLevel(0);
    EXPECT_EQ(wave.GetLevel(), 1);
    wave.SetLevel(25);
    EXPECT_EQ(wave.GetLevel(), 10);
    // The level went from its default 5 to 10, yet the change mark stays off: SetLevel does not
    // set it, unlike the path setter below.
    EXPECT_FALSE(wave.IsChanged());

    CComTexColor colour;
    colour.SetPathName("/gallery/a.png");
    EXPECT_TRUE(colour.IsChanged());
    // Rendering brings the pixels up to date and so clears the mark. Setting a value the texture
    // already has leaves it clear, which spares a needless rendering.
    colour.Render(2, 2, true);
    EXPECT_FALSE(colour.IsChanged());
    colour.SetPathName("/gallery/a.png");
    EXPECT_FALSE(colour.IsChanged());
    colour.SetColor1(kRed); // the same colour
    EXPECT_FALSE(colour.IsChanged());

    CComTexImage image;
    image.SetImageObject(picture(2, 2), false);
    image.SetPathName("/gallery/b.png"); // a new path drops the picture
    EXPECT_EQ(image.GetImageObject(), nullptr);
    image.SetImageObject(picture(2, 2), false);
    // The path is already this one, so the picture stays. Code that sets both must set the path
    // first and the picture second.
    image.SetPathName("/gallery/b.png");
    EXPECT_NE(image.GetImageObject(), nullptr);
}

TEST(ComTexture, CopyAndCompare) {
    CComTexGradLinear a;
    a.SetColor1(0x00010203u);
    a.SetAngle(45);
    a.SetPathName("/x");
    std::unique_ptr<CComTexture> b = CopyOfTexture(a);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a.IsEqual(*b));
    b->SetAngle(46);
    EXPECT_FALSE(a.IsEqual(*b));
    CComTexGradRadiate other_kind;
    // Copying across kinds takes over the field values, but the object remains a radiate
    // gradation, and IsEqual looks at the class before it can call two textures equal.
    other_kind.CopyFrom(a);
    EXPECT_FALSE(a.IsEqual(other_kind)); // class names differ
    EXPECT_EQ(other_kind.GetColor1(), 0x00010203u);

    CComTexImage p, q;
    p.SetImageObject(picture(2, 2), false);
    q.CopyFrom(p);
    ASSERT_NE(q.GetImageObject(), nullptr);
    EXPECT_NE(q.GetImageObject(), p.GetImageObject()); // a clone
    EXPECT_FALSE(p.IsEqual(q));
    // A texture holding a picture compares unequal even to itself, so a false from IsEqual does
    // not prove that two image textures differ.
    EXPECT_FALSE(p.IsEqual(p));
}

TEST(ComTexture, TilesAndFillRect) {
    CComTexGradLinear linear;
    // No size was set, yet the tile comes out 64 wide: it has its own fixed size. Once detached it
    // belongs to the caller, who must destroy it.
    dDirectImage* tile = linear.DetachTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->width(), 64);
    EXPECT_EQ(tile->pixels(10)[0], 0xFFFF0000u);
    EXPECT_EQ(linear.GetTile(), nullptr); // handed out
    EXPECT_EQ(linear.GetSize().w, 0);     // the texture's own size is untouched
    dDestroyDirectImage(tile);

    CComTexImage image;
    EXPECT_EQ(image.DetachTile(), nullptr);
    // A picture texture takes its tile size from the picture, here 3 wide, and has no tile without
    // one.
    image.SetImageObject(picture(3, 2), false);
    tile = image.DetachTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->width(), 3);
    dDestroyDirectImage(tile);

    // A rectangle at texture positions (10, 10)-(13, 12) lands at (1, 0) and is clipped.
    CComTexColor colour;
    dDirectImage* dst = dCreateDirectImage();
    // Zero is success here, whereas Render reports success with 1.
    ASSERT_EQ(dst->set_dimension(3, 3, nullptr), 0);
    for (int32_t y = 0; y < 3; ++y)
        std::fill(dst->pixels(y), dst->pixels(y) + 3, 0x80000000u);
    // The rectangle is 3 x 2, so it covers columns 1 to 3 and rows 0 to 1; column 3 lies outside
    // the target and must not be written.
    colour.FillRect(dst, 1, 0, RECT{10, 10, 13, 12}, false);
    EXPECT_EQ(dst->pixels(0)[0], 0x80000000u);
    EXPECT_EQ(dst->pixels(0)[1], 0x80FF0000u); // the destination keeps its alpha
    EXPECT_EQ(dst->pixels(1)[2], 0x80FF0000u);
    EXPECT_EQ(dst->pixels(2)[1], 0x80000000u);
    colour.FillRect(dst, -5, -5, RECT{0, 0, 100, 100}, true);
    EXPECT_EQ(dst->pixels(2)[2], 0xFFFF0000u);
    dDestroyDirectImage(dst);
}

TEST(ComTexture, DocumentPropertiesRoundTrip) {
    CComTexGradWave wave;
    wave.SetColor1(0x00112233u);
    wave.SetLevel(7);
    vPngProp props;
    ASSERT_EQ(wave.WriteProperties(props), 1);
    EXPECT_EQ(ReadPropertyInt32(props, "texture angle"), 0); // written though the kind lacks it
    // An empty path is stored as "@" and turned back into an empty string on reading, as checked
    // below.
    EXPECT_EQ(ReadPropertyString(props, "texture pathname"), "@");
    CComTexGradWave back;
    ASSERT_EQ(back.ReadProperties(props), 1);
    EXPECT_TRUE(back.IsEqual(wave));
    EXPECT_EQ(back.GetPathName(), "");

    CComTexColor colour;
    colour.SetPathName("/top/Gallery/Texture/a.png");
    vPngProp with_path;
    ASSERT_EQ(colour.WriteProperties(with_path), 1);
    CComTexColor read;
    ASSERT_EQ(read.ReadProperties(with_path), 1);
    EXPECT_EQ(read.GetPathName(), "/top/Gallery/Texture/a.png");

    vPngProp partial;
    // Only one of the needed properties is present. ReadProperties must fail as a whole: colour 1
    // is there with value 5, but the texture keeps red and is never left half read.
    WritePropertyInt32(partial, "texture color1", 5);
    CComTexColor untouched;
    EXPECT_EQ(untouched.ReadProperties(partial), -3);
    EXPECT_EQ(untouched.GetColor1(), kRed);
}

TEST(ComTexture, EveryKindArchivesAndReadsBackEqual) {
    for (const char* name : kTypeNames) {
        std::unique_ptr<CComTexture> texture = CreateTexture(name);
        texture->SetColor1(0x00204080u);
        texture->SetColor2(0x00A0C0E0u);
        texture->SetAngle(30);
        texture->SetLevel(3);
        texture->SetPathName(std::string("/g/") + name);
        // The picture goes in after the path, because a new path would drop it.
        if (std::string(name) == "image") texture->SetImageObject(picture(3, 2), false);
        texture->SetSize(20, 10);

        platform::CArchive out;
        out.WriteObject(texture.get());
        platform::CArchive in(out.GetBuffer(), DocumentClasses());
        auto back = in.ReadObjectOf<CComTexture>();
        ASSERT_NE(back, nullptr) << name;
        EXPECT_STREQ(TextureTypeName(*back), name);
        EXPECT_EQ(back->GetSize().w, 20);
        EXPECT_EQ(back->GetPathName(), std::string("/g/") + name);
        // Reading must consume exactly what writing produced; a byte left over would shift
        // whatever follows the texture in a larger archive.
        EXPECT_EQ(in.GetRemaining(), 0u) << name;
        if (std::string(name) == "image") {
            // IsEqual cannot confirm a picture, so one pixel is compared instead: (2, 1), numbered
            // 0x12.
            ASSERT_NE(back->GetImageObject(), nullptr);
            EXPECT_EQ(back->GetImageObject()->GetImage(kSourceImage)->pixels(1)[2], 0xFF000012u);
        } else {
            EXPECT_TRUE(back->IsEqual(*texture)) << name;
        }
        if (dynamic_cast<CComTexGrad*>(back.get())) {
            ASSERT_NE(back->GetTile(), nullptr) << name; // the stored preview
            EXPECT_EQ(back->GetTile()->width(), 64);
        }
    }
}

TEST(ComTexture, DamagedArchivesFailWithTheArchiveError) {
    auto stored = [](const CComTexture& texture) {
        platform::CArchive out;
        out.WriteObject(&texture);
        return out.GetBuffer();
    };
    CComTexGradLinear grad;
    std::vector<uint8_t> truncated_tile = stored(grad);
    // The cut removes the tail of the stored tile, so the reader runs out of bytes in the middle
    // of its pixels.
    truncated_tile.resize(truncated_tile.size() - 16000);

    CComTexImage image;
    image.SetImageObject(picture(2, 2), false);
    std::vector<uint8_t> huge = stored(image);
    // The picture's width and height sit right before its 16 pixel bytes.
    const size_t width_at = huge.size() - 16 - 8;
    // Numbers are stored low byte first, so offset 3 is the top byte of the width: 2 becomes
    // 0x7F000002. Offset 7 is the top byte of the height, where 0x80 makes the number negative.
    huge[width_at + 3] = 0x7F;
    std::vector<uint8_t> negative = stored(image);
    negative[width_at + 7] = 0x80;

    CComTexColor colour;
    colour.SetSize(4, 4);
    std::vector<uint8_t> big_size = stored(colour);
    // The wanted width is the first field after the class record.
    const size_t size_at = big_size.size() - 4 - 1 - 8;
    // The width 4 becomes 0x10000004, over 268 million. The size must be refused while reading,
    // before pixels are made for it.
    big_size[size_at + 3] = 0x10;

    // All four kinds of damage must surface as the one exception type that readers of an archive
    // catch, not as a failed allocation or a read past the end.
    for (const std::vector<uint8_t>& bad : {truncated_tile, huge, negative, big_size}) {
        platform::CArchive in(bad, DocumentClasses());
        EXPECT_THROW(in.ReadObjectOf<CComTexture>(), platform::CArchiveException);
    }
}
