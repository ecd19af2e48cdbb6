/*
 * Turns a finished logo image into a new one with a blur, motion blur, shadow, cut-out, emboss or
 * flame. Apply is the way in: it lends the source to the object through source_, calls the kind's
 * Run with 100 progress units and hands the caller the image left in result_. Run therefore relies
 * on Apply having set source_, and a stage begun on stage_ is ended before a failure returns. The
 * shadow kinds first build an image in shadow_ and then composite it with the source. Copying,
 * comparing and the document properties go through the virtual getters and setters, so they work
 * across kinds.
 */
#include "composer/document/com_logo_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>

#include "compose/j_composite_image.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/image_holders.h"
#include "composer/document/property_values.h"
#include "core/pixels/color_space.h"
#include "platform/documents/archive.h"
#include "toolkit/effects/distortion_effects.h"
#include "toolkit/effects/filter_effects.h"
#include "toolkit/effects/photo_effects.h"

using platform::CArchive;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

// The last entry of each record names the parent's record and follows the C++ inheritance: the
// cut-out hangs under the shadow, and the shadow and the emboss under the blur. The name string is
// also what same_class compares, so two kinds must not share one.
const CRuntimeClass CComLogoEffect::runtimeClass{
    "CComLogoEffect", 0, &CreateSerialObject<CComLogoEffect>, &platform::CObject::runtimeClass};
const CRuntimeClass CComLogoEffectBlur::runtimeClass{"CComLogoEffectBlur", 0,
                                                     &CreateSerialObject<CComLogoEffectBlur>,
                                                     &CComLogoEffect::runtimeClass};
const CRuntimeClass CComLogoEffectMotionBlur::runtimeClass{
    "CComLogoEffectMotionBlur", 0, &CreateSerialObject<CComLogoEffectMotionBlur>,
    &CComLogoEffect::runtimeClass};
const CRuntimeClass CComLogoEffectShadow::runtimeClass{"CComLogoEffectShadow", 0,
                                                       &CreateSerialObject<CComLogoEffectShadow>,
                                                       &CComLogoEffectBlur::runtimeClass};
const CRuntimeClass CComLogoEffectCutout::runtimeClass{"CComLogoEffectCutout", 0,
                                                       &CreateSerialObject<CComLogoEffectCutout>,
                                                       &CComLogoEffectShadow::runtimeClass};
const CRuntimeClass CComLogoEffectEmboss::runtimeClass{"CComLogoEffectEmboss", 0,
                                                       &CreateSerialObject<CComLogoEffectEmboss>,
                                                       &CComLogoEffectBlur::runtimeClass};
const CRuntimeClass CComLogoEffectFlame::runtimeClass{"CComLogoEffectFlame", 0,
                                                      &CreateSerialObject<CComLogoEffectFlame>,
                                                      &CComLogoEffect::runtimeClass};

