/*
 * Renders a text logo by sending one image through the text mask, the texture fill, the outline
 * and the effect. A changed part marks the logo dirty, and a changed mask also adapts the quad
 * unless the font size is automatic; SetQuad works the other way and fits the mask to the quad.
 * Rendering is put off until the logo is placed, drawn or otherwise needs pixels. The result
 * becomes the source image, from which the display image is built for the current quad.
 */
#include "composer/document/com_logo.h"

#include <algorithm>
#include <string_view>

#include "composer/document/com_logo_alpha.h"
#include "composer/document/com_logo_effect.h"
#include "composer/document/com_logo_outline.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/property_values.h"
#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComLogo::runtimeClass{"CComLogo", 0, &CreateSerialObject<CComLogo>,
                                           &CComDib::runtimeClass};

namespace {

// Both keys are written for every logo, with "none" for a part it lacks. An absent entry is read
// like an empty one and gives -1, so it does not pass for "none".
constexpr const char* kOutlineTypeKey = "logo outline object type";
constexpr const char* kEffectTypeKey = "logo effect object type";
constexpr const char* kNone = "none";

// Ties the name stored in a page to the class that implements it: name is looked up when reading,
// class_name when writing. Changing a name makes pages that already hold the old one unreadable,
// with code -6.
struct OutlineKind {
    const char* name;
    const char* class_name;
    std::unique_ptr<CComLogoOutline> (*make)();
};
// An outline class without a row here can be used and drawn, but WriteProperties answers -7 for
// it. The constructor arguments are starting values; ReadProperties of the new part runs right
// after make.
const OutlineKind kOutlineKinds[] = {
    {"normal", "CComLogoOutlineNormal",
     [] { return std::unique_ptr<CComLogoOutline>(new CComLogoOutlineNormal(1, 0, 255)); }},
    {"hollow", "CComLogoOutlineHollow",
     [] { return std::unique_ptr<CComLogoOutline>(new CComLogoOutlineHollow(1, 0)); }},
    {"enclose", "CComLogoOutlineEnclose",
     [] { return std::unique_ptr<CComLogoOutline>(new CComLogoOutlineEnclose(2)); }},
    {"invert", "CComLogoOutlineInvert",
     [] { return std::unique_ptr<CComLogoOutline>(new CComLogoOutlineInvert(1)); }},
};

// The counterpart of OutlineKind for effects, searched by the same two templates, which rely on
// the field names being alike.
struct EffectKind {
    const char* name;
    const char* class_name;
    std::unique_ptr<CComLogoEffect> (*make)();
};
const EffectKind kEffectKinds[] = {
    {"blur", "CComLogoEffectBlur",
     [] { return std::unique_ptr<CComLogoEffect>(new CComLogoEffectBlur(1)); }},
    {"motion blur", "CComLogoEffectMotionBlur",
     [] { return std::unique_ptr<CComLogoEffect>(new CComLogoEffectMotionBlur(1, 0)); }},
    {"shadow", "CComLogoEffectShadow",
     [] { return std::unique_ptr<CComLogoEffect>(new CComLogoEffectShadow(1, 1, 0, 1)); }},
    {"cutout", "CComLogoEffectCutout",
     [] { return std::unique_ptr<CComLogoEffect>(new CComLogoEffectCutout(1, 1, 0, 1)); }},
    {"emboss", "CComLogoEffectEmboss",
     [] { return std::unique_ptr<CComLogoEffect>(new CComLogoEffectEmboss(1, 1)); }},
    {"flame", "CComLogoEffectFlame",
     [] { return std::unique_ptr<CComLogoEffect>(new CComLogoEffectFlame(1, 255)); }},
};

/// A new part of the same class as `part`, holding its parameters.
template <class Part> std::unique_ptr<Part> copy_part(const Part& part) {
    std::unique_ptr<platform::CObject> made(part.GetRuntimeClass()->CreateObject());
    // Ownership moves to the typed pointer after the cast has succeeded: until then made destroys
    // the object on failure, and after the release there is still a single owner.
    auto* typed = dynamic_cast<Part*>(made.get());
    if (!typed) return nullptr;
    made.release();
    std::unique_ptr<Part> copy(typed);
    copy->CopyFrom(part);
    return copy;
}

/// The kind of a part named in a page: the made part, or the code -1 (empty), -6 (unknown)
/// and a null part for "none".
template <class Kind, size_t N, class Part>
int make_kind(const Kind (&kinds)[N], const std::string& name, std::unique_ptr<Part>& out) {
    // Clearing out first means that code 1 with a null part can stand for "none", so callers test
    // the code and then the pointer.
    out.reset();
    if (name.empty()) return -1;
    if (name == kNone) return 1;
    for (const Kind& kind : kinds)
        if (name == kind.name) {
            out = kind.make();
            return 1;
        }
    return -6;
}

template <class Kind, size_t N>
const char* kind_name(const Kind (&kinds)[N], const platform::CObject& part) {
    const std::string_view name = part.GetRuntimeClass()->m_lpszClassName;
    // The comparison is by the runtime class name itself, so a derived class with a name of its
    // own does not count as its base and yields null.
    for (const Kind& kind : kinds)
        if (name == kind.class_name) return kind.name;
    return nullptr;
}

} // namespace

