/*
 * Turns the stored settings of each photo effect into the arguments of an image library call. An
 * `apply` answers null for a null source, works out pixel values from the source's size or the
 * scale, and passes the library's new image through `finish`. A preview has to call `set_scale`
 * before `apply`, as the scale is read there. The two focus effects share their fields and
 * `geometry` and differ only in the library call.
 */
#include "toolkit/effects/photo_effects.h"

#include <algorithm>
#include <cstdint>

#include "effects/center_focus.h"
#include "effects/displace_effect.h"
#include "effects/frame_overlay.h"
#include "effects/mirage_effect.h"
#include "effects/mosaic_effect.h"
#include "effects/motion_blur.h"
#include "effects/sparkle.h"
#include "toolkit/effects/effect_support.h"

using kro::fields;
using kro::finish;
using kro::scaled;
using kro::to_int;

KRO_IMPLEMENT_SERIAL(kroEffectFrame, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectTile, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectMosaic, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectCross, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectMirage, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectHalfNd, kroEffect);
// Written out by hand, as this class is only a base with a protected constructor; the two focus
// effects below name it as their parent.
const platform::CRuntimeClass kroEffectFocusBase::runtimeClass{"kroEffectFocusBase", 0, nullptr,
                                                               &kroEffect::runtimeClass};
KRO_IMPLEMENT_SERIAL(kroEffectCenterFocus, kroEffectFocusBase);
KRO_IMPLEMENT_SERIAL(kroEffectZoom, kroEffectFocusBase);
KRO_IMPLEMENT_SERIAL(kroEffectWind, kroEffect);

void kroEffectFrame::Serialize(platform::CArchive& ar) {
    fields(ar, width, height, colour, scale);
}

dDirectImage* kroEffectFrame::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dFrameImage(source, scaled(width, scale, 1), scaled(height, scale, 1),
                              kro::to_argb(colour), 255));
}

void kroEffectTile::Serialize(platform::CArchive& ar) {
    fields(ar, tile_width, tile_height, displacement, colour, scale);
}

dDirectImage* kroEffectTile::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dDisplaceTileImage(source, scaled(tile_width, scale, 1),
                                     scaled(tile_height, scale, 1), kro::to_argb(colour, 0),
                                     scaled(displacement, scale, 1)));
}

void kroEffectMosaic::Serialize(platform::CArchive& ar) {
    fields(ar, type, size, scale);
}

dDirectImage* kroEffectMosaic::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    if (type >= 0 && type <= 6) {
        const int32_t n = scaled(size, scale, 2);
        return finish(dMosaicImage(source, n, n, dMosaicType(type)));
    }
    const int32_t n = scaled(size, scale, 5);
    // Subtracted as a double, so that an extreme type cannot overflow an int; type 9 gives rule 2.
    const int32_t rule = to_int(double(type) - 7);
    return finish(dMosaic3DImage(source, n, n, 2, 20, 0, dMosaicType(rule)));
}

void kroEffectCross::Serialize(platform::CArchive& ar) {
    fields(ar, beams, angle, density, size, threshold, colour_kind, luminosity, colour);
}

dDirectImage* kroEffectCross::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    // 64 bits, so that the product with the percentage cannot overflow. The division is still a
    // whole-number one: a longer side of 333 at size 50 gives 166.
    const int64_t longer = std::max(source->width(), source->height());
    const int32_t radius = to_int(double(longer * size / 100));
    const ARGB star = kro::to_argb(colour);
    return finish(dSparkleImage(source, 255, uint8_t(threshold), density, beams, angle, radius, 1,
                                dSparkleColorType(colour_kind), luminosity, &star));
}

void kroEffectMirage::Serialize(platform::CArchive& ar) {
    fields(ar, centre_x, centre_y, position_x, position_y, shape, overlaps, strength);
}

