/*
 * Checks the logo object as a whole: text, font, fill, outline and effect going through Render
 * into the source image, and from there into the image warped to the logo's quad. The setters mark
 * the logo dirty and keep the mask's pad in step with the room the outline and effect need, and
 * Render then fills the text, outlines it and applies the effect. Later tests carry a logo through
 * archives, clones, undo, property entries and a saved document, and check that parts, pad, size
 * and font survive. Text is drawn with a real font, so expected sizes are compared with the mask
 * and not written as numbers.
 */
#include "composer/document/com_logo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "composer/document/com_logo_alpha.h"
#include "composer/document/com_logo_effect.h"
#include "composer/document/com_logo_outline.h"
#include "composer/document/com_object_list.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_classes.h"
#include "composer/document/property_values.h"
#include "composer/document/undo_actions.h"
#include "logo_test_images.h"
#include "platform/documents/archive.h"
#include "platform/files/cfile.h"
#include "support/temp_dir.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/v_image_handle.h"

namespace fs = std::filesystem;

namespace {

/// An outline whose rendering always fails.
class FailingOutline : public CComLogoOutline {
  public:
    // The class needs a runtime class of its own: without it the outline would report its base's
    // class, and a copy made by way of the class would be a plain outline that renders
    // successfully.
    static const platform::CRuntimeClass runtimeClass;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    // False is how an outline reports failure to the logo. Neither the output mask nor anything
    // else is touched, so the test sees just what the logo does with the refusal.
    bool Render(const CComAlpha&, CComAlpha&, int32_t) override { return false; }
};
// Names the class, gives the factory that makes a default object, and links to the outline's
// runtime class as its base.
const platform::CRuntimeClass FailingOutline::runtimeClass{
    "FailingOutline", 0, &platform::CreateSerialObject<FailingOutline>,
    &CComLogoOutline::runtimeClass};

// A negative height asks for the character height without internal leading, as usual for LOGFONT,
// and weight 400 is the normal weight.
LOGFONT LogoFont(int32_t height) {
    LOGFONT font;
    font.lfHeight = height;
    font.lfWeight = 400;
    SetFaceName(font, "DejaVu Sans");
    return font;
}

/// A logo of `text` at 30 pixels, placed at its own size.
std::unique_ptr<CComLogo> MakeLogo(const char* text) {
    auto logo = std::make_unique<CComLogo>();
    // The font is set before the text, so the quad is stretched to the text as measured in this
    // font.
    logo->SetLogFont(LogoFont(-30));
    logo->SetText(text);
    CComQuad quad;
    // Reads the quad the text has just stretched and hands it back, which places the logo without
    // changing its size.
    logo->GetQuad(quad);
    logo->SetQuadEx(quad, 1);
    return logo;
}

// Gives (0, 0) when there is no source image, so a logo that was not rendered fails the size
// comparison instead of crashing the test.
dSize SourceSize(const CComDib& object) {
    const dDirectImage* image = object.GetImage(kSourceImage);
    return image ? dSize(image->width(), image->height()) : dSize(0, 0);
}

// A new logo is filled with red, has no outline or effect, and starts with a pad of 5 by 2. The
// first text also resizes the quad to the text block, so the logo's size and the mask's size
// agree.
TEST(Logo, NewLogoAndItsFirstText) {
    CComLogo logo;
    EXPECT_EQ(logo.GetTexture()->GetRuntimeClass(), &CComTexColor::runtimeClass);
    EXPECT_EQ(logo.GetTexture()->GetColor1(), 0x000000FFu);
    EXPECT_EQ(logo.GetOutline(), nullptr);
    EXPECT_EQ(logo.GetEffect(), nullptr);
    EXPECT_EQ(logo.GetMask().GetPad().w, 5);
    EXPECT_EQ(logo.GetMask().GetPad().h, 2);
    EXPECT_EQ(logo.GetText(), "");

    logo.SetText("Logo");
    const dSize block = logo.GetMask().GetSize();
    EXPECT_GT(block.w, 10);
    EXPECT_EQ(logo.GetSize().w, block.w); // the quad stretched to the text
    EXPECT_EQ(logo.GetSize().h, block.h);
    EXPECT_TRUE(logo.IsDirty());
    // Render returns 1 when it made a new image and clears the dirty state, so a second call has
    // nothing to do and returns 0.
    EXPECT_EQ(logo.Render(), 1);
    EXPECT_EQ(SourceSize(logo).w, block.w);
    EXPECT_EQ(logo.Render(), 0); // nothing dirty
    // The colour comes from the red fill wherever the text covers.
    const dDirectImage& image = *logo.GetImage(kSourceImage);
    // Counting the covered pixels keeps the colour check from passing on an empty image. The fill
    // 0x000000FF has red in the low byte and appears as 0x00FF0000 in a pixel; soft edges are
    // checked too, because only their alpha is partial.
    int covered = 0;
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            if (AlphaOf(image, x, y) != 0) {
                ++covered;
                EXPECT_EQ(PixelOf(image, x, y) & 0x00FFFFFFu, 0x00FF0000u);
            }
    EXPECT_GT(covered, 50);
}

// The pad must equal the base pad plus the extents of the parts in place at that moment, however
// they were set. Otherwise the band or the shadow would be cut off, or the logo would grow with
// repeated changes.
TEST(Logo, OutlineAndEffectSettersKeepThePadInvariant) {
    CComLogo logo;
    logo.SetText("Pad");
    ASSERT_EQ(logo.Render(), 1);
    logo.SetOutline(nullptr); // nothing there, still a change
    EXPECT_TRUE(logo.IsDirty());
    ASSERT_EQ(logo.Render(), 1);

    const CComLogoOutlineNormal outline(3, 0, 255);
    const CComLogoEffectShadow shadow(2, 2, 0, 1);
    logo.SetOutline(&outline);
    logo.SetEffect(&shadow);
    // The base is 5 by 2, the outline adds 3, and the shadow adds 27: 3 for the offset of 2 and 24
    // for three passes of radius 8. That makes 35 by 32.
    EXPECT_EQ(logo.GetMask().GetPad().w, 5 + 3 + 27);
    EXPECT_EQ(logo.GetMask().GetPad().h, 2 + 3 + 27);
    ASSERT_EQ(logo.Render(), 1);
    // An equal outline is recognised by value, not by address, so setting it costs no new
    // rendering and the logo keeps the object it already has.
    const CComLogoOutlineNormal same(3, 0, 255);
    logo.SetOutline(&same);
    EXPECT_FALSE(logo.IsDirty()); // equal: nothing changed
    EXPECT_NE(logo.GetOutline(), &same);

    // Taking the parts away must give their room back exactly, down to the 5 by 2 of a new logo.
    logo.SetEffect(nullptr);
    logo.SetOutline(nullptr);
    EXPECT_EQ(logo.GetMask().GetPad().w, 5);
    EXPECT_EQ(logo.GetMask().GetPad().h, 2);
}

// SetTexture returns 1 for a change and 0 when the texture equals the present one. Null does not
// remove the fill but puts the default red in place, so a logo has a texture at any time in this
// test.
TEST(Logo, TextureAndMarginSetters) {
    CComLogo logo;
    logo.SetText("T");
    EXPECT_EQ(logo.SetTexture(nullptr), 1);
    EXPECT_EQ(logo.GetTexture()->GetColor1(), 0x000000FFu);
    CComTexColor red;
    EXPECT_EQ(logo.SetTexture(&red), 0);
    CComTexColor blue;
    blue.SetColor1(0x00FF0000u);
    EXPECT_EQ(logo.SetTexture(&blue), 1);
    // The logo keeps a texture of its own, so the caller's object may go out of scope.
    EXPECT_NE(logo.GetTexture(), &blue);
    EXPECT_EQ(logo.GetTexture()->GetColor1(), 0x00FF0000u);
    // Margins are held to -100 to 100 on either axis.
    logo.SetMargin(150, -150);
    EXPECT_EQ(logo.GetMargin().x, 100);
    EXPECT_EQ(logo.GetMargin().y, -100);
}

// The outline works on the filled text and the effect on the outlined result. Hollow removes the
// letters, so a fully opaque pixel must be green; pixels with partial alpha are left out of the
// check.
TEST(Logo, PipelineFillsOutlinesAndFinishes) {
    auto logo = MakeLogo("Ok");
    const CComLogoOutlineHollow hollow(2, 0x0000FF00u);
    logo->SetOutline(&hollow);
    ASSERT_EQ(logo->Render(), 1);
    // Only the green band remains.
    const dDirectImage& image = *logo->GetImage(kSourceImage);
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            if (AlphaOf(image, x, y) == 255) {
                EXPECT_EQ(PixelOf(image, x, y), 0xFF00FF00u);
            }
    // The blur needs more pad than the outline alone, so the image must be made at the new mask
    // size and not at that of the previous rendering.
    const CComLogoEffectBlur blur(1);
    logo->SetEffect(&blur);
    ASSERT_EQ(logo->Render(), 1);
    EXPECT_EQ(SourceSize(*logo).w, logo->GetMask().GetSize().w);
}

TEST(Logo, ADropShadowFadesOutInsideTheLogosBounds) {
    // Large offsets and the softest shadow in each direction: the pad holds all of it, so
    // the outermost rows and columns stay transparent instead of cutting the shadow off.
    const struct {
        int32_t x, y, level;
    } shadows[] = {{10, 10, 5}, {-10, -10, 5}, {10, -4, 3}, {0, 10, 1}};
    for (const auto& s : shadows) {
        SCOPED_TRACE(testing::Message() << "offset " << s.x << "," << s.y << " level " << s.level);
        auto logo = MakeLogo("Web");
        const CComLogoEffectShadow shadow(s.x, s.y, 0x00FF00u, s.level);
        logo->SetEffect(&shadow);
        ASSERT_EQ(logo->Render(), 1);
        const dDirectImage& image = *logo->GetImage(kSourceImage);
        const int32_t w = image.width(), h = image.height();
        // Here edge counts visible pixels on the outermost rows and columns and must stay 0. The
        // count in shaded takes pixels with strong green and little red, which the red letters
        // cannot supply, so it proves that a shadow was drawn at all.
        int edge = 0, shaded = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t alpha = AlphaOf(image, x, y);
                if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && alpha != 0) ++edge;
                const uint32_t pixel = PixelOf(image, x, y);
                if (alpha != 0 && (pixel >> 8 & 0xFF) > 0xC0 && (pixel >> 16 & 0xFF) < 0x40)
                    ++shaded;
            }
        EXPECT_EQ(edge, 0) << "of " << 2 * (w + h) << " border pixels";
        EXPECT_GT(shaded, 0);
    }
}