namespace {

constexpr const char* kLevelKey = "logo effect level";
constexpr const char* kColorKey = "logo effect color";
constexpr const char* kOffsetXKey = "logo effect offset x";
constexpr const char* kOffsetYKey = "logo effect offset y";
constexpr const char* kDirectionKey = "logo effect direction";

// Alpha is the top byte of a pixel, followed by red, green and blue. The user colours are laid out
// the other way round, with red in the lowest byte, and need swapping before they go into a pixel.
uint32_t alpha_of(uint32_t pixel) {
    return pixel >> 24;
}
void set_alpha(uint32_t& pixel, uint32_t alpha) {
    pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
}

/// A new image of the source's size, every pixel `fill`; null when it cannot be had.
dDirectImage* new_image(const dDirectImage& like, uint32_t fill) {
    // The holder owns the image until DetachImage, so the caller has to take ownership of the
    // pointer returned.
    CDImg holder(like.width(), like.height());
    if (!holder.has_pixels()) return nullptr;
    for (int32_t y = 0; y < like.height(); ++y)
        std::fill_n(holder.image()->pixels(y), like.width(), fill);
    return holder.DetachImage();
}

bool same_class(const platform::CObject& a, const platform::CObject& b) {
    return std::string_view(a.GetRuntimeClass()->m_lpszClassName) ==
           b.GetRuntimeClass()->m_lpszClassName;
}

/// The neighbour of each emboss direction.
constexpr int32_t kEmbossDx[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Row steps that pair with the column steps above, rows counting downwards: direction 0 looks at
// the pixel to the left, 2 at the one below. Directions four apart are exact opposites. The tables
// are indexed without a check, so the direction must stay within 0..7.
constexpr int32_t kEmbossDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

} // namespace

// The exact class counts, not the family: a shadow and a cut-out with the same parameters are
// different. The overrides call this first and then compare the parameters of their own kind.
bool CComLogoEffect::IsEqual(const CComLogoEffect& other) const {
    return same_class(*this, other);
}

int32_t CComLogoEffect::ClampLevel(int32_t level) {
    return std::clamp(level, 0, 5);
}
// Out of range directions stop at the ends and do not wrap round: 8 becomes 7, not 0.
int32_t CComLogoEffect::ClampDirection(int32_t direction) {
    return std::clamp(direction, 0, 7);
}
dPoint CComLogoEffect::ClampOffset(int32_t x, int32_t y) {
    return dPoint(std::clamp(x, -10, 10), std::clamp(y, -10, 10));
}

// The source is only borrowed for the length of the call. The result is released to the caller
// when Run succeeds; the reset after it drops an image that a failed Run may have left. The base's
// Run succeeds without an image, so null does not by itself mean an error.
dDirectImage* CComLogoEffect::Apply(const dDirectImage* image) {
    stage_.Start();
    source_ = image;
    result_.reset();
    dDirectImage* result = image && Run(100) ? result_.release() : nullptr;
    result_.reset();
    source_ = nullptr;
    stage_.Finish();
    return result;
}

bool CComLogoEffect::Run(int32_t weight) {
    stage_.Begin(weight);
    stage_.End();
    return true;
}

// The caller owns the image returned. The monitor is a local variable, so its address has to be
// taken out of both images before returning, or they would keep a pointer to a dead object.
dDirectImage* CComLogoEffect::ApplyMonitored(kroEffect& effect, const dDirectImage* image) {
    if (!image) return nullptr;
    auto* monitored = const_cast<dDirectImage*>(image); // the monitor is not pixel data
    const dMonitorArg monitor = stage_.Monitor();
    monitored->set_monitor_arg(&monitor);
    dDirectImage* out = effect.apply(image);
    monitored->set_monitor_arg(nullptr);
    if (out) out->set_monitor_arg(nullptr);
    return out;
}

// All five values are read before the first setter runs, which is what leaves the effect untouched
// when one is missing. The colour passes through int32 with its bits unchanged.
int CComLogoEffect::ReadProperties(const vPngProp& properties) {
    const auto level = ReadPropertyInt32(properties, kLevelKey);
    const auto colour = ReadPropertyInt32(properties, kColorKey);
    const auto x = ReadPropertyInt32(properties, kOffsetXKey);
    const auto y = ReadPropertyInt32(properties, kOffsetYKey);
    const auto direction = ReadPropertyInt32(properties, kDirectionKey);
    if (!level || !colour || !x || !y || !direction) return -3;
    SetLevel(*level);
    SetColor(uint32_t(*colour));
    SetOffset(*x, *y);
    SetDirection(*direction);
    return 1;
}

// A parameter the kind lacks is written with the base's default: level 1, colour 0, offset (1, 1)
// or direction 0. This keeps all five entries present, as ReadProperties demands. Writing stops at
// the first failure, and nothing here takes back the entries added before it.
int CComLogoEffect::WriteProperties(vPngProp& properties) const {
    const dPoint offset = GetOffset();
    if (!WritePropertyInt32(properties, kLevelKey, GetLevel()) ||
        !WritePropertyInt32(properties, kColorKey, int32_t(GetColor())) ||
        !WritePropertyInt32(properties, kOffsetXKey, offset.x) ||
        !WritePropertyInt32(properties, kOffsetYKey, offset.y) ||
        !WritePropertyInt32(properties, kDirectionKey, GetDirection()))
        return -3;
    return 1;
}

// Inside this constructor the call to LevelToRadius reaches this class's version, even while a
// derived object is being built. Level 1 thus gives radius 8 here.
CComLogoEffectBlur::CComLogoEffectBlur(int32_t level) : blur_(std::make_unique<kroEffectBlur>()) {
    blur_->type = 2;
    blur_->strength = LevelToRadius(ClampLevel(level));
}

CComLogoEffectBlur::~CComLogoEffectBlur() = default;

// The level is stored, not the radius, so each kind applies its own scale on loading. An object
// whose blur was dropped gets a new one first, since SetLevel does nothing without it; the
// strength of 10 is replaced at once by the loaded level.
void CComLogoEffectBlur::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << GetLevel();
        return;
    }
    int32_t level = 0;
    ar >> level;
    if (!blur_) {
        blur_ = std::make_unique<kroEffectBlur>();
        blur_->type = 2;
        blur_->strength = 10;
    }
    SetLevel(level);
}

