/*
 * Checks how a button or frame combines a shape picture with a texture: the shape's alpha decides
 * where something shows, the texture and the composite mode decide its colour. A fixture writes
 * small shape files before each of its tests. The tests load them, change placement or texture,
 * and compare pixels of the shown image with the untouched source image. Further tests send mode,
 * path and texture through copying, cloning, the archive and the document properties, and try
 * input that must be refused. Texture colours are written with red in the low byte, image pixels
 * with blue there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "composer/document/com_button.h"
#include "composer/document/com_image.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/document_classes.h"
#include "composer/document/property_values.h"
#include "core/model/image_exports.h"
#include "platform/documents/archive.h"
#include "support/temp_dir.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/v_image_handle.h"

namespace {

constexpr uint32_t kGrey = 0xFF808080u;
// The same grey channels with alpha 0x80. The colour is not scaled down by the alpha.
constexpr uint32_t kHalfGrey = 0x80808080u;

/// Shape files written for the tests: a 4 x 3 grey shape whose pixel (0, 0) is fully
/// transparent and (1, 0) half transparent, a 2 x 2 one, and a file that is no picture.
class ShapeFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        write_shape("shape.png", 4, 3);
        write_shape("small.png", 2, 2);
        // The text starts with the eight-byte PNG signature, so a loader that looks only at the
        // signature accepts it and has to fail while decoding. The temporary stream closes at the
        // end of the statement, so the bytes are on disk before a test reads them.
        std::ofstream(path("corrupt.png")) << "\x89PNG\r\n\x1a\n this is not a picture";
    }
    std::string path(const char* name) const { return scratch_.file(name); }

  private:
    // An ASSERT here ends only this function: SetUp carries on, with the failure recorded.
    void write_shape(const char* name, int32_t w, int32_t h) {
        CComDib shape;
        ASSERT_TRUE(shape.CreateImage(w, h));
        dDirectImage* image = shape.GetImage(kSourceImage);
        for (int32_t y = 0; y < h; ++y)
            std::fill(image->pixels(y), image->pixels(y) + w, kGrey);
        // These two pixels are set after the fill, which would otherwise overwrite them.
        image->pixels(0)[0] = 0x00000000u;
        image->pixels(0)[1] = kHalfGrey;
        ASSERT_TRUE(shape.ExportFile(path(name).c_str()));
    }

    TempDir scratch_;
};

// Coordinates count from the image's top-left, not from the object's position on the canvas. The
// object must have an image, since a null one is dereferenced.
uint32_t shown(const CComDib& object, int32_t x, int32_t y) {
    return object.GetImage(kShownImage)->pixels(y)[x];
}

// Red is the low byte: 0x000000FF shows as pixel 0xFFFF0000, and 0x00FF0000 as 0xFF0000FF.
std::unique_ptr<CComTexColor> colour(uint32_t colorref) {
    auto texture = std::make_unique<CComTexColor>();
    texture->SetColor1(colorref);
    return texture;
}

} // namespace

TEST(ComButton, NewButtonsAndFrames) {
    CComButton button;
    EXPECT_EQ(button.GetCompositeMode(), 8);
    EXPECT_EQ(button.GetPathName(), "");
    ASSERT_NE(button.GetTexture(), nullptr);
    EXPECT_EQ(button.GetTexture()->GetRuntimeClass(), &CComTexColor::runtimeClass);
    EXPECT_EQ(button.GetTexture()->GetColor1(), 0x000000FFu);
    CComFrame frame;
    EXPECT_STREQ(frame.GetRuntimeClass()->m_lpszClassName, "CComFrame");
    EXPECT_EQ(frame.GetCompositeMode(), 8);
}

TEST_F(ShapeFiles, FrameModesColourTheShapeAndKeepItsAlpha) {
    CComFrame flat; // replace: the texture's colour wherever the shape shows
    flat.MoveTo(10, 20);
    // The second argument picks the frame's mode: true gives 9 (replace), false gives 2
    // (multiply).
    ASSERT_TRUE(flat.LoadShape(path("shape.png").c_str(), true, false));
    EXPECT_EQ(flat.GetCompositeMode(), 9);
    EXPECT_EQ(flat.GetPathName(), path("shape.png"));
    EXPECT_EQ(flat.GetPosition().x, 10);
    EXPECT_EQ(shown(flat, 3, 2), 0xFFFF0000u);
    EXPECT_EQ(shown(flat, 1, 0), 0x80FF0000u);                   // the shape's alpha, exactly
    EXPECT_EQ(shown(flat, 0, 0) >> 24, 0u);                      // transparent whatever the texture
    EXPECT_EQ(flat.GetImage(kSourceImage)->pixels(2)[3], kGrey); // the shape is kept

    CComFrame solid; // multiply: the shading shows through
    ASSERT_TRUE(solid.LoadShape(path("shape.png").c_str(), false, false));
    EXPECT_EQ(solid.GetCompositeMode(), 2);
    // Red 255 times grey 128 over 255 is 128, with one step allowed for rounding. Green and blue
    // are 0 in the texture, so they stay 0.
    EXPECT_NEAR(int((shown(solid, 3, 2) >> 16) & 0xFF), 128, 1);
    EXPECT_EQ(shown(solid, 3, 2) & 0xFFFF, 0u);

    CComButton overlay;
    ASSERT_TRUE(overlay.LoadShape(path("shape.png").c_str(), false));
    EXPECT_EQ(shown(overlay, 3, 2) >> 24, 0xFFu);
    // Mode 8 is held to bounds, not an exact value: the grey must turn almost pure red.
    EXPECT_GT((shown(overlay, 3, 2) >> 16) & 0xFF, 200u);
    EXPECT_LT((shown(overlay, 3, 2) >> 8) & 0xFF, 8u);
}

TEST_F(ShapeFiles, DraggingShowsThePlainShapeUntilTheFinalPlacement) {
    CComFrame frame;
    ASSERT_TRUE(frame.LoadShape(path("shape.png").c_str(), true, false));
    // The quad doubles the 4 x 3 shape to 8 x 6. With a last argument of 0 the warped shape stays
    // grey, and with 1 the texture is applied as well.
    frame.SetQuadEx(CComQuad(0, 0, 8, 6), 0);
    EXPECT_EQ(frame.GetImage(kDisplayImage)->width(), 8);
    EXPECT_EQ(shown(frame, 7, 5), kGrey);
    frame.SetQuadEx(CComQuad(0, 0, 8, 6), 1);
    EXPECT_EQ(shown(frame, 6, 4) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_GT(shown(frame, 6, 4) >> 24, 0u);
    EXPECT_EQ(shown(frame, 0, 0) >> 24, 0u);
}

TEST_F(ShapeFiles, SetTextureRebuildsOnlyForANewTexture) {
    CComFrame frame;
    ASSERT_TRUE(frame.LoadShape(path("shape.png").c_str(), true, false));
    const dDirectImage* before = frame.GetImage(kDisplayImage);
    // The new texture is a different object with an equal colour, so equality goes by value. The
    // unchanged image pointer shows that nothing was rebuilt.
    EXPECT_EQ(frame.SetTexture(colour(0x000000FFu).get()), 0);
    EXPECT_EQ(frame.GetImage(kDisplayImage), before);
    EXPECT_EQ(frame.SetTexture(nullptr), 0);

    const std::unique_ptr<CComTexColor> blue = colour(0x00FF0000u);
    EXPECT_EQ(frame.SetTexture(blue.get()), 1);
    EXPECT_NE(frame.GetTexture(), blue.get()); // its own copy
    EXPECT_EQ(shown(frame, 3, 2), 0xFF0000FFu);
    EXPECT_EQ(shown(frame, 1, 0), 0x800000FFu);

    CComTexGradLinear gradient; // red at the left to white at the right
    EXPECT_EQ(frame.SetTexture(&gradient), 1);
    // Row 2 is opaque across its width, so the gradient's first column appears as pure red.
    EXPECT_EQ(shown(frame, 0, 2), 0xFFFF0000u);
    EXPECT_EQ(frame.GetTexture()->GetRuntimeClass(), &CComTexGradLinear::runtimeClass);
}

TEST_F(ShapeFiles, LoadShapeReplacesOrFails) {
    CComButton button;
    button.MoveTo(5, 5);
    EXPECT_FALSE(button.LoadShape(path("missing.png").c_str(), false));
    EXPECT_FALSE(button.LoadShape(path("corrupt.png").c_str(), false));
    EXPECT_EQ(button.GetImage(kSourceImage), nullptr);

    ASSERT_TRUE(button.LoadShape(path("shape.png").c_str(), false));
    button.SetQuadEx(CComQuad(5, 5, 8, 6), 1);
    // Kept quad: the small shape is warped into the old place and size.
    ASSERT_TRUE(button.LoadShape(path("small.png").c_str(), true));
    EXPECT_EQ(button.GetSize().w, 8);
    EXPECT_EQ(button.GetImage(kShownImage)->width(), 8);
    // Only the display image is stretched to the kept quad; the source stays at the file's 2 x 2.
    EXPECT_EQ(button.GetImage(kSourceImage)->width(), 2);
    // Without it the shape lies at its own size at the old top-left.
    ASSERT_TRUE(button.LoadShape(path("shape.png").c_str(), false));
    EXPECT_EQ(button.GetSize().w, 4);
    EXPECT_EQ(button.GetPosition().x, 5);
    EXPECT_EQ(button.GetImage(kShownImage)->width(), 4);

    EXPECT_FALSE(button.LoadShape(path("corrupt.png").c_str(), true));
    EXPECT_EQ(button.GetImage(kShownImage), nullptr); // left without images
    // A failed load drops the images but keeps the last good path, so a path does not prove that
    // there are pixels.
    EXPECT_EQ(button.GetPathName(), path("shape.png"));
}

TEST_F(ShapeFiles, CopyCloneAndArchive) {
    CComFrame frame;
    ASSERT_TRUE(frame.LoadShape(path("shape.png").c_str(), true, false));
    CComTexGradWave wave;
    wave.SetLevel(3);
    frame.SetTexture(&wave);

    CComButton button;
    ASSERT_TRUE(button.LoadShape(path("small.png").c_str(), false));
    button.Copy(frame);
    EXPECT_EQ(button.GetCompositeMode(), 9);
    EXPECT_EQ(button.GetPathName(), frame.GetPathName());
    EXPECT_TRUE(button.GetTexture()->IsEqual(wave));
    EXPECT_EQ(button.GetImage(kSourceImage)->width(), 4);

    CComImage plain;
    ASSERT_TRUE(plain.CreateImage(3, 3));
    FillObjectImage(plain, 0xFF808080u);
    button.Copy(plain); // only the base part
    EXPECT_EQ(button.GetCompositeMode(), 9);
    EXPECT_EQ(button.GetImage(kSourceImage)->width(), 3);
    CComQuad quad;
    button.GetQuad(quad);
    // Setting the same quad with 1 rebuilds the textured image. The archive loop below needs this,
    // because it compares the button with a copy that is textured on loading.
    button.SetQuadEx(quad, 1); // textured again

    std::unique_ptr<CComDib> clone(frame.Clone());
    auto* cloned = dynamic_cast<CComFrame*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetCompositeMode(), 9);
    EXPECT_NE(cloned->GetTexture(), frame.GetTexture());
    EXPECT_TRUE(cloned->GetTexture()->IsEqual(wave));

    // The cast gives both list entries one type. Each object must still come back as its own
    // class, although it is read as a CComButton.
    for (CComButton* object : {static_cast<CComButton*>(&frame), &button}) {
        platform::CArchive out;
        out.WriteObject(object);
        platform::CArchive in(out.GetBuffer(), DocumentClasses());
        auto back = in.ReadObjectOf<CComButton>();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetRuntimeClass(), object->GetRuntimeClass());
        EXPECT_EQ(back->GetCompositeMode(), object->GetCompositeMode());
        EXPECT_EQ(back->GetPathName(), object->GetPathName());
        EXPECT_TRUE(back->GetTexture()->IsEqual(*object->GetTexture()));
        EXPECT_EQ(shown(*back, 2, 2), shown(*object, 2, 2)); // textured again on loading
        EXPECT_EQ(in.GetRemaining(), 0u);
    }

    // A stored button without a texture is refused.
    platform::CArchive out;
    out.WriteObject(&frame);
    std::vector<uint8_t> data = out.GetBuffer();
    // The texture's tag follows the path, so its offset moves with the path's length. The 9 is the
    // length of "CComFrame"; the fixed parts add up to 20, so a 30-character path puts the tag at
    // byte 50.
    const size_t texture_tag = 2 + 2 + 2 + 9 + 4 + 1 + path("shape.png").size();
    // Stops the test if the layout has shifted, before the zeros below overwrite some other field.
    ASSERT_EQ(data[texture_tag], 0xFF);
    data[texture_tag] = 0;
    data[texture_tag + 1] = 0;
    platform::CArchive bad(data, DocumentClasses());
    EXPECT_THROW(bad.ReadObjectOf<CComButton>(), platform::CArchiveException);
}

TEST_F(ShapeFiles, DocumentPropertiesCarryModeAndPath) {
    CComFrame frame;
    ASSERT_TRUE(frame.LoadShape(path("shape.png").c_str(), false, false));
    vImageHandle handle;
    vPngProp props;
    ASSERT_EQ(frame.WriteProperties(handle, props), 1);
    EXPECT_EQ(ReadPropertyInt32(props, "button composite mode"), 2);
    // The stored path carries a leading "@", which reading takes off again.
    EXPECT_EQ(ReadPropertyString(props, "button pathname"), "@" + path("shape.png"));

    CComFrame back;
    ASSERT_EQ(back.ReadProperties(handle, props), 1);
    EXPECT_EQ(back.GetCompositeMode(), 2);
    EXPECT_EQ(back.GetPathName(), path("shape.png"));
    EXPECT_EQ(back.GetImage(kSourceImage)->pixels(2)[3], kGrey);

    vImageHandle h2;
    vPngProp base_only;
    CComDib plain;
    ASSERT_TRUE(plain.CreateImage(2, 2));
    ASSERT_EQ(plain.WriteProperties(h2, base_only), 1);
    CComButton missing;
    // The plain object's properties hold the base values but no button values, so reading them as
    // a button gives -3.
    EXPECT_EQ(missing.ReadProperties(h2, base_only), -3);
}