// When the outline stage fails, the image of the stage before it is kept, which is the filled
// text, and not the picture from the previous rendering. The green band is rendered first so that
// the two can be told apart.
TEST(Logo, FailedStageKeepsTheLastGoodImageAndStaysDirty) {
    auto logo = MakeLogo("Fail");
    const CComLogoOutlineHollow band(1, 0x0000FF00u);
    logo->SetOutline(&band);
    ASSERT_EQ(logo->Render(), 1);
    const FailingOutline failing;
    logo->SetOutline(&failing);
    // Zero means either nothing to do or a failure, and IsDirty tells them apart: after a failure
    // the logo stays dirty, so a later Render tries again.
    EXPECT_EQ(logo->Render(), 0);
    EXPECT_TRUE(logo->IsDirty());
    // The filled text without outline: red letters, no green band.
    const dDirectImage& image = *logo->GetImage(kSourceImage);
    int covered = 0;
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            if (AlphaOf(image, x, y) != 0) {
                ++covered;
                EXPECT_EQ(PixelOf(image, x, y) & 0x00FFFFFFu, 0x00FF0000u);
            }
    EXPECT_GT(covered, 0);
    vImageHandle handle;
    vPngProp properties;
    // The kind of an outline is stored by name, and this class has none, so writing the properties
    // is refused with -7.
    EXPECT_EQ(logo->WriteProperties(handle, properties), -7); // a class no document knows
}

