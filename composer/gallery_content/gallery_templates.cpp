/*
 * Builds the starter templates as document objects and saves each one as a .mif file in a folder
 * for its kind and, except for gradations, its category. Every writer first collects
 * specifications that own their fills, then makes one object from each and saves it; gradations
 * become the background of a small document instead. Shapes and textures are named by paths
 * relative to the gallery, so the gallery must be the current folder and its pictures must already
 * exist. A writer returns the paths in order, or an empty list at the first failure, leaving
 * earlier files on disk.
 */
#include "composer/gallery_content/gallery_templates.h"

#include <functional>

#include "composer/document/com_button.h"
#include "composer/document/com_logo.h"
#include "composer/document/com_logo_effect.h"
#include "composer/document/com_logo_outline.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/composer_doc.h"
#include "composer/document/logo_font.h"
#include "composer/gallery_content/template_documents.h"

namespace fs = std::filesystem;

namespace {

// Logos, buttons and frames are all saved with this margin; gradations do not use it.
constexpr int kMargin = 6;

/// The quad (corners top-left, top-right, bottom-right, bottom-left) that a logo lying at
/// (0, 0) with size w x h is warped into.
using Warp = std::function<CComQuad(int w, int h)>;

// Owns its fill, outline and effect, so it can be moved but not copied. The order of the fields
// matters, because logo_templates fills them by position.
struct LogoTemplate {
    const char* category;
    const char* name;
    std::unique_ptr<CComTexture> fill;
    std::unique_ptr<CComLogoOutline> outline;
    std::unique_ptr<CComLogoEffect> effect;
    uint8_t alpha = 255;
    Warp warp;
    bool italic = false;
};

LOGFONT logo_font(bool italic) {
    LOGFONT font;
    // A negative LOGFONT height asks for a character height of 44 rather than a line cell of 44; a
    // weight of 700 is bold.
    font.lfHeight = -44;
    font.lfWeight = 700;
    font.lfItalic = italic ? 1 : 0;
    SetFaceName(font, "DejaVu Sans");
    return font;
}

// The logo is handed plain pointers while the specification keeps ownership, so the specification
// has to live until the logo is saved. A missing outline or effect is passed as null. The result
// itself is never null.
std::unique_ptr<CComDib> make_logo(const LogoTemplate& spec) {
    auto logo = std::make_unique<CComLogo>();
    logo->SetLogFont(logo_font(spec.italic));
    // Smooth text, as the Logo Wizard draws it by default.
    logo->SetSmooth(true);
    logo->SetText("Logo");
    logo->SetTexture(spec.fill.get());
    logo->SetOutline(spec.outline.get());
    logo->SetEffect(spec.effect.get());
    logo->SetAlpha(spec.alpha);
    CComQuad quad;
    logo->GetQuad(quad);
    // The logo's own quad is set first and the bound read after it, so a warp works from the size
    // of the text as already laid out.
    logo->SetQuadEx(quad, 1);
    if (spec.warp) {
        RECT bound;
        logo->GetBoundRect(bound);
        // The warp is told only width and height, not where the bound lies, so its quads are built
        // from the origin.
        logo->SetQuadEx(spec.warp(bound.right - bound.left, bound.bottom - bound.top), 1);
    }
    return logo;
}

std::vector<LogoTemplate> logo_templates() {
    const uint32_t black = ColorRef(0, 0, 0), white = ColorRef(255, 255, 255);
    std::vector<LogoTemplate> all;
    // The returned pointer refers to an element of the vector, and the next add may move the
    // elements. Finish setting up a template before adding another.
    auto add = [&](const char* category, const char* name, std::unique_ptr<CComTexture> fill) {
        all.push_back({category, name, std::move(fill), nullptr, nullptr, 255, nullptr, false});
        return &all.back();
    };
    // Transform: the text warped into another quad.
    add("Xform", "Perspective", LinearFill(ColorRef(30, 80, 200), ColorRef(120, 200, 255), 90))
        ->warp = [](int w, int h) { return CComQuad(w / 6, 0, w - w / 6, 0, w, h, 0, h); };
    // Pushes the top edge right by half the height and leaves the bottom where it is. For a text
    // of 120 x 40 the top runs from 20 to 140 and the bottom from 0 to 120.
    add("Xform", "Slant", ColourFill(ColorRef(200, 40, 40)))->warp = [](int w, int h) {
        return CComQuad(h / 2, 0, w + h / 2, 0, w, h, 0, h);
    };
    {
        LogoTemplate* wave =
            add("Xform", "Rise", LinearFill(ColorRef(0, 140, 70), ColorRef(180, 230, 90), 0));
        // The left side runs from h / 2 to h + h / 3, the right side from 0 to h. At a height of
        // 42 the left is 35 tall and the right 42, so the text climbs and grows to the right.
        wave->warp = [](int w, int h) { return CComQuad(0, h / 2, w, 0, w, h, 0, h + h / 3); };
        wave->outline = std::make_unique<CComLogoOutlineNormal>(1, ColorRef(0, 60, 30), 255);
    }
    // Transparent: see-through fills and hollow outlines.
    {
        LogoTemplate* glass =
            add("Xparent", "Glass", LinearFill(ColorRef(80, 160, 255), white, 90));
        // The alpha belongs to the logo as a whole and replaces the default of 255; the outline
        // takes its own value separately.
        glass->alpha = 150;
        glass->outline = std::make_unique<CComLogoOutlineNormal>(2, ColorRef(20, 60, 140), 255);
    }
    {
        LogoTemplate* hollow = add("Xparent", "Hollow", ColourFill(ColorRef(255, 140, 0)));
        hollow->outline = std::make_unique<CComLogoOutlineHollow>(2, ColorRef(200, 80, 0));
    }
    {
        LogoTemplate* ghost = add("Xparent", "Ghost", ColourFill(ColorRef(70, 80, 110)));
        ghost->alpha = 160;
        ghost->effect = std::make_unique<CComLogoEffectShadow>(3, 3, black, 2);
    }
    // Special effect: the logo effects.
    {
        LogoTemplate* shadow = add("Effect", "Drop Shadow", ColourFill(ColorRef(250, 200, 40)));
        shadow->effect = std::make_unique<CComLogoEffectShadow>(4, 4, ColorRef(60, 60, 60), 2);
        shadow->outline = std::make_unique<CComLogoOutlineNormal>(1, ColorRef(120, 80, 0), 255);
    }
    add("Effect", "Emboss", ColourFill(ColorRef(150, 150, 170)))->effect =
        std::make_unique<CComLogoEffectEmboss>(2, 7);
    add("Effect", "Flame", ColourFill(ColorRef(255, 220, 60)))->effect =
        std::make_unique<CComLogoEffectFlame>(2, ColorRef(255, 0, 0));
    {
        LogoTemplate* motion = add("Effect", "Speed", ColourFill(ColorRef(40, 40, 160)));
        motion->effect = std::make_unique<CComLogoEffectMotionBlur>(2, 0);
        // The italic flag is read only by logo_font, so the slant comes from the font and not from
        // a warp.
        motion->italic = true;
    }
    // Material: picture fills from the gallery's textures.
    add("Texture", "Marble", PictureFill("Texture/Marble.jpg"))->outline =
        std::make_unique<CComLogoOutlineNormal>(1, ColorRef(40, 50, 60), 255);
    add("Texture", "Wood", PictureFill("Texture/Wood.jpg"))->effect =
        std::make_unique<CComLogoEffectShadow>(3, 3, ColorRef(40, 20, 0), 1);
    add("Texture", "Stripes", PictureFill("Texture/Stripes.jpg"))->outline =
        std::make_unique<CComLogoOutlineNormal>(1, ColorRef(20, 40, 90), 255);
    return all;
}

// Describes a button or a frame alike: which shape picture to load and what to fill it with. What
// kind of object comes of it is decided by the function given to write_objects.
struct ObjectTemplate {
    const char* category;
    const char* name;
    const char* shape; ///< gallery-relative shape path
    std::unique_ptr<CComTexture> fill;
};

/// The templates to write, added one by one.
class ObjectList {
  public:
    // Takes over the fill, which then lives as long as the list.
    void add(const char* category, const char* name, const char* shape,
             std::unique_ptr<CComTexture> fill) {
        list_.push_back(ObjectTemplate{category, name, shape, std::move(fill)});
    }
    const std::vector<ObjectTemplate>& list() const { return list_; }

