// A logo reopens exactly as it was saved: every option is made, drawn, saved in a document,
// reopened and drawn again, and the two canvases must agree pixel for pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "composer/document/com_image.h"
#include "composer/document/com_logo.h"
#include "composer/document/com_logo_alpha.h"
#include "composer/document/com_logo_effect.h"
#include "composer/document/com_logo_outline.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/com_tex_image.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_classes.h"
#include "platform/documents/archive.h"
#include "support/temp_dir.h"

namespace {

constexpr int32_t kRoundTripWidth = 320;
constexpr int32_t kRoundTripHeight = 120;

/// The logo as the Logo Wizard makes it: text first, then the font, the smoothing, the fill,
/// the outline and the effect, each a change of its own.
struct LogoOptions {
    const char* name;
    bool smooth = true;
    std::function<std::unique_ptr<CComTexture>()> fill;
    std::function<std::unique_ptr<CComLogoOutline>()> outline;
    std::function<std::unique_ptr<CComLogoEffect>()> effect;
    /// The flame scatters its pixels at random, seeded by the clock at every drawing: its
    /// logo is compared by what it is made of, not by its pixels.
    bool scattered = false;
};

std::unique_ptr<CComTexture> WhiteFill() {
    auto fill = std::make_unique<CComTexColor>();
    fill->SetColor1(0x00FFFFFFu);
    return fill;
}

std::unique_ptr<CComTexture> GradientFill() {
    auto fill = std::make_unique<CComTexGradLinear>();
    fill->SetColor1(0x0000C0FFu);
    fill->SetColor2(0x00FF4000u);
    fill->SetAngle(30);
    return fill;
}

/// A picture texture of coloured stripes.
std::unique_ptr<CComTexture> PictureFill() {
    auto* stripes = new CComImage;
    stripes->CreateImage(12, 9);
    dDirectImage* image = stripes->GetImage(kSourceImage);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 12; ++x)
            image->pixels(y)[x] = 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 28) << 8 |
                                  uint32_t((x + y) % 3 * 120);
    auto fill = std::make_unique<CComTexImage>();
    fill->SetImageObject(stripes, false);
    return fill;
}

std::unique_ptr<CComLogo> MakeWizardLogo(const LogoOptions& options) {
    auto logo = std::make_unique<CComLogo>();
    logo->SetText("Spring Sale");
    LOGFONT font;
    font.lfHeight = -35; // 26 points at 96 dots an inch
    font.lfWeight = 700;
    SetFaceName(font, "DejaVu Sans");
    logo->SetLogFont(font);
    logo->SetSmooth(options.smooth);
    if (options.fill) logo->SetTexture(options.fill().get());
    if (options.outline) logo->SetOutline(options.outline().get());
    if (options.effect) logo->SetEffect(options.effect().get());
    logo->MoveTo(4, 6);
    return logo;
}

std::vector<uint32_t> DrawnCanvas(const CComposerDoc& doc) {
    CComDib canvas;
    EXPECT_TRUE(canvas.CreateImage(kRoundTripWidth, kRoundTripHeight));
    doc.DrawCanvas(canvas, 0, 0, RECT{0, 0, kRoundTripWidth, kRoundTripHeight});
    const dDirectImage* image = canvas.GetImage(kShownImage);
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < image->height(); ++y)
        pixels.insert(pixels.end(), image->pixels(y), image->pixels(y) + image->width());
    return pixels;
}

/// What a drawing of the logo is made of: its placement, its font and the size of its text
/// mask.
struct LogoMakeUp {
    std::vector<int32_t> values;

    explicit LogoMakeUp(const CComDib* object) {
        const auto* logo = dynamic_cast<const CComLogo*>(object);
        if (!logo) return;
        CComQuad quad;
        logo->GetQuad(quad);
        for (const dPoint& corner : quad.corner)
            values.insert(values.end(), {corner.x, corner.y});
        LOGFONT font;
        logo->GetLogFont(font);
        const dSize mask = logo->GetMask().GetSize();
        values.insert(values.end(), {font.lfHeight, font.lfWidth, mask.w, mask.h});
    }
    bool operator==(const LogoMakeUp&) const = default;
};

/// How many pixels of two drawings differ.
int DifferentPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

/// A drop shadow of strength 0 as the effect page makes it: the page's shadow with its level
/// set to 0, which keeps a blur of strength 0 (a document's shadow is read the same way).
std::unique_ptr<CComLogoEffect> SharpShadow() {
    auto shadow = std::make_unique<CComLogoEffectShadow>(-2, 3, 0x00000080u, 1);
    shadow->SetLevel(0);
    return shadow;
}