// An effect without a blur to offer removes this one's blur as well. When both have one, only the
// level is carried over, so that a kind with another radius scale keeps its own: level 2 of an
// emboss, radius 8, becomes radius 16 in a plain blur. With no blur here, the other's toolkit
// object is cloned whole.
CComLogoEffect& CComLogoEffectBlur::CopyFrom(const CComLogoEffect& other) {
    if (&other == this) return *this;
    const auto* blur = dynamic_cast<const CComLogoEffectBlur*>(&other);
    if (!blur || !blur->blur_) {
        DeleteInner();
    } else if (blur_) {
        SetLevel(other.GetLevel());
    } else {
        blur_ = std::make_unique<kroEffectBlur>(*blur->blur_);
    }
    return *this;
}

bool CComLogoEffectBlur::IsEqual(const CComLogoEffect& other) const {
    return CComLogoEffect::IsEqual(other) && GetLevel() == other.GetLevel();
}

// The level is not kept anywhere; it is worked back from the radius, so LevelToRadius and
// RadiusToLevel must remain inverses: 3 gives 24 and 24 gives 3. Having no blur reads as level 0.
int32_t CComLogoEffectBlur::GetLevel() const {
    return blur_ ? ClampLevel(RadiusToLevel(blur_->strength)) : 0;
}

void CComLogoEffectBlur::SetLevel(int32_t level) {
    if (blur_) blur_->strength = LevelToRadius(ClampLevel(level));
}

// At level 1 the radius is 8 and the three passes reach 24 pixels, well over the 2 that the level
// alone would give.
dSize CComLogoEffectBlur::GetExtent() const {
    // The pad holds everything the blur spreads, so that the blurred logo fades out inside
    // its bounds instead of ending at a hard edge.
    const int32_t pad = std::max(2 * GetLevel(), BlurReach());
    return dSize(pad, pad);
}

int32_t CComLogoEffectBlur::BlurReach() const {
    // The kinds box, triangle and near-Gaussian run one, two and three box passes.
    return blur_ ? (std::clamp(blur_->type, 0, 2) + 1) * std::max(blur_->strength, 0) : 0;
}

void CComLogoEffectBlur::DeleteInner() {
    blur_.reset();
}

// Without a blur object result_ stays empty and the run counts as failed, so Apply returns null
// instead of a copy of the source.
bool CComLogoEffectBlur::Run(int32_t weight) {
    stage_.Begin(weight);
    if (blur_) result_.reset(ApplyMonitored(*blur_, source_));
    stage_.End();
    return result_ != nullptr;
}

// The scale is fixed at 1 before the parameters are set, because GetExtent multiplies by it to
// find the length of the blur line.
CComLogoEffectMotionBlur::CComLogoEffectMotionBlur(int32_t level, int32_t direction)
    : motion_(std::make_unique<kroEffectMotionBlur>()) {
    motion_->scale = 1.0f;
    SetLevel(level);
    SetDirection(direction);
}

CComLogoEffectMotionBlur::~CComLogoEffectMotionBlur() = default;

void CComLogoEffectMotionBlur::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << GetLevel() << GetDirection();
        return;
    }
    int32_t level = 0, direction = 0;
    ar >> level >> direction;
    if (!motion_) motion_ = std::make_unique<kroEffectMotionBlur>();
    SetLevel(level);
    SetDirection(direction);
}

// As with the plain blur, a source without a motion blur clears this one. A clone has its scale
// put back to 1; when both objects exist, only the level and the direction are taken.
CComLogoEffect& CComLogoEffectMotionBlur::CopyFrom(const CComLogoEffect& other) {
    if (&other == this) return *this;
    const auto* motion = dynamic_cast<const CComLogoEffectMotionBlur*>(&other);
    if (!motion || !motion->motion_) {
        motion_.reset();
        return *this;
    }
    if (!motion_) {
        motion_ = std::make_unique<kroEffectMotionBlur>(*motion->motion_);
        motion_->scale = 1.0f;
        return *this;
    }
    SetLevel(other.GetLevel());
    SetDirection(other.GetDirection());
    return *this;
}