  private:
    std::vector<ObjectTemplate> list_;
};

// The part shared by buttons and frames. The kind names the folder, so "Button", "Circle" and "Red
// Ball" give Button/Circle/Red Ball.mif below the gallery. The make function reports a failure by
// returning null. The objects get plain pointers to fills in the list, which the caller keeps
// alive until this returns.
std::vector<fs::path>
write_objects(const fs::path& gallery, const char* kind, const ObjectList& objects,
              const std::function<std::unique_ptr<CComDib>(const ObjectTemplate&)>& make) {
    std::vector<fs::path> written;
    for (const ObjectTemplate& spec : objects.list()) {
        // Tested before make is called, because make passes the fill on without looking at it.
        if (!spec.fill) return {};
        std::unique_ptr<CComDib> object = make(spec);
        const fs::path path = gallery / kind / spec.category / (std::string(spec.name) + ".mif");
        // The null test must stay in front: the object is moved into SaveTemplate and is gone from
        // here afterwards.
        if (!object || !SaveTemplate(path, std::move(object), kMargin)) return {};
        written.push_back(path);
    }
    return written;
}

} // namespace

std::vector<fs::path> WriteLogoTemplates(const fs::path& gallery) {
    std::vector<fs::path> written;
    // The loop keeps the returned vector alive to its end, so the fills, outlines and effects
    // outlast each save.
    for (const LogoTemplate& spec : logo_templates()) {
        if (!spec.fill) return {};
        const fs::path path = gallery / "Logo" / spec.category / (std::string(spec.name) + ".mif");
        if (!SaveTemplate(path, make_logo(spec), kMargin)) return {};
        written.push_back(path);
    }
    return written;
}