// The text is not laid out below the mask's smallest size. For a quad 2 pixels wide the source
// image stays at least that large, and only the display image is warped down to a width of 2.
TEST(Logo, SmallQuadKeepsTheTextAtItsSmallestAndWarpsIt) {
    auto logo = MakeLogo("Small");
    const dSize min = logo->GetMask().GetMinSize();
    ASSERT_TRUE(logo->SetQuad(CComQuad(10, 10, 2, 2)));
    EXPECT_GE(logo->GetMask().GetSize().w, min.w);
    EXPECT_GE(SourceSize(*logo).w, min.w);
    const dDirectImage* shown = logo->GetImage(kDisplayImage);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width(), 2);
    // A quad of the image's own size shows a copy of it.
    const dSize size = SourceSize(*logo);
    ASSERT_TRUE(logo->SetQuad(CComQuad(0, 0, size.w, size.h)));
    EXPECT_EQ(logo->GetImage(kDisplayImage)->width(), size.w);
}

// Covers text, outline, effect, texture, alpha and image size on one logo. The stored text is
// compared with a line end after its last line, which the logo adds itself: "lines" comes back as
// "lines\r\n".
TEST(Logo, ArchiveKeepsEveryPartAndRendersAgain) {
    auto logo = MakeLogo("Two\r\nlines");
    const CComLogoOutlineEnclose enclose(3);
    const CComLogoEffectEmboss emboss(2, 5);
    CComTexColor blue;
    blue.SetColor1(0x00FF0000u);
    logo->SetOutline(&enclose);
    logo->SetEffect(&emboss);
    logo->SetTexture(&blue);
    logo->SetAlpha(99);
    // Outline and effect have changed the pad since MakeLogo, so the quad is fetched and set again
    // before storing; a quad read earlier would hold the old size.
    CComQuad quad;
    logo->GetQuad(quad);
    logo->SetQuadEx(quad, 1);

    platform::CArchive out;
    out.WriteObject(logo.get());
    platform::CArchive in(out.GetBuffer(), DocumentClasses());
    auto back = in.ReadObjectOf<CComLogo>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetText(), "Two\r\nlines\r\n");
    ASSERT_NE(back->GetOutline(), nullptr);
    EXPECT_TRUE(back->GetOutline()->IsEqual(enclose));
    ASSERT_NE(back->GetEffect(), nullptr);
    EXPECT_TRUE(back->GetEffect()->IsEqual(emboss));
    EXPECT_TRUE(back->GetTexture()->IsEqual(blue));
    EXPECT_EQ(back->GetAlpha(), 99);
    EXPECT_EQ(SourceSize(*back).w, SourceSize(*logo).w);
    EXPECT_EQ(SourceSize(*back).h, SourceSize(*logo).h);

    // Stored again, the loaded logo gives the same bytes, also after a resize that fitted
    // the font to a quad of its own.
    logo->SetQuadEx(CComQuad(5, 5, 333, 97), 1);
    platform::CArchive first;
    first.WriteObject(logo.get());
    platform::CArchive reread(first.GetBuffer(), DocumentClasses());
    auto again = reread.ReadObjectOf<CComLogo>();
    platform::CArchive second;
    second.WriteObject(again.get());
    EXPECT_EQ(first.GetBuffer(), second.GetBuffer());

    // The clone must arrive already rendered and with the fitted font taken over as it is. Equal
    // lfHeight and lfWidth show that copying did not start another fit.
    std::unique_ptr<CComDib> clone(logo->Clone());
    ASSERT_NE(clone, nullptr);
    auto* copy = dynamic_cast<CComLogo*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsDirty());
    EXPECT_EQ(copy->GetText(), logo->GetText());
    EXPECT_EQ(SourceSize(*copy).w, SourceSize(*logo).w);
    LOGFONT original, copied;
    logo->GetLogFont(original);
    copy->GetLogFont(copied);
    EXPECT_EQ(copied.lfHeight, original.lfHeight); // no drift from fitting again
    EXPECT_EQ(copied.lfWidth, original.lfWidth);
}