bool CComLogoEffectMotionBlur::IsEqual(const CComLogoEffect& other) const {
    return CComLogoEffect::IsEqual(other) && GetLevel() == other.GetLevel() &&
           GetDirection() == other.GetDirection();
}

// Cutting off the fraction gives the right level because the stored floats for levels 0 to 5 are
// exact or slightly above the true value. A step other than 0.025 could land just below a whole
// number and come back one level lower.
int32_t CComLogoEffectMotionBlur::GetLevel() const {
    return motion_ ? ClampLevel(int32_t(double(motion_->strength) * 40.0)) : 0;
}

// Directions are held in degrees, so direction 3 is stored as 135 and divides back to 3.
int32_t CComLogoEffectMotionBlur::GetDirection() const {
    return motion_ ? ClampDirection(int32_t(motion_->direction) / 45) : 0;
}

void CComLogoEffectMotionBlur::SetLevel(int32_t level) {
    if (motion_) motion_->strength = float(ClampLevel(level) * 0.025);
}

void CComLogoEffectMotionBlur::SetDirection(int32_t direction) {
    if (motion_) motion_->direction = float(ClampDirection(direction) * 45.0);
}

// Takes the larger of a fixed table and the real reach on each axis. At level 2 and direction 1
// the line is 0.05 * 500 = 25 long at 45 degrees; half its share is 8.84, rounded up to 9, plus 2
// gives 11. The table says 12 by 8, so the margin is 12 by 11. Opposite directions have the same
// reach because the shares are taken without sign.
dSize CComLogoEffectMotionBlur::GetExtent() const {
    const int32_t a = GetLevel();
    static constexpr int32_t kX[8] = {6, 6, 1, 5, 5, 5, 1, 6};
    static constexpr int32_t kY[8] = {1, 4, 4, 4, 1, 3, 3, 3};
    const int32_t d = GetDirection();
    const dSize table = d < 0 || d > 7 ? dSize(a, a) : dSize(kX[d] * a, kY[d] * a);
    if (!motion_) return table;
    // The pad also holds half the line the blur averages over (the line is centred on each
    // pixel), and a pixel more for the samples taken between rows or columns, so that the
    // blurred logo fades out inside its bounds instead of ending at a hard edge.
    const double length = double(motion_->strength) * double(motion_->scale) * 500.0;
    const double angle = double(motion_->direction) * std::numbers::pi / 180.0;
    const auto reach = [length](double share) {
        return int32_t(std::ceil(length * std::abs(share) / 2)) + 2;
    };
    return dSize(std::max(table.w, reach(std::cos(angle))),
                 std::max(table.h, reach(std::sin(angle))));
}

bool CComLogoEffectMotionBlur::Run(int32_t weight) {
    stage_.Begin(weight);
    if (motion_) result_.reset(ApplyMonitored(*motion_, source_));
    stage_.End();
    return result_ != nullptr;
}

// The base always makes a blur; at level 0 it is removed again, so the shadow stays sharp and
// BlurShadow has nothing to do.
CComLogoEffectShadow::CComLogoEffectShadow(int32_t offset_x, int32_t offset_y, uint32_t colour,
                                           int32_t level)
    : CComLogoEffectBlur(level), colour_(colour), offset_(ClampOffset(offset_x, offset_y)) {
    if (ClampLevel(level) == 0) DeleteInner();
}

// The base part comes first both ways, so the archive holds level, colour, x, y in that order. The
// offset is loaded into locals so that it passes through the clamp before it reaches the member.
void CComLogoEffectShadow::Serialize(CArchive& ar) {
    CComLogoEffectBlur::Serialize(ar);
    if (ar.IsStoring()) {
        ar << colour_ << offset_.x << offset_.y;
        return;
    }
    int32_t x = 0, y = 0;
    ar >> colour_ >> x >> y;
    offset_ = ClampOffset(x, y);
}

// The virtual getters serve any kind here: one without a colour or an offset hands over the base's
// defaults, 0 and (1, 1).
CComLogoEffect& CComLogoEffectShadow::CopyFrom(const CComLogoEffect& other) {
    if (&other == this) return *this;
    CComLogoEffectBlur::CopyFrom(other);
    colour_ = other.GetColor();
    const dPoint offset = other.GetOffset();
    offset_ = ClampOffset(offset.x, offset.y);
    return *this;
}