// The shape paths are loaded as they stand and are not joined to the gallery argument, which only
// decides where the templates go. Each must match a category and name in ButtonShapes.
std::vector<fs::path> WriteButtonTemplates(const fs::path& gallery) {
    ObjectList list;
    auto add = [&list](const char* category, const char* name, const char* shape,
                       std::unique_ptr<CComTexture> fill) {
        list.add(category, name, shape, std::move(fill));
    };
    add("Circle", "Red Ball", "Data/Button/Circle/Ball.tif", ColourFill(ColorRef(220, 30, 30)));
    add("Circle", "Sky Oval", "Data/Button/Circle/Oval.tif",
        LinearFill(ColorRef(60, 140, 230), ColorRef(200, 230, 255), 90));
    add("Circle", "Gold Ring", "Data/Button/Circle/Ring.tif", ColourFill(ColorRef(230, 180, 40)));
    add("Quadra", "Green Pill", "Data/Button/Quadra/Pill.tif", ColourFill(ColorRef(40, 170, 80)));
    add("Quadra", "Steel Bevel", "Data/Button/Quadra/Bevel.tif",
        LinearFill(ColorRef(110, 120, 135), ColorRef(220, 225, 235), 90));
    add("Quadra", "Blue Rounded", "Data/Button/Quadra/Rounded.tif",
        ColourFill(ColorRef(40, 90, 200)));
    add("Goods", "Ruby Gem", "Data/Button/Goods/Gem.tif", ColourFill(ColorRef(190, 20, 60)));
    add("Goods", "Paper Tag", "Data/Button/Goods/Tag.tif", PictureFill("Texture/Paper.jpg"));
    add("Goods", "Ticket", "Data/Button/Goods/Ticket.tif", PictureFill("Texture/Stripes.jpg"));
    add("Nature", "Cloud", "Data/Button/Nature/Cloud.tif",
        LinearFill(ColorRef(235, 240, 250), ColorRef(150, 175, 210), 90));
    add("Nature", "Water Drop", "Data/Button/Nature/Drop.tif", ColourFill(ColorRef(40, 150, 230)));
    add("Nature", "Leaf", "Data/Button/Nature/Leaf.tif", ColourFill(ColorRef(70, 160, 40)));
    add("Shape", "Arrow", "Data/Button/Shape/Arrow.tif", ColourFill(ColorRef(240, 120, 20)));
    add("Shape", "Diamond", "Data/Button/Shape/Diamond.tif", PictureFill("Texture/Marble.jpg"));
    add("Shape", "Star", "Data/Button/Shape/Star.tif", ColourFill(ColorRef(250, 200, 20)));
    // Both returns name the base pointer type explicitly, since a lambda without a declared return
    // type needs the same type from each of them.
    return write_objects(gallery, "Button", list, [](const ObjectTemplate& spec) {
        auto button = std::make_unique<CComButton>();
        if (!button->LoadShape(spec.shape, false)) return std::unique_ptr<CComDib>();
        // The shape is loaded first, so a button whose picture is missing is dropped before it
        // gets a fill.
        button->SetTexture(spec.fill.get());
        return std::unique_ptr<CComDib>(std::move(button));
    });
}