// The mask has to exist before the body runs, since SetPad reads and changes it. The pad (5, 2) is
// the same base that UpdatePads adds the extents to.
CComLogo::CComLogo() : mask_(std::make_unique<CComLogoAlpha>()) {
    auto fill = std::make_unique<CComTexColor>();
    fill->SetColor1(0x000000FFu);
    texture_ = std::move(fill);
    SetPad(5, 2);
}

// The base is default constructed here, so quad and alpha are carried over by hand and no images
// are copied. The new logo stays dirty until Clone gives it pixels or it renders.
CComLogo::CComLogo(const CComLogo& other) : mask_(std::make_unique<CComLogoAlpha>(*other.mask_)) {
    // The copied font is the one fitted to the other's size: take that size as it is, so a
    // copy never drifts from its original.
    const dSize size = other.mask_->GetSize();
    mask_->SetSizeKeepingFont(size.w, size.h);
    CComQuad quad;
    other.GetQuad(quad);
    StoreQuad(quad);
    SetAlpha(other.GetAlpha());
    // A plain colour stands in first, so that texture_ is not null even if SetTexture cannot copy
    // the other's texture; RenderStages dereferences it without a test.
    texture_ = std::make_unique<CComTexColor>();
    SetTexture(other.texture_.get());
    ReplaceParts(other.outline_.get(), other.effect_.get());
}

CComLogo::~CComLogo() = default;

bool CComLogo::GetFontSizeAuto() const {
    return mask_->GetFontSizeAuto();
}
bool CComLogo::GetSmooth() const {
    return mask_->GetSmooth();
}
dPoint CComLogo::GetMargin() const {
    return mask_->GetMargin();
}
int32_t CComLogo::GetFormat() const {
    return mask_->GetFormat();
}
std::string CComLogo::GetText() const {
    return mask_->GetText();
}
bool CComLogo::GetLogFont(LOGFONT& font) const {
    return mask_->GetLogFont(font);
}

// Takes the size before the setter runs, because RefitQuad needs the old size to compare with the
// new one. The public setters call this when a value differs, which spares a needless render.
template <class Setter> void CComLogo::ChangeMask(Setter setter) {
    const dSize old = mask_->GetSize();
    setter(*mask_);
    dirty_ = 1;
    RefitQuad(old.w, old.h);
}

void CComLogo::SetFontSizeAuto(bool on) {
    if (mask_->GetFontSizeAuto() != on)
        ChangeMask([&](CComLogoAlpha& m) { m.SetFontSizeAuto(on); });
}

void CComLogo::SetSmooth(bool on) {
    if (mask_->GetSmooth() != on) ChangeMask([&](CComLogoAlpha& m) { m.SetSmooth(on); });
}

void CComLogo::SetMargin(int32_t x, int32_t y) {
    const dPoint now = mask_->GetMargin();
    if (now.x == x && now.y == y) return;
    x = std::clamp(x, -100, 100);
    y = std::clamp(y, -100, 100);
    ChangeMask([&](CComLogoAlpha& m) { m.SetMargin(x, y); });
}

void CComLogo::SetFormat(int32_t format) {
    if (mask_->GetFormat() != format) ChangeMask([&](CComLogoAlpha& m) { m.SetFormat(format); });
}