bool CComLogoEffectShadow::IsEqual(const CComLogoEffect& other) const {
    return CComLogoEffectBlur::IsEqual(other) && colour_ == other.GetColor() &&
           offset_.x == other.GetOffset().x && offset_.y == other.GetOffset().y;
}

// A moved silhouette needs its shift plus one pixel, except that an upward shift gets no extra
// pixel: an offset of (-3, -3) needs 4 by 3. With a blur of level 1, whose reach is 24, an offset
// of (1, 1) gives 26 by 26.
dSize CComLogoEffectShadow::GetExtent() const {
    // The pad holds the moved silhouette and everything its blur spreads, so that the
    // shadow fades out inside the logo instead of ending at the logo's edge.
    const int32_t blur = GetLevel() >= 1 ? BlurReach() : 0;
    const int32_t x = offset_.x != 0 ? std::abs(offset_.x) + 1 : 0;
    const int32_t y = offset_.y < 0 ? -offset_.y : offset_.y > 0 ? offset_.y + 1 : 0;
    return dSize(x + blur, y + blur);
}

// Copies the source's alpha, painted in the shadow colour and moved by the offset, into an empty
// image, then blurs it. The weight is split into twentieths: one for the new image, eighteen for
// the rows and one for the blur.
bool CComLogoEffectShadow::MakeShadow(int32_t weight) {
    const int32_t a = std::max(weight / 20, 1);
    stage_.Begin(a);
    dDirectImagePtr shadow(new_image(*source_, 0));
    stage_.End();
    if (!shadow) return false;
    stage_.Begin(18 * a);
    const int32_t w = source_->width(), h = source_->height();
    const uint32_t colour = SwapRedBlue(colour_);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t ty = y + offset_.y;
        if (ty >= 0 && ty < h) {
            const uint32_t* src = source_->pixels(y);
            uint32_t* dst = shadow->pixels(ty);
            // The limits keep x + offset_.x inside the row: with a width of 100 and an offset of
            // -3, x runs from 3 to 99 and fills columns 0 to 96. What would fall outside is
            // dropped.
            for (int32_t x = std::max(0, -offset_.x); x < std::min(w, w - offset_.x); ++x)
                dst[x + offset_.x] = colour | (src[x] & 0xFF000000u);
        }
        ReportRows(y, h);
    }
    // BlurShadow reads and replaces the member, so the image has to be there before the call.
    shadow_ = std::move(shadow);
    stage_.End();
    return BlurShadow(a);
}

// The sharp image stays alive while the effect reads it and is replaced only once the new one is
// back. If the effect fails, shadow_ ends up empty.
bool CComLogoEffectShadow::BlurShadow(int32_t weight) {
    stage_.Begin(weight);
    if (blur_) {
        shadow_.reset(ApplyMonitored(*blur_, shadow_.get()));
        if (!shadow_) {
            stage_.End();
            return false;
        }
    }
    stage_.End();
    return true;
}

// The source is laid over its shadow inside the shadow's own image, which then becomes the result.
// Moving it out leaves shadow_ empty for the next run.
bool CComLogoEffectShadow::Run(int32_t weight) {
    const int32_t a = std::max(weight / 10, 1);
    if (!MakeShadow(9 * a)) return false;
    stage_.Begin(a);
    const int rc =
        dJCompositeImage(shadow_.get(), shadow_.get(), 0, 0, source_->width(), source_->height(),
                         source_, source_, 0, 0, 255, dJNormal, dJCopyOnTransparent);
    stage_.End();
    if (rc != 0) {
        shadow_.reset();
        return false;
    }
    result_ = std::move(shadow_);
    return true;
}