dDirectImage* kroEffectMirage::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    const double w = source->width();
    const double h = source->height();
    // Offsets in half image sizes with y pointing up, hence the minus: in an 800 x 600 image 0.5,
    // 0.5 gives (200, -150). Unlike in `geometry`, 0, 0 stays (0, 0) and is not moved to the
    // middle.
    const dPoint p1(to_int(w * centre_x * 0.5), to_int(h * centre_y * -0.5));
    const dPoint p2(to_int(w * position_x * 0.5), to_int(h * position_y * -0.5));
    // Runs against the strength: 0 gives 500, 50 gives 250 and 100 gives 0.
    const int32_t level = to_int(500.0 - 5.0 * strength);
    return finish(dMirageImage(source, p1, p2, dMirageType(shape), overlaps, level));
}

void kroEffectHalfNd::Serialize(platform::CArchive& ar) {
    fields(ar, left, right, transparency, colour);
}

dDirectImage* kroEffectHalfNd::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    const double h = source->height();
    const dPoint p1(0, to_int(h * left * 0.01));
    const dPoint p2(source->width() - 1, to_int(h * right * 0.01));
    // Transparency counts in steps of 0..255 here, not in percent as in kroEffectShadow: 55 gives
    // an opacity of 200.
    const uint8_t opacity = uint8_t(255 - transparency);
    return finish(dHalfNDImage(source, p1, p2, kro::to_argb(colour), opacity));
}

void kroEffectFocusBase::Serialize(platform::CArchive& ar) {
    fields(ar, centre_x, centre_y, radius, strength, scale, exact_amount);
}

kroEffectFocusBase::Geometry kroEffectFocusBase::geometry(const dDirectImage* source) const {
    const double w = source->width();
    const double h = source->height();
    const double amount = double(strength) * double(scale);
    // Centre coordinates run from -1 to 1 with y up: in an 800 x 600 image 0.5, 0.5 gives (600,
    // 150), and radius 0.5 gives 200. Both follow the source's size, so only the amount needs the
    // scale: strength 5 at scale 1 gives 15, or 5 with exact_amount.
    return {dPoint(to_int((centre_x + 1.0) * w * 0.5), to_int((1.0 - centre_y) * h * 0.5)),
            to_int(w * radius * 0.5), to_int(exact_amount ? amount : amount * 3)};
}

dDirectImage* kroEffectCenterFocus::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    const Geometry g = geometry(source);
    return finish(dCenterFocusImage(source, g.centre, g.radius, 0, g.amount, 1));
}

dDirectImage* kroEffectZoom::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    const Geometry g = geometry(source);
    return finish(dZoomBlurImage(source, g.centre, g.radius, 0, g.amount, 1, 0, 4, 200));
}

void kroEffectWind::Serialize(platform::CArchive& ar) {
    fields(ar, strength, direction, density, scale);
}

// Quarters centred on 0, 90, 180 and 270 degrees: 44 is left, 45 down, 135 right, 225 up. Angles
// are not wrapped, so 360 and more stay left and a negative one is up.
dWindDirection kroEffectWind::direction_of(int32_t angle) {
    if (angle < 0) return dWindUp;
    if (angle < 45 || angle >= 315) return dWindLeft;
    if (angle < 135) return dWindDown;
    if (angle < 225) return dWindRight;
    return dWindUp;
}

// Density acts through the spacing of the seeds, so more of it gives a smaller number: at scale 1
// density 50 gives 51 and 100 gives 1.
dDirectImage* kroEffectWind::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    // No strength, or a preview's scale that shrinks the streak or the seed spacing below a
    // pixel, still runs: the library needs at least one of each, and a streak of one pixel
    // leaves the picture as it was.
    const int32_t frequency = std::max(1, to_int((101.0 - density) * double(scale)));
    const int32_t length = std::max(1, to_int(double(strength) * double(scale)));
    return finish(dWindImage(source, direction_of(direction), frequency, length));
}