void CComLogo::SetText(const std::string& text) {
    if (mask_->GetText() != text) ChangeMask([&](CComLogoAlpha& m) { m.SetText(text); });
}

void CComLogo::SetLogFont(const LOGFONT& font) {
    LOGFONT now;
    mask_->GetLogFont(now);
    if (!LogFontEquals(now, font)) ChangeMask([&](CComLogoAlpha& m) { m.SetLogFont(font); });
}

void CComLogo::SetPad(int32_t x, int32_t y) {
    const dSize pad = mask_->GetPad();
    if (pad.w != x || pad.h != y) ChangeMask([&](CComLogoAlpha& m) { m.SetPad(x, y); });
}

void CComLogo::RefitQuad(int32_t old_w, int32_t old_h) {
    // With an automatic font size the text is fitted to the quad, so a change of the mask must not
    // move the quad.
    if (mask_->GetFontSizeAuto()) return;
    const dSize size = mask_->GetSize();
    const dSize pad = mask_->GetPad();
    CComQuad quad;
    GetQuad(quad);
    // An old size equal to the pad is taken as a mask without text, which offers nothing to
    // stretch from. The quad becomes an upright rectangle at its top-left: a mask going from 5 x 2
    // to 120 x 40 gives a quad of 120 x 40.
    if (old_w == pad.w && old_h == pad.h) {
        StoreQuad(CComQuad(quad.GetTopLeft().x, quad.GetTopLeft().y, size.w, size.h));
    } else if (old_w != size.w || old_h != size.h) {
        quad.StretchEdges(old_w, old_h, size.w, size.h);
        StoreQuad(quad);
    }
}

int CComLogo::SetTexture(const CComTexture* texture) {
    if (!texture) return 1;
    if (texture_ && texture_->IsEqual(*texture)) return 0;
    // The current texture is given up once the copy exists. A failed copy returns 0 just like an
    // equal texture, and in both cases nothing has changed.
    std::unique_ptr<CComTexture> copy = copy_part(*texture);
    if (!copy) return 0;
    texture_ = std::move(copy);
    dirty_ = 1;
    return 1;
}

void CComLogo::SetOutline(const CComLogoOutline* outline) {
    if (outline) {
        if (outline_ && outline_->IsEqual(*outline)) return;
        outline_ = copy_part(*outline);
    } else {
        outline_.reset();
    }
    // The new outline may reach further out than the old one, so the pad is worked out again; this
    // can change the mask size and with it the quad.
    UpdatePads();
    dirty_ = 1;
}

void CComLogo::SetEffect(const CComLogoEffect* effect) {
    if (effect) {
        if (effect_ && effect_->IsEqual(*effect)) return;
        effect_ = copy_part(*effect);
    } else {
        effect_.reset();
    }
    UpdatePads();
    dirty_ = 1;
}

void CComLogo::ReplaceParts(const CComLogoOutline* outline, const CComLogoEffect* effect) {
    outline_ = outline ? copy_part(*outline) : nullptr;
    effect_ = effect ? copy_part(*effect) : nullptr;
    UpdatePads();
    dirty_ = 1;
}

// Adds both extents to the base pad: an outline of (4, 4) and an effect of (3, 6) give (5 + 4 + 3,
// 2 + 4 + 6) = (12, 12). An unchanged sum stops in SetPad and leaves mask and quad alone.
void CComLogo::UpdatePads() {
    const dSize outline = outline_ ? outline_->GetExtent() : dSize(0, 0);
    const dSize effect = effect_ ? effect_->GetExtent() : dSize(0, 0);
    SetPad(5 + outline.w + effect.w, 2 + outline.h + effect.h);
}

// Installs a rendered image, whose ownership passes to the base. The quad is saved before and
// stored after, so the logo's placement does not depend on what SetImage does to it.
void CComLogo::ReplaceSource(dDirectImage* image) {
    CComQuad quad;
    GetQuad(quad);
    CComDib::SetImage(image);
    StoreQuad(quad);
}