// Builds the reverse of the plain shadow: the whole image has the shadow colour and its alpha is
// 255 minus the source's, so opaque text becomes a hole and the empty surroundings become solid.
// The moved positions go through WrapIndex instead of the range test of the plain shadow.
bool CComLogoEffectCutout::MakeShadow(int32_t weight) {
    const int32_t a = std::max(weight / 20, 1);
    stage_.Begin(a);
    dDirectImagePtr shadow(new_image(*source_, SwapRedBlue(GetColor())));
    stage_.End();
    if (!shadow) return false;
    stage_.Begin(18 * a);
    const int32_t w = source_->width(), h = source_->height();
    const dPoint offset = GetOffset();
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* src = source_->pixels(y);
        uint32_t* dst = shadow->pixels(WrapIndex(y + offset.y, h));
        for (int32_t x = 0; x < w; ++x)
            set_alpha(dst[WrapIndex(x + offset.x, w)], 255u - alpha_of(src[x]));
        ReportRows(y, h);
    }
    shadow_ = std::move(shadow);
    stage_.End();
    return BlurShadow(a);
}

// Lays the inverted shadow over a copy of the source, where the offset and the blur make it creep
// in over the edges of the text. MakeShadow here is the override above, called with a quarter of
// the weight.
bool CComLogoEffectCutout::Run(int32_t weight) {
    const int32_t a = std::max(weight / 4, 1);
    if (!MakeShadow(a)) return false;
    stage_.Begin(a);
    CDImg reference(*source_);
    CDImg result(*source_);
    stage_.End();
    bool ok = reference.has_pixels() && result.has_pixels();
    if (ok) {
        stage_.Begin(a);
        ok = dJCompositeImage(result.image(), result.image(), 0, 0, source_->width(),
                              source_->height(), shadow_.get(), shadow_.get(), 0, 0, 255, dJNormal,
                              0) == 0;
        stage_.End();
    }
    if (ok) {
        stage_.Begin(a);
        // The shadow also covers the surroundings of the text. Putting back the source's alpha,
        // channel 3, hides it there and leaves only the part inside the letters.
        result.CopyChannel(reference, 3);
        stage_.End();
        result_.reset(result.DetachImage());
    }
    // Dropped on success as well, since the result is a separate image and the shadow is only a
    // working copy.
    shadow_.reset();
    return ok;
}

// For level 2 the base leaves radius 16 on its scale of 8; setting the level again from here makes
// it 8 on this class's scale of 4. Without that, GetLevel would report 4.
CComLogoEffectEmboss::CComLogoEffectEmboss(int32_t level, int32_t direction)
    : CComLogoEffectBlur(level), direction_(ClampDirection(direction)) {
    // The base constructor could not reach this class's radius yet.
    SetLevel(level);
}

void CComLogoEffectEmboss::Serialize(CArchive& ar) {
    CComLogoEffectBlur::Serialize(ar);
    if (ar.IsStoring()) {
        ar << direction_;
        return;
    }
    int32_t direction = 0;
    ar >> direction;
    direction_ = ClampDirection(direction);
}

// A kind without a direction of its own hands over the base's 0.
CComLogoEffect& CComLogoEffectEmboss::CopyFrom(const CComLogoEffect& other) {
    if (&other == this) return *this;
    CComLogoEffectBlur::CopyFrom(other);
    direction_ = ClampDirection(other.GetDirection());
    return *this;
}

bool CComLogoEffectEmboss::IsEqual(const CComLogoEffect& other) const {
    return CComLogoEffectBlur::IsEqual(other) && direction_ == other.GetDirection();
}