// Works like WriteButtonTemplates, with paths that must match FrameShapes. The frame's loader
// takes one more flag, which is worked out from the path.
std::vector<fs::path> WriteFrameTemplates(const fs::path& gallery) {
    ObjectList list;
    auto add = [&list](const char* category, const char* name, const char* shape,
                       std::unique_ptr<CComTexture> fill) {
        list.add(category, name, shape, std::move(fill));
    };
    add("Flat", "Black Border", "Data/Frame/Flat/Border.tif", ColourFill(ColorRef(25, 25, 25)));
    add("Flat", "Checked Oval", "Data/Frame/Flat/Oval.tif", PictureFill("Texture/Checks.jpg"));
    add("Flat", "Teal Scallop", "Data/Frame/Flat/Scallop.tif", ColourFill(ColorRef(20, 130, 140)));
    add("Solid", "Gilt Bevel", "Data/Frame/Solid/Bevel.tif", ColourFill(ColorRef(215, 170, 60)));
    add("Solid", "Wood Moulding", "Data/Frame/Solid/Moulding.tif", PictureFill("Texture/Wood.jpg"));
    add("Solid", "Silver Oval", "Data/Frame/Solid/Oval.tif", ColourFill(ColorRef(200, 205, 215)));
    return write_objects(gallery, "Frame", list, [](const ObjectTemplate& spec) {
        auto frame = std::make_unique<CComFrame>();
        // The folder decides how the frame is laid: "Data/Frame/Flat/Oval.tif" gives true and
        // "Data/Frame/Solid/Oval.tif" false. A new flat shape therefore has to be kept in a folder
        // named exactly Flat.
        const bool flat = std::string(spec.shape).find("/Flat/") != std::string::npos;
        if (!frame->LoadShape(spec.shape, flat, false)) return std::unique_ptr<CComDib>();
        frame->SetTexture(spec.fill.get());
        return std::unique_ptr<CComDib>(std::move(frame));
    });
}

// Saves each gradation as a 96 x 96 document of its own, directly in Grade without category
// folders. SaveTemplate is not involved, so the folder is created here.
std::vector<fs::path> WriteGradations(const fs::path& gallery) {
    constexpr int kEdge = 96;
    struct Gradation {
        const char* name;
        std::unique_ptr<CComTexture> fill;
    };
    std::vector<Gradation> list;
    // Sets both colours before the fill moves into the list. The returned pointer is to the fill
    // itself, not to the list's element, so it stays valid when the list grows.
    auto add = [&](const char* name, std::unique_ptr<CComTexture> fill, uint32_t c1, uint32_t c2) {
        fill->SetColor1(c1);
        fill->SetColor2(c2);
        list.push_back({name, std::move(fill)});
        return list.back().fill.get();
    };
    add("Dawn", std::make_unique<CComTexGradLinear>(), ColorRef(255, 200, 120),
        ColorRef(90, 60, 160))
        ->SetAngle(90);
    add("Glow", std::make_unique<CComTexGradRadiate>(), ColorRef(255, 255, 210),
        ColorRef(230, 120, 20));
    add("Ripple", std::make_unique<CComTexGradWave>(), ColorRef(40, 120, 200),
        ColorRef(200, 235, 255))
        ->SetLevel(4);
    add("Sea", std::make_unique<CComTexGradLinear>(), ColorRef(180, 230, 250),
        ColorRef(10, 60, 130))
        ->SetAngle(90);
    add("Spectrum", std::make_unique<CComTexSpectrumLinear>(), ColorRef(255, 0, 0),
        ColorRef(0, 0, 0))
        ->SetAngle(0);
    add("Cone", std::make_unique<CComTexGradCircle>(), ColorRef(255, 255, 255),
        ColorRef(40, 40, 60));
    add("Tile", std::make_unique<CComTexGradSquare>(), ColorRef(250, 250, 235),
        ColorRef(120, 160, 90));
    std::vector<fs::path> written;
    // The elements are taken by non-const reference because the loop empties them.
    for (Gradation& gradation : list) {
        const fs::path path = gallery / "Grade" / (std::string(gradation.name) + ".mif");
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        CComposerDoc doc(1);
        doc.SetCanvasSize(kEdge, kEdge);
        // release() gives the fill away, so gradation.fill is null from here on and the list
        // cannot be used for a second run.
        doc.SetBackground(gradation.fill.release(), false);
        // A folder that could not be made shows up here; the error is tested first, so no save is
        // tried in that case.
        if (error || !doc.FileSaveAs(path)) return {};
        written.push_back(path);
    }
    return written;
}