// Lends one image first to the mask, which draws the text, and then to the texture, which fills
// it. Each loan ends before the result is tested, so neither part keeps a pointer to the image
// when a step fails. On success DetachImage hands the image to the caller.
dDirectImage* CComLogo::RenderFill(CComLogoAlpha& mask, CComTexture& texture) {
    const dSize size = mask.GetSize();
    if (size.w <= 0 || size.h <= 0) return nullptr;
    CDImg target(size.w, size.h);
    if (!target.has_pixels()) return nullptr;
    mask.SetImage(target.image());
    const int masked = mask.Update();
    mask.SetImage(nullptr);
    if (!masked) return nullptr;
    texture.SetImage(target.image());
    const int filled = texture.Render(false);
    texture.SetImage(nullptr);
    return filled ? target.DetachImage() : nullptr;
}

int CComLogo::RenderStages() {
    // The stages work on copies of the parts and on images of their own: while they report
    // progress the program handles its pending events, and a property change may replace
    // the logo's parts and images meanwhile.
    CComLogoAlpha mask(*mask_);
    const dSize size = mask_->GetSize();
    mask.SetSizeKeepingFont(size.w, size.h);
    const std::unique_ptr<CComTexture> texture = copy_part(*texture_);
    const std::unique_ptr<CComLogoOutline> outline = outline_ ? copy_part(*outline_) : nullptr;
    const std::unique_ptr<CComLogoEffect> effect = effect_ ? copy_part(*effect_) : nullptr;
    // A null copy is an error where the logo has such a part; where it has none, null just means
    // that the stage is skipped.
    if (!texture || (outline_ && !outline) || (effect_ && !effect)) return 0;
    dDirectImagePtr image(RenderFill(mask, *texture));
    if (!image) return 0;
    // A failed stage leaves the last good one as the source image.
    auto apply = [&image](auto& stage) {
        // The stage's result is held apart from its input, so a null result leaves the previous
        // image untouched.
        dDirectImagePtr next(stage.Apply(image.get()));
        if (!next) return false;
        image = std::move(next);
        return true;
    };
    // A failed outline also skips the effect. The image reached so far is still installed, but the
    // result is 0, upon which Render marks the logo dirty and a later draw tries again.
    const bool done = (!outline || apply(*outline)) && (!effect || apply(*effect));
    ReplaceSource(image.release());
    return done && GetImage(kSourceImage) ? 1 : 0;
}

int CComLogo::Render() {
    // A change made while the stages run marks the logo dirty again for the next draw.
    if (!dirty_ || rendering_) return 0;
    // Progress reports can lead back into Render through pending events; the flag makes such a
    // nested call return 0 instead of starting a second run.
    rendering_ = true;
    dirty_ = 0;
    const int rendered = RenderStages();
    if (!rendered) dirty_ = 1;
    rendering_ = false;
    return rendered;
}

void CComLogo::RebuildDisplay() {
    const dDirectImage* source = GetImage(kSourceImage);
    if (!source) return;
    CComQuad quad;
    GetQuad(quad);
    const dPoint at = quad.GetTopLeft();
    // A 200 x 50 source under an upright 200 x 50 quad is simply copied; a quad 201 wide, or a
    // turned one, goes through BuildDisplayImage.
    if (quad == CComQuad(at.x, at.y, source->width(), source->height()))
        ReplaceDisplayImage(CopyDirectImage(source));
    else
        BuildDisplayImage();
}

// Measures the edges from corner 0 to 1 and from corner 1 to 2; the two opposite edges play no
// part. With a minimum of 60 x 20, edges of 50 and 30 give 60 x 30.
dSize CComLogo::MaskSizeFor(const CComQuad& quad) const {
    const int32_t w =
        EdgeLength(quad.corner[0].x, quad.corner[0].y, quad.corner[1].x, quad.corner[1].y);
    const int32_t h =
        EdgeLength(quad.corner[1].x, quad.corner[1].y, quad.corner[2].x, quad.corner[2].y);
    const dSize minimum = mask_->GetMinSize();
    // The failure mark must leave before the maximum is taken: an edge of 100 against -1 would
    // give 100 and look like a valid size.
    if (minimum.w == -1 && minimum.h == -1) return minimum;
    return dSize(std::max(w, minimum.w), std::max(h, minimum.h));
}