// Shades the text by the slope of its blurred alpha. The blurred copy serves as a height map: each
// pixel is compared with its neighbour in the chosen direction, and the difference darkens or
// lightens the pixel's luma while its hue values and alpha are kept.
bool CComLogoEffectEmboss::Run(int32_t weight) {
    const int32_t a = std::max(weight / 5, 1);
    stage_.Begin(a);
    dDirectImagePtr blurred(blur_ ? ApplyMonitored(*blur_, source_) : nullptr);
    stage_.End();
    if (!blurred) return false;
    const int32_t w = source_->width(), h = source_->height();
    stage_.Begin(a);
    // The blur spreads alpha beyond the text. Clearing it there makes pixels at the edge meet a
    // neighbour of 0 and so get a strong slope.
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* src = source_->pixels(y);
        uint32_t* row = blurred->pixels(y);
        for (int32_t x = 0; x < w; ++x)
            if (alpha_of(src[x]) == 0) set_alpha(row[x], 0);
    }
    stage_.End();
    dDirectImagePtr result(new_image(*source_, 0));
    if (!result) return false;
    stage_.Begin(a);
    const int32_t dx = kEmbossDx[direction_], dy = kEmbossDy[direction_];
    const int32_t level = GetLevel();
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* src = source_->pixels(y);
        const uint32_t* here = blurred->pixels(y);
        const uint32_t* there = blurred->pixels(WrapIndex(y + dy, h));
        uint32_t* out = result->pixels(y);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t alpha = alpha_of(src[x]);
            if (alpha == 0) continue;
            // The remainder keeps its sign, so d lies within -127..127 and 128 - d fits in a byte.
            // Alphas of 200 here and 180 there give d = 20 and shade 108; the reverse gives 148.
            const int32_t d =
                (int32_t(alpha_of(here[x])) - int32_t(alpha_of(there[WrapIndex(x + dx, w)]))) % 128;
            const int32_t shade = std::max<int32_t>(uint8_t(128 - d), 64);
            uint8_t yy, u, v, r, g, b;
            dTransformYUV(uint8_t(src[x] >> 16), uint8_t(src[x] >> 8), uint8_t(src[x]), &yy, &u,
                          &v);
            // Shade 128 means flat and changes nothing but the floor of 64. At level 2, shade 108
            // takes a luma of 150 down to 110 and shade 148 raises it to 190; the clamp keeps the
            // sum within a byte.
            const int32_t luma = std::clamp(yy + level * (shade - 128), 64, 255);
            dYUVTransform(uint8_t(luma), u, v, &r, &g, &b);
            out[x] = (alpha << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        }
        ReportRows(y, h);
    }
    stage_.End();
    result_ = std::move(result);
    return true;
}

// The four toolkit objects carry no user settings: Run sets them up each time, which is why
// copying, comparing and archiving deal with the level and the colour alone.
CComLogoEffectFlame::CComLogoEffectFlame(int32_t level, uint32_t colour)
    : wind_(std::make_unique<kroEffectWind>()), scatter_(std::make_unique<kroEffectDiffuse>()),
      blur_(std::make_unique<kroEffectBlur>()), mirage_(std::make_unique<kroEffectPmirage>()),
      level_(ClampLevel(level)), colour_(colour) {}

CComLogoEffectFlame::~CComLogoEffectFlame() = default;

void CComLogoEffectFlame::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << level_ << colour_;
        return;
    }
    // A loaded level is held to the setter's range: it widens the logo's pad and the wind.
    int32_t level = 1;
    ar >> level >> colour_;
    SetLevel(level);
}

CComLogoEffect& CComLogoEffectFlame::CopyFrom(const CComLogoEffect& other) {
    if (&other == this) return *this;
    level_ = other.GetLevel();
    colour_ = other.GetColor();
    return *this;
}

bool CComLogoEffectFlame::IsEqual(const CComLogoEffect& other) const {
    return CComLogoEffect::IsEqual(other) && level_ == other.GetLevel() &&
           colour_ == other.GetColor();
}

// The curve never falls as the value grows: 50 gives 95, 120 gives 152 and 130 gives 191. Values
// under 24 vanish, and 136 to 254 all stop at 254, so that an alpha of 255 marks the full heat
// that Run looks for.
uint8_t CComLogoEffectFlame::FlameTone(uint8_t v) {
    if (v < 24) return 0;
    if (v < 34) return 31;
    if (v < 40) return uint8_t(39 + 8 * ((v - 34) / 2));
    if (v < 45) return 63;
    if (v < 48) return uint8_t(71 + 8 * (v - 45));
    if (v < 64) return 95;
    if (v < 81) return uint8_t(v + 32);
    if (v < 88) return uint8_t(114 + 2 * (v - 81));
    if (v < 104) return 127;
    if (v < 113) return uint8_t(128 + 2 * (v - 104));
    if (v < 128) return uint8_t(v + 32);
    static constexpr uint8_t kTop[8] = {167, 175, 191, 207, 223, 231, 239, 247};
    if (v < 136) return kTop[v - 128];
    return v == 255 ? 255 : 254;
}

