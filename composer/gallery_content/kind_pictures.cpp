/*
 * Renders the same letter once per outline kind and once per effect kind and saves each picture as
 * a GIF. WriteKindPictures owns the outline and effect objects and lends them by pointer through
 * write to letter, which draws a logo in a one-object document and returns the image. At most one
 * of the two pointers is set for a picture, so each kind shows alone.
 */
#include "composer/gallery_content/kind_pictures.h"

#include <memory>
#include <string>

#include "composer/document/com_logo.h"
#include "composer/document/com_logo_effect.h"
#include "composer/document/com_logo_outline.h"
#include "composer/document/composer_doc.h"
#include "composer/document/logo_font.h"
#include "composer/gallery_content/picture_files.h"
#include "composer/gallery_content/template_documents.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 56;

/// The letter with the outline and effect, centred on a white picture.
dDirectImagePtr letter(const CComLogoOutline* outline, const CComLogoEffect* effect) {
    auto logo = std::make_unique<CComLogo>();
    LOGFONT font;
    // Negative, as in the Windows font structure, to ask for a character height of 40 rather than
    // a cell height.
    font.lfHeight = -40;
    font.lfWeight = 700;
    SetFaceName(font, "DejaVu Sans");
    logo->SetLogFont(font);
    logo->SetText("A");
    // Declared before the document, so it outlives the document and the logo inserted there.
    const std::unique_ptr<CComTexture> fill = ColourFill(ColorRef(40, 110, 220));
    logo->SetTexture(fill.get());
    logo->SetOutline(outline);
    logo->SetEffect(effect);
    CComQuad quad;
    logo->GetQuad(quad);
    logo->SetQuadEx(quad, 1);
    // Measured once the text, outline, effect and quad are set. A bound of 30 by 40 is moved to
    // (17, 8).
    RECT bound;
    logo->GetBoundRect(bound);
    logo->MoveTo((kWidth - (bound.right - bound.left)) / 2,
                 (kHeight - (bound.bottom - bound.top)) / 2);

    CComposerDoc doc(1);
    doc.SetCanvasSize(kWidth, kHeight);
    doc.SetBackground(ColourFill(ColorRef(255, 255, 255)).release(), false);
    doc.InsertObject(logo.release());
    CComDib canvas;
    if (!canvas.CreateImage(kWidth, kHeight)) return nullptr;
    doc.DrawCanvas(canvas, 0, 0, RECT{0, 0, kWidth, kHeight});
    // The image must leave the canvas here, because the canvas is destroyed on return.
    return dDirectImagePtr(canvas.DetachImage());
}

// Adds the path only after the file is written, so a failed picture is never listed.
bool write(std::vector<fs::path>& written, const fs::path& path, const CComLogoOutline* outline,
           const CComLogoEffect* effect) {
    const dDirectImagePtr picture = letter(outline, effect);
    if (!picture || !WriteGif(path, *picture)) return false;
    written.push_back(path);
    return true;
}

} // namespace

std::vector<fs::path> WriteKindPictures(const fs::path& user_gallery) {
    const uint32_t black = ColorRef(0, 0, 0);
    // The index is the kind number, and a null entry draws the plain letter. A new kind needs its
    // object and its name at the same index, with that index leading the name.
    const std::unique_ptr<CComLogoOutline> outlines[] = {
        nullptr,
        std::make_unique<CComLogoOutlineNormal>(2, black, 255),
        std::make_unique<CComLogoOutlineHollow>(2, black),
        std::make_unique<CComLogoOutlineEnclose>(3),
        std::make_unique<CComLogoOutlineInvert>(2),
    };
    const char* outline_names[] = {"0 None", "1 Normal", "2 Hollow", "3 Enclose", "4 Invert"};
    const std::unique_ptr<CComLogoEffect> effects[] = {
        nullptr,
        std::make_unique<CComLogoEffectBlur>(1),
        std::make_unique<CComLogoEffectMotionBlur>(1, 0),
        std::make_unique<CComLogoEffectShadow>(3, 3, black, 2),
        std::make_unique<CComLogoEffectCutout>(2, 2, black, 2),
        std::make_unique<CComLogoEffectEmboss>(2, 7),
        std::make_unique<CComLogoEffectFlame>(1, ColorRef(255, 0, 0)),
    };
    const char* effect_names[] = {"0 None",    "1 Blur",   "2 Motion", "3 Drop Shadow",
                                  "4 Cut Out", "5 Emboss", "6 Flame"};
    std::vector<fs::path> written;
    for (size_t i = 0; i < std::size(outlines); ++i)
        if (!write(written,
                   user_gallery / "Logo/Outline" / (std::string(outline_names[i]) + ".gif"),
                   outlines[i].get(), nullptr))
            return {};
    // A failure here also drops the outline paths from the answer, though their files remain.
    for (size_t i = 0; i < std::size(effects); ++i)
        if (!write(written, user_gallery / "Logo/Effect" / (std::string(effect_names[i]) + ".gif"),
                   nullptr, effects[i].get()))
            return {};
    return written;
}