void CComLogo::KeepLoadedFont(const CComQuad& quad) {
    const dSize size = MaskSizeFor(quad);
    // The test also filters out the (-1, -1) of a failed measurement. Once the size is set,
    // SetQuad with the same quad finds it equal and does not call SetSize.
    if (size.w > 0 && size.h > 0) mask_->SetSizeKeepingFont(size.w, size.h);
}

bool CComLogo::SetQuad(const CComQuad& quad) {
    const dSize wanted = MaskSizeFor(quad);
    if (wanted.w == -1 && wanted.h == -1) return false;
    const int32_t w = wanted.w, h = wanted.h;
    const dSize size = mask_->GetSize();
    // A quad that is merely moved or turned without a change of edge lengths keeps the font and
    // the source image, and costs a new display image alone.
    if (w != size.w || h != size.h) {
        mask_->SetSize(w, h);
        dirty_ = 1;
    }
    StoreQuad(quad);
    // The old display image belongs to the old quad, so it goes first. The result of Render is not
    // tested, as 0 may just mean that nothing was dirty; whether a display image exists at the end
    // decides the answer.
    ReplaceDisplayImage(nullptr);
    Render();
    RebuildDisplay();
    return GetImage(kDisplayImage) != nullptr;
}

void CComLogo::CompositeOnto(CComDib& target, int32_t dx, int32_t dy, int32_t w, int32_t h,
                             int32_t sx, int32_t sy) const {
    // Rendering is a cache of the parts: drawing fills it in when a change emptied it.
    // A repaint that comes while the logo renders (its progress lets the program handle
    // events) leaves it out: the drawing the render was started for composites it next,
    // over the same canvas, and must not find an older logo there.
    if (rendering_) return;
    auto* self = const_cast<CComLogo*>(this);
    // A fresh source makes the display image stale, so it is dropped and rebuilt below. A logo
    // that is clean and has its display image is drawn straight away.
    if (self->Render() == 1) self->ReplaceDisplayImage(nullptr);
    if (!GetImage(kDisplayImage)) self->RebuildDisplay();
    if (!GetImage(kDisplayImage)) return;
    CComDib::CompositeOnto(target, dx, dy, w, h, sx, sy);
}

// Copies the existing pixels where there are any, which saves running the stages again, and
// renders the copy otherwise. The copy is owned locally until the end, so each early return
// destroys it.
CComDib* CComLogo::Clone() const {
    std::unique_ptr<CComLogo> copy(new CComLogo(*this));
    CComQuad quad;
    GetQuad(quad);
    if (const dDirectImage* source = GetImage(kSourceImage)) {
        dDirectImage* duplicate = CopyDirectImage(source);
        if (!duplicate) return nullptr;
        copy->CComDib::SetImage(duplicate);
        if (const dDirectImage* display = GetImage(kDisplayImage)) {
            dDirectImage* shown = CopyDirectImage(display);
            if (!shown) return nullptr;
            // The quad is stored again after SetImage, as in ReplaceSource, and the finished
            // display image is then taken over without a new warp.
            copy->StoreQuad(quad);
            copy->ReplaceDisplayImage(shown);
        } else {
            copy->SetQuadEx(quad, 1);
        }
        copy->dirty_ = 0;
    } else if (!copy->Render()) {
        return nullptr;
    }
    return copy.release();
}

CComDib& CComLogo::Copy(const CComDib& other) {
    if (&other == this) return *this;
    CComDib::Copy(other);
    // An object of another class supplies images, quad and alpha, while this logo keeps its own
    // text, fill, outline and effect.
    if (const auto* logo = dynamic_cast<const CComLogo*>(&other)) {
        mask_ = std::make_unique<CComLogoAlpha>(*logo->mask_);
        const dSize size = logo->mask_->GetSize();
        mask_->SetSizeKeepingFont(size.w, size.h);
        SetTexture(logo->texture_.get());
        // This marks the logo dirty even when the parts are equal, so the images taken over by the
        // base copy are replaced at the next render.
        ReplaceParts(logo->outline_.get(), logo->effect_.get());
    }
    return *this;
}