// Makes a grey heat image from the text, white on black, drags it out with wind, roughens and
// blurs it, colours it by heat and lays it over the parts of the text that remain. The weight is
// split over fourteen stages; the 100 units of Apply give 7 to each.
bool CComLogoEffectFlame::Run(int32_t weight) {
    if (!source_) return false;
    const int32_t a = weight / 14;
    const int32_t w = source_->width(), h = source_->height();
    stage_.Begin(a);
    CDImg reference(*source_);
    if (!reference.has_pixels()) {
        stage_.End();
        return false;
    }
    dDirectImagePtr work(new_image(*source_, 0xFF000000u));
    stage_.End();
    if (!work) return false;
    stage_.Begin(a);
    CDImg silhouette(w, h);
    stage_.End();
    if (!silhouette.has_pixels()) return false;
    stage_.Begin(a);
    // White everywhere with the source's alpha: laid over the opaque black of work, it turns the
    // text's coverage into brightness, whatever colours the text had.
    for (int32_t y = 0; y < h; ++y)
        std::fill_n(silhouette.image()->pixels(y), w, 0xFFFFFFFFu);
    silhouette.CopyChannel(reference, 3);
    stage_.End();
    stage_.Begin(a);
    const int laid = dJCompositeImage(work.get(), work.get(), 0, 0, w, h, silhouette.image(),
                                      silhouette.image(), 0, 0, 255, dJNormal, 0);
    stage_.End();
    if (laid != 0) return false;

    // The wind grows with the level and the image height: level 2 at 120 rows gives f = 8, so
    // three winds of strength 32 and a last one of 8. The lower bound of 1 keeps some wind at
    // level 0 and in very low images.
    const int32_t f = std::max(level_ * h / 30, 1);
    struct WindStep {
        int32_t strength, density;
    };
    const WindStep winds[4] = {{4 * f, 50}, {4 * f, 40}, {4 * f, 30}, {f, 90}};
    // Each effect reads the image the previous one left and replaces it. After a failure work is
    // empty, so callers must stop at the first false.
    auto step = [&](kroEffect& effect) {
        stage_.Begin(a);
        work.reset(ApplyMonitored(effect, work.get()));
        stage_.End();
        return work != nullptr;
    };
    for (const WindStep& wind : winds) {
        wind_->strength = wind.strength;
        wind_->direction = 270;
        wind_->density = wind.density;
        wind_->scale = 1.0f;
        if (!step(*wind_)) return false;
    }
    mirage_->strength = 2;
    mirage_->frequency = 90;
    mirage_->phase = 0;
    scatter_->strength = 2;
    scatter_->scale = 1.0f;
    blur_->type = 2;
    blur_->strength = 5;
    if (!step(*mirage_) || !step(*scatter_) || !step(*blur_)) return false;

    stage_.Begin(a);
    uint8_t luma, u, v;
    // Only u and v of the user's colour are used; its own luma is discarded, because the heat of
    // each pixel takes that place.
    dTransformYUV(uint8_t(colour_), uint8_t(colour_ >> 8), uint8_t(colour_ >> 16), &luma, &u, &v);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = work->pixels(y);
        for (int32_t x = 0; x < w; ++x) {
            // The red byte serves as the heat. It drives the opacity as well as the brightness:
            // heat 120 gives an alpha of 152, and heat 0 clears the pixel altogether.
            const uint8_t heat = uint8_t(row[x] >> 16);
            if (heat == 0) {
                row[x] = 0;
                continue;
            }
            uint8_t r, g, b;
            dYUVTransform(heat, u, v, &r, &g, &b);
            row[x] = (uint32_t(FlameTone(heat)) << 24) | (uint32_t(FlameTone(r)) << 16) |
                     (uint32_t(FlameTone(g)) << 8) | FlameTone(b);
        }
        ReportRows(y, h);
    }
    stage_.End();
    stage_.Begin(a);
    // A fresh copy of the source loses every pixel where the flame is not fully opaque, so the
    // text survives only where the heat stayed at 255. Elsewhere the flame is laid on transparent
    // ground.
    CDImg rest(*source_);
    if (rest.has_pixels())
        for (int32_t y = 0; y < h; ++y) {
            uint32_t* row = rest.image()->pixels(y);
            const uint32_t* flame = work->pixels(y);
            for (int32_t x = 0; x < w; ++x)
                if (alpha_of(flame[x]) != 255) set_alpha(row[x], 0);
        }
    stage_.End();
    // Tested again after the stage is closed, so that a failed copy does not leave the progress
    // stage open.
    if (!rest.has_pixels()) return false;
    stage_.Begin(a);
    const int rc = dJCompositeImage(rest.image(), rest.image(), 0, 0, w, h, work.get(), work.get(),
                                    0, 0, 255, dJDarken, dJCopyOnTransparent);
    stage_.End();
    if (rc != 0) return false;
    result_.reset(rest.DetachImage());
    return true;
}
