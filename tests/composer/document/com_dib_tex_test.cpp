/*
 * Puts CComDibTex, a picture object that carries a texture, through its property page, its error
 * codes, its ownership of the texture and its archive form. For the reading tests, Page lets a
 * plain CComDib write the picture and base keys and then adds the texture keys by hand, so a case
 * can leave out or spoil one part. The writing tests go the other way: SetTexture first, then
 * WriteProperties into an image handle and a property set that are examined afterwards. Success is
 * 1, and the negative results differ by cause.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "composer/document/com_dib_tex.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/com_tex_image.h"
#include "composer/document/document_classes.h"
#include "composer/document/property_values.h"
#include "core/model/image_exports.h"
#include "platform/documents/archive.h"
#include "toolkit/properties/image_prop.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/v_image_handle.h"

namespace {

/// A texture page as the document file holds one: a 2 x 2 picture numbered 0xFF0000yx
/// with its base keys, the type name (none when null) and the five texture keys.
struct Page {
    vImageHandle handle;
    vPngProp props;

    Page(const char* type, int32_t level = 5, bool with_texture_keys = true) {
        CComDib picture;
        EXPECT_TRUE(picture.CreateImage(2, 2));
        // Row and column take one hex digit each in the low byte, so pixel (1, 1) is 0xFF000011,
        // the value ReadingPages looks for.
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                picture.GetImage(kSourceImage)->pixels(y)[x] = 0xFF000000u | (y << 4) | x;
        // A constructor cannot hold a gtest ASSERT, which returns from the function, so a failed
        // write is reported and building goes on.
        EXPECT_EQ(picture.WriteProperties(handle, props), 1);
        // A null type leaves the key out, while an empty string still writes it, so both forms can
        // be tested.
        if (type) WritePropertyString(props, "texture object type", type);
        if (!with_texture_keys) return;
        WritePropertyInt32(props, "texture color1", 0x00112233);
        WritePropertyInt32(props, "texture color2", 0x00445566);
        WritePropertyInt32(props, "texture angle", 0);
        WritePropertyInt32(props, "texture level", level);
        WritePropertyString(props, "texture pathname", "@/g/t.png");
    }
};

std::vector<uint8_t> blob_bytes(const vPngProp& props, const char* key) {
    vBlob value;
    // A missing key gives an empty vector, which fails the comparison in the test instead of
    // reading an unset blob.
    if (!props.find_private_chunk(kDocumentChunkType, key, &value)) return {};
    return std::vector<uint8_t>(value.data(), value.data() + value.size());
}

} // namespace

TEST(ComDibTex, WritingAWhiteColourPage) {
    CComTexColor white;
    white.SetColor1(0x00FFFFFFu);
    CComDibTex carrier;
    ASSERT_EQ(carrier.SetTexture(&white), 1);
    vImageHandle handle;
    vPngProp props;
    ASSERT_EQ(carrier.WriteProperties(handle, props), 1);

    // The test gave the carrier no picture or size of its own, so the 64 x 64 page comes from
    // rendering the texture.
    ASSERT_EQ(handle.width(), 64);
    ASSERT_EQ(handle.height(), 64);
    EXPECT_EQ(handle.loader().transparency_kind(), 1);
    // The corners run clockwise from the top left and name the last pixel inside the page, 64 - 1
    // = 63.
    const std::vector<int32_t> corners{0, 0, 63, 0, 63, 63, 0, 63};
    const char* keys[] = {"image position1 x", "image position1 y", "image position2 x",
                          "image position2 y", "image position3 x", "image position3 y",
                          "image position4 x", "image position4 y"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ReadPropertyInt32(props, keys[i]), corners[i]) << keys[i];
    EXPECT_EQ(ReadPropertyInt32(props, "image alpha"), 255);
    EXPECT_EQ(ReadPropertyString(props, "texture object type"), "color");
    // The colour is stored high byte first: 0x00FFFFFF gives 00 FF FF FF, where the reverse order
    // would give FF FF FF 00.
    EXPECT_EQ(blob_bytes(props, "texture color1"), (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF}));
    // Detaching hands the image to the test, which has to destroy it.
    dImage* page = handle.loader_to_change()->detach_image();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(static_cast<dDirectImage*>(page)->pixels(63)[63], 0xFFFFFFFFu);
    dDestroyImage(page);
}

TEST(ComDibTex, WritingFailsWithoutATexturePage) {
    vImageHandle handle;
    vPngProp props;
    CComDibTex empty;
    EXPECT_EQ(empty.WriteProperties(handle, props), -1);

    CComTexImage no_picture; // renders no tile
    CComDibTex carrier;
    carrier.SetTexture(&no_picture);
    EXPECT_EQ(carrier.WriteProperties(handle, props), -1);

    CComTexGrad nameless; // a texture class with no type name
    CComDibTex other;
    other.SetTexture(&nameless);
    // The result differs from the -1 above because the class cannot be named, not because a
    // picture is lacking.
    EXPECT_EQ(other.WriteProperties(handle, props), -7);
}

TEST(ComDibTex, ReadingPages) {
    Page wave("gradation wave", 25);
    CComDibTex carrier;
    ASSERT_EQ(carrier.ReadProperties(wave.handle, wave.props), 1);
    ASSERT_NE(carrier.GetTexture(), nullptr);
    EXPECT_EQ(carrier.GetTexture()->GetRuntimeClass(), &CComTexGradWave::runtimeClass);
    // Page wrote level 25 and the texture reports 10, so a level from a page is not taken as it
    // stands.
    EXPECT_EQ(carrier.GetTexture()->GetLevel(), 10);
    EXPECT_EQ(carrier.GetTexture()->GetColor2(), 0x00445566u);
    // The stored path is "@/g/t.png"; the leading @ is gone after reading.
    EXPECT_EQ(carrier.GetTexture()->GetPathName(), "/g/t.png");

    Page image("image");
    CComDibTex picture_carrier;
    ASSERT_EQ(picture_carrier.ReadProperties(image.handle, image.props), 1);
    const CComDib* picture = picture_carrier.GetTexture()->GetImageObject();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetImage(kSourceImage)->pixels(1)[1], 0xFF000011u);
    // The texture and the carrier hold separate images, so the pointers must differ even though
    // both come from one page.
    EXPECT_NE(picture->GetImage(kSourceImage), picture_carrier.GetImage(kSourceImage));

    // Failures keep the texture the carrier had.
    const CComTexture* kept = carrier.GetTexture();
    struct Case {
        const char* type;
        bool texture_keys;
        int result;
    };
    // "Color" fails with -7 like an unknown name because the match is case sensitive. A missing or
    // empty name gives -1, and a known name without the texture keys gives -3.
    for (const Case& c : {Case{"gradation spiral", true, -7}, Case{"Color", true, -7},
                          Case{nullptr, true, -1}, Case{"", true, -1}, Case{"color", false, -3}}) {
        Page bad(c.type, 5, c.texture_keys);
        EXPECT_EQ(carrier.ReadProperties(bad.handle, bad.props), c.result)
            << (c.type ? c.type : "(none)");
        EXPECT_EQ(carrier.GetTexture(), kept);
    }
    vImageHandle no_image;
    // The properties are the good ones of the first page, so only the empty handle can cause this
    // failure.
    EXPECT_EQ(carrier.ReadProperties(no_image, wave.props), -1);
}

TEST(ComDibTex, SetTextureKeepsItsOwnCopy) {
    CComTexColor colour;
    CComDibTex carrier;
    // Null is a valid argument that leaves the carrier without a texture and still counts as
    // success.
    EXPECT_EQ(carrier.SetTexture(nullptr), 1);
    EXPECT_EQ(carrier.GetTexture(), nullptr);
    EXPECT_EQ(carrier.SetTexture(&colour), 1);
    const CComTexture* first = carrier.GetTexture();
    EXPECT_NE(first, &colour);
    // Setting an equal texture again returns 0 and keeps the earlier copy, so pointers from
    // GetTexture stay valid.
    EXPECT_EQ(carrier.SetTexture(&colour), 0);
    EXPECT_EQ(carrier.GetTexture(), first);

    // Ownership moves to the caller and the carrier is left empty; the object is the same one, not
    // another copy.
    std::unique_ptr<CComTexture> taken = carrier.DetachTexture();
    EXPECT_EQ(taken.get(), first);
    EXPECT_EQ(carrier.GetTexture(), nullptr);
}

TEST(ComDibTex, ArchiveCarriesOnlyTheTexture) {
    CComTexGradLinear linear;
    linear.SetAngle(135);
    CComDibTex carrier;
    carrier.SetTexture(&linear);
    platform::CArchive out;
    out.WriteObject(&carrier);
    platform::CArchive in(out.GetBuffer(), DocumentClasses());
    auto back = in.ReadObjectOf<CComDibTex>();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetTexture(), nullptr);
    // The object read back is a new one, so it is compared by content with the texture the test
    // set up.
    EXPECT_TRUE(back->GetTexture()->IsEqual(linear));
    EXPECT_EQ(back->GetImage(kSourceImage), nullptr);
}