/// Whether the logo holds parts equal to `outline` and `effect` (null: none).
bool HasParts(const CComLogo& logo, const CComLogoOutline* outline, const CComLogoEffect* effect) {
    // Null asks for the absence of the part and is not a wildcard. Parts are compared by value,
    // because the logo holds its own objects and their addresses differ from those passed in.
    const CComLogoOutline* own_outline = logo.GetOutline();
    const CComLogoEffect* own_effect = logo.GetEffect();
    const bool outline_same =
        outline ? own_outline && own_outline->IsEqual(*outline) : own_outline == nullptr;
    const bool effect_same =
        effect ? own_effect && own_effect->IsEqual(*effect) : own_effect == nullptr;
    return outline_same && effect_same;
}

// The undo of a change to a logo's parts keeps a clone of the logo before it and copies it
// back: the clone carries the outline and the effect, and the copy takes the other logo's
// parts in place of its own, also where the other has none.
TEST(Logo, UndoOfAPartChangeGivesBackTheOtherPartsAndRedoTheNewOnes) {
    // These parts are shared by all the cases and outlive the logos, whose setters only read them.
    const CComLogoOutlineNormal normal(2, 0, 255);
    const CComLogoOutlineHollow hollow(1, 0x0000FF00u);
    const CComLogoEffectShadow shadow(2, 2, 0, 1);
    const CComLogoEffectEmboss emboss(2, 5);
    struct Case {
        const char* what;
        const CComLogoOutline* outline_before;
        const CComLogoEffect* effect_before;
        const CComLogoOutline* outline_after;
        const CComLogoEffect* effect_after;
    };
    // In each row the first pair is the state before the change and the second pair the state
    // after it. Rows with null check that undo removes a part which was added and brings back one
    // which was removed.
    const Case cases[] = {
        {"the effect changed", &normal, &shadow, &normal, &emboss},
        {"the outline changed", &normal, &shadow, &hollow, &shadow},
        {"both changed", &normal, &shadow, &hollow, &emboss},
        {"an effect added", nullptr, nullptr, nullptr, &emboss},
        {"an outline added", nullptr, &shadow, &hollow, &shadow},
        {"both removed", &normal, &shadow, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto logo = MakeLogo("Undo");
        logo->SetOutline(c.outline_before);
        logo->SetEffect(c.effect_before);
        ASSERT_EQ(logo->Render(), 1);

        // The clone is examined before any undo takes place, so a part lost in cloning is reported
        // there and not mistaken for a fault of the undo.
        std::unique_ptr<CComDib> clone(logo->Clone());
        ASSERT_NE(clone, nullptr);
        const auto* copy = dynamic_cast<const CComLogo*>(clone.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(HasParts(*copy, c.outline_before, c.effect_before)) << "the clone";

        // The action has to be built before the parts change, since it keeps the logo as it is at
        // this moment.
        CComUndoObject action(logo.get());
        logo->SetOutline(c.outline_after);
        logo->SetEffect(c.effect_after);
        // Undo overwrites the logo, so the new state has to be kept during this call for Redo to
        // bring it back; the action saw only the old parts when it was built.
        action.Undo();
        EXPECT_TRUE(HasParts(*logo, c.outline_before, c.effect_before)) << "undone";
        // The pad must come back along with the parts. A logo with the old outline and effect but
        // the new pad would have the wrong image size at the next rendering.
        EXPECT_EQ(logo->GetMask().GetPad().w, copy->GetMask().GetPad().w) << "undone";
        action.Redo();
        EXPECT_TRUE(HasParts(*logo, c.outline_after, c.effect_after)) << "redone";
    }
}

// In property entries the kinds of outline and effect are stored by name next to their parameters,
// and the reader picks the class from the name. Results to tell apart are 1 for success, -6 for an
// unknown name and -1 for a missing entry.
TEST(Logo, DocumentPageKinds) {
    auto logo = MakeLogo("Page");
    const CComLogoOutlineInvert invert(1);
    const CComLogoEffectMotionBlur motion(2, 3);
    logo->SetOutline(&invert);
    logo->SetEffect(&motion);
    vImageHandle handle;
    vPngProp properties;
    ASSERT_EQ(logo->WriteProperties(handle, properties), 1);
    EXPECT_EQ(ReadPropertyString(properties, "logo outline object type"), "invert");
    EXPECT_EQ(ReadPropertyString(properties, "logo effect object type"), "motion blur");

    // A page of the logo with the kind entries as given (none when null).
    auto read = [&](const char* outline, const char* effect) {
        vImageHandle page;
        vPngProp entries;
        // The qualified call writes only the base object's entries. The logo's own override would
        // add the kind entries too, and the cases could not leave them out or replace them.
        EXPECT_EQ(logo->CComDib::WriteProperties(page, entries), 1);
        EXPECT_EQ(logo->GetMask().WriteProperties(entries), 1);
        if (outline) WritePropertyString(entries, "logo outline object type", outline);
        // The parameters are written whatever the kind is, so a failure can only come from the
        // kind entry under test.
        invert.WriteProperties(entries);
        if (effect) WritePropertyString(entries, "logo effect object type", effect);
        motion.WriteProperties(entries);
        CComLogo target;
        const int result = target.ReadProperties(page, entries);
        // A refused page must leave the new logo without text. On success the text has gained its
        // final line end.
        EXPECT_EQ(target.GetText(), result == 1 ? "Page\r\n" : "");
        return result;
    };
    // The name "none" is a valid kind and reads as no part, whereas leaving out the effect's entry
    // is an error. An unknown name is refused for the outline as well as for the effect.
    EXPECT_EQ(read("invert", "motion blur"), 1);
    EXPECT_EQ(read("invert", "sparkle"), -6);
    EXPECT_EQ(read("invert", nullptr), -1);
    EXPECT_EQ(read("square", "none"), -6);
    EXPECT_EQ(read("none", "none"), 1);
}

TEST(Logo, DocumentHoldingALogoSavesAndReopens) {
    const TempDir scratch;
    const fs::path path = scratch.path / "logo.mif";
    {
        // The writing document lives in a block of its own and is gone before the file is opened,
        // so what the reader shows can only come from the file.
        CComposerDoc doc(8);
        doc.SetCanvasSize(200, 100);
        doc.OnNewDocument();
        auto logo = MakeLogo("Saved");
        const CComLogoOutlineNormal outline(2, 0x00FFFFFFu, 200);
        const CComLogoEffectShadow shadow(3, 3, 0x00808080u, 1);
        logo->SetOutline(&outline);
        logo->SetEffect(&shadow);
        logo->MoveTo(20, 10);
        // The document takes over the logo with this call, so it must not be used through the
        // local pointer afterwards. The position was set before, and is checked after reopening.
        doc.InsertObject(logo.release());
        ASSERT_TRUE(doc.FileSaveAs(path));
    }
    CComposerDoc reader(8);
    ASSERT_TRUE(reader.FileOpen(path));
    ASSERT_EQ(reader.GetObjectStack().GetCount(), 1);
    // Borrowed from the reader's object stack, which must outlive the checks below.
    auto* logo = dynamic_cast<CComLogo*>(reader.GetObjectStack().GetHead());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetText(), "Saved\r\n");
    ASSERT_NE(logo->GetOutline(), nullptr);
    EXPECT_EQ(logo->GetOutline()->GetAlpha(), 200);
    ASSERT_NE(logo->GetEffect(), nullptr);
    EXPECT_EQ(logo->GetEffect()->GetOffset().x, 3);
    EXPECT_EQ(logo->GetPosition().x, 20);
    // Opening the file has to leave the logo ready to show, without a call to Render from here.
    EXPECT_NE(logo->GetImage(kShownImage), nullptr);

    // Inserted as a template, the logo takes the text the user typed.
    platform::CFile file;
    ASSERT_TRUE(file.Open(path, platform::CFile::modeRead));
    CComObList list;
    // The third argument replaces the text stored in the file: "Saved" becomes "Typed", again with
    // a line end added.
    ASSERT_TRUE(list.ReadMif(file, nullptr, "Typed"));
    auto* typed = dynamic_cast<CComLogo*>(list.GetHead());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetText(), "Typed\r\n");
    // The pointer in typed refers to an object of this list and must not be used after this call.
    list.DeleteAll();
}

} // namespace