/// A maker of a part of kind T with the given parameters.
template <class T, class... Args> auto Make(Args... args) {
    return [=] { return std::make_unique<T>(args...); };
}

TEST(LogoRoundTrip, EveryOptionReopensPixelForPixel) {
    const LogoOptions cases[] = {
        {"plain", true, WhiteFill, nullptr, nullptr},
        {"plain, not smooth", false, WhiteFill, nullptr, nullptr},
        {"normal outline 1", true, WhiteFill, Make<CComLogoOutlineNormal>(1, 0u, uint8_t(255)),
         nullptr},
        {"normal outline 2 and drop shadow", true, WhiteFill,
         Make<CComLogoOutlineNormal>(2, 0u, uint8_t(255)), Make<CComLogoEffectShadow>(1, 1, 0u, 1)},
        {"normal outline 5, half opaque", true, WhiteFill,
         Make<CComLogoOutlineNormal>(5, 0x00FF0000u, uint8_t(128)), nullptr},
        {"hollow outline 3", true, GradientFill, Make<CComLogoOutlineHollow>(3, 0x0000FF00u),
         nullptr},
        {"enclosing outline 2", true, GradientFill, Make<CComLogoOutlineEnclose>(2), nullptr},
        {"enclosing outline 4, not smooth", false, WhiteFill, Make<CComLogoOutlineEnclose>(4),
         nullptr},
        {"inverted outline", true, GradientFill, Make<CComLogoOutlineInvert>(1), nullptr},
        {"drop shadow", true, WhiteFill, nullptr, Make<CComLogoEffectShadow>(3, 4, 0x00404040u, 2)},
        {"sharp drop shadow", true, WhiteFill, nullptr, SharpShadow},
        {"cut-out", true, GradientFill, nullptr, Make<CComLogoEffectCutout>(2, 2, 0u, 1)},
        {"blur", true, WhiteFill, nullptr, Make<CComLogoEffectBlur>(2)},
        {"motion blur", true, GradientFill, nullptr, Make<CComLogoEffectMotionBlur>(2, 3)},
        {"emboss", true, GradientFill, nullptr, Make<CComLogoEffectEmboss>(2, 5)},
        {"flame", true, WhiteFill, nullptr, Make<CComLogoEffectFlame>(2, 0x000080FFu), true},
        {"picture fill, hollow outline and drop shadow", true, PictureFill,
         Make<CComLogoOutlineHollow>(2, 0x00FFFFFFu), Make<CComLogoEffectShadow>(2, 2, 0u, 1)},
    };
    const TempDir scratch;
    const std::filesystem::path path = scratch.path / "logo.mif";
    for (const LogoOptions& options : cases) {
        SCOPED_TRACE(options.name);
        std::vector<uint32_t> before;
        std::optional<LogoMakeUp> made;
        platform::CArchive copied; // the form of the clipboard and of drags
        {
            CComposerDoc doc(8);
            doc.SetCanvasSize(kRoundTripWidth, kRoundTripHeight);
            doc.OnNewDocument();
            CComLogo* logo = MakeWizardLogo(options).release();
            doc.InsertObject(logo);
            before = DrawnCanvas(doc);
            made.emplace(logo);
            ASSERT_TRUE(doc.FileSaveAs(path));
            copied.WriteObject(logo);
        }
        // The reopened and the pasted logo, each drawn on a canvas of its own.
        auto expect_as_made = [&](const CComposerDoc& doc, const char* how) {
            EXPECT_EQ(LogoMakeUp(doc.GetObjectStack().GetHead()), *made) << how;
            if (!options.scattered) {
                EXPECT_EQ(DifferentPixels(before, DrawnCanvas(doc)), 0) << how;
            }
        };
        CComposerDoc reopened(8);
        ASSERT_TRUE(reopened.FileOpen(path));
        expect_as_made(reopened, "document");

        CComposerDoc pasted(8);
        pasted.SetCanvasSize(kRoundTripWidth, kRoundTripHeight);
        pasted.OnNewDocument();
        platform::CArchive in(copied.GetBuffer(), DocumentClasses());
        std::unique_ptr<CComLogo> copy = in.ReadObjectOf<CComLogo>();
        ASSERT_NE(copy, nullptr);
        pasted.InsertObject(copy.release());
        expect_as_made(pasted, "archive");
    }
}

} // namespace