// The order of the fields is the archive format, so both branches must change together: four
// objects, four corners as x and y, then the alpha as 32 bits.
void CComLogo::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteObject(mask_.get());
        ar.WriteObject(texture_.get());
        ar.WriteObject(outline_.get());
        ar.WriteObject(effect_.get());
        CComQuad quad;
        GetQuad(quad);
        for (const dPoint& p : quad.corner)
            ar << p.x << p.y;
        ar << int32_t(GetAlpha());
        return;
    }
    // Everything is read into locals and checked before a member changes, so an exception up to
    // that point leaves the logo as it was. Mask and texture are required; outline and effect may
    // be null.
    std::unique_ptr<CComLogoAlpha> mask = ar.ReadObjectOf<CComLogoAlpha>();
    std::unique_ptr<CComTexture> texture = ar.ReadObjectOf<CComTexture>();
    std::unique_ptr<CComLogoOutline> outline = ar.ReadObjectOf<CComLogoOutline>();
    std::unique_ptr<CComLogoEffect> effect = ar.ReadObjectOf<CComLogoEffect>();
    CComQuad quad;
    int32_t alpha = 255;
    for (dPoint& p : quad.corner)
        ar >> p.x >> p.y;
    ar >> alpha;
    CheckArchivedPlacement(ar, quad, PlacementImages());
    if (!mask || !texture)
        throw platform::CArchiveException(platform::CArchiveException::genericException);
    mask_ = std::move(mask);
    texture_ = std::move(texture);
    // The parts go first because their pad enters the mask size and may refit the quad. The mask
    // then takes the stored quad's size, and the stored quad is applied last.
    ReplaceParts(outline.get(), effect.get());
    KeepLoadedFont(quad);
    SetQuadEx(quad, 1);
    SetAlpha(uint8_t(alpha));
}

int CComLogo::ReadProperties(vImageHandle& handle, const vPngProp& properties) {
    const int placed = CComDib::ReadProperties(handle, properties);
    if (placed != 1) return placed;
    // From here on the entries are read into locals, and the members are replaced once all have
    // succeeded. The base step has already been applied by then, so a later failure does not undo
    // its placement.
    auto mask = std::make_unique<CComLogoAlpha>();
    const int read = mask->ReadProperties(properties);
    if (read != 1) return read;
    std::unique_ptr<CComLogoOutline> outline;
    int kind = make_kind(kOutlineKinds,
                         ReadPropertyString(properties, kOutlineTypeKey).value_or(""), outline);
    if (kind != 1) return kind;
    // The variable is reused for the part's own result, so the caller receives whichever code
    // ended the reading.
    if (outline && (kind = outline->ReadProperties(properties)) != 1) return kind;
    std::unique_ptr<CComLogoEffect> effect;
    kind = make_kind(kEffectKinds, ReadPropertyString(properties, kEffectTypeKey).value_or(""),
                     effect);
    if (kind != 1) return kind;
    if (effect && (kind = effect->ReadProperties(properties)) != 1) return kind;
    mask_ = std::move(mask);
    ReplaceParts(outline.get(), effect.get());
    CComQuad quad;
    GetQuad(quad);
    KeepLoadedFont(quad);
    // The page's image serves until the next draw, which renders the logo anew from the parts just
    // read.
    dirty_ = 1;
    return 1;
}

int CComLogo::WriteProperties(vImageHandle& handle, vPngProp& properties) const {
    // The base stores the rendered pixels, so a logo that has no source image yet is rendered
    // first.
    if (!GetImage(kSourceImage)) const_cast<CComLogo*>(this)->Render();
    int result = CComDib::WriteProperties(handle, properties);
    if (result != 1) return result;
    if ((result = mask_->WriteProperties(properties)) != 1) return result;
    if (!outline_) {
        if (!WritePropertyString(properties, kOutlineTypeKey, kNone)) return -3;
    } else {
        const char* name = kind_name(kOutlineKinds, *outline_);
        // An unlisted class is refused before its name is written. Entries added earlier stay in
        // properties, so after a code other than 1 the set is incomplete.
        if (!name) return -7;
        if (!WritePropertyString(properties, kOutlineTypeKey, name)) return -3;
        if ((result = outline_->WriteProperties(properties)) != 1) return result;
    }
    if (!effect_) return WritePropertyString(properties, kEffectTypeKey, kNone) ? 1 : -3;
    const char* name = kind_name(kEffectKinds, *effect_);
    if (!name) return -7;
    if (!WritePropertyString(properties, kEffectTypeKey, name)) return -3;
    return effect_->WriteProperties(properties);
}
