/*
 * Turns the stored parameters of each effect into one call of a filter library. Serialize hands
 * over the fields in a fixed order, which is the archive layout, so reordering them would misread
 * stored objects. Each apply turns away a null source, converts its parameters to the arguments
 * the library call takes and returns the new image through finish, either directly or by way of
 * keep_alpha. Where an effect has a scale factor, set_scale must come before apply to influence
 * the result.
 */
#include "toolkit/effects/filter_effects.h"

#include "effects/displace_effect.h"
#include "effects/median_filter.h"
#include "effects/oil_paint.h"
#include "effects/sharpen_filter.h"
#include "toolkit/effects/effect_support.h"
#include "zub/zub_filters.h"

using kro::fields;
using kro::finish;

// Each record holds the class name as text, and an archive creates objects by that name, so
// renaming a class cuts it off from objects already stored.
KRO_IMPLEMENT_SERIAL(kroEffectEqu, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectBlur, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectSharp, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectUnsharpMask, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectEmboss, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectNoise, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectOilPaint, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectDiffuse, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectEdge, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectRemoveStain, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectMotionBlur, kroEffect);

namespace {

/// A blur radius in image widths: strength over the width (a fixed small share of the
/// strength for an image without width).
float relative_radius(int32_t strength, const dDirectImage* source) {
    const int32_t w = source->width();
    // Strength 10 on an image 2000 wide gives 0.005. The fallback avoids a division by zero and
    // equals the result for a width of 2000.
    return w != 0 ? float(strength) / float(w) : float(strength) * 0.0005f;
}

} // namespace

void kroEffectEqu::Serialize(platform::CArchive& ar) {
    fields(ar, strength);
}

dDirectImage* kroEffectEqu::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    const float r = relative_radius(strength, source);
    return finish(dZUBBlurFilterImage(source, r, r, 0, 1));
}

void kroEffectBlur::Serialize(platform::CArchive& ar) {
    fields(ar, type, strength);
}

dDirectImage* kroEffectBlur::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    const float r = relative_radius(strength, source);
    return finish(dZUBBlurFilterImage(source, r, r, type, 1));
}

void kroEffectSharp::Serialize(platform::CArchive& ar) {
    fields(ar, strength);
}

dDirectImage* kroEffectSharp::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    // Strength is a percentage here: the default 20 becomes 0.2.
    return finish(dZUBSharpenImage(source, float(strength) * 0.01f, 0.5f, 0.0f, 1.0f));
}

void kroEffectUnsharpMask::Serialize(platform::CArchive& ar) {
    // The scale is archived although copying and comparison skip it, so a loaded effect keeps its
    // stored factor until set_scale replaces it.
    fields(ar, strength, radius, threshold, scale);
}

dDirectImage* kroEffectUnsharpMask::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    // The amount falls as strength rises: strength 1 gives 3.0 and the default 15 gives 2.72.
    // Working in double keeps the subtraction from overflowing at the lowest integer.
    const float amount = float(3.0 - (double(strength) - 1) * 0.02);
    return finish(dUnsharpMaskImage(source, amount, kro::scaled(radius, scale, 1), threshold));
}

void kroEffectEmboss::Serialize(platform::CArchive& ar) {
    fields(ar, strength, direction, colour);
}

dDirectImage* kroEffectEmboss::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    // The lambda runs inside keep_alpha, so the members it captures by reference are still there
    // when it reads them.
    return kro::keep_alpha(source, [&](const dDirectImage* src) {
        return dZUBEmbossImage(src, strength, 0, direction, colour);
    });
}

void kroEffectNoise::Serialize(platform::CArchive& ar) {
    fields(ar, type, strength, threshold, colour);
}

dDirectImage* kroEffectNoise::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    const float amount = float(strength) * 0.01f;
    // Type 0 alone uses the threshold and the colour flag; every other value takes the
    // multiplicative branch, which ignores both. Strength 50 gives an amount of 0.5 in either
    // case.
    if (type == 0)
        return finish(dZUBAddNoiseImage(source, 0.0f, amount, float(threshold) * 0.01f, colour));
    return finish(dZUBMulNoiseImage(source, 0.0f, amount));
}

void kroEffectOilPaint::Serialize(platform::CArchive& ar) {
    fields(ar, strength, scale);
}

dDirectImage* kroEffectOilPaint::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dOilPaintImage(source, kro::scaled(strength, scale, 1)));
}

void kroEffectDiffuse::Serialize(platform::CArchive& ar) {
    fields(ar, strength, scale);
}

dDirectImage* kroEffectDiffuse::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    int32_t n = kro::to_int(double(strength) * double(scale));
    // Unlike kro::scaled, this raises only an exact zero: strength 3 at scale 0.25 truncates to 0
    // and becomes 1, while a negative product passes through unchanged.
    if (n == 0) n = 1;
    return finish(dDisplaceImage(source, n));
}

void kroEffectEdge::Serialize(platform::CArchive& ar) {
    fields(ar, direction, colour);
}

dDirectImage* kroEffectEdge::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return kro::keep_alpha(
        source, [&](const dDirectImage* src) { return dZUBEdgeImage(src, 0, direction, colour); });
}

void kroEffectRemoveStain::Serialize(platform::CArchive& ar) {
    fields(ar, reference, range);
}

dDirectImage* kroEffectRemoveStain::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    // The library wants a pointer to its own colour type, so the COLORREF is unpacked into an
    // opaque local that lasts for the call.
    const ARGB colour = kro::to_argb(reference);
    return finish(dDefreckle3x3Image(source, &colour, range, dMedianByLuminance));
}

void kroEffectMotionBlur::Serialize(platform::CArchive& ar) {
    fields(ar, strength, direction, scale);
}

dDirectImage* kroEffectMotionBlur::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    const int32_t w = source->width();
    // At a width of 500 the division and the factor cancel, leaving scale times strength, which is
    // also the fallback for an image without width. At width 1000, strength 0.1 and scale 1 the
    // length is 0.05.
    const float length = w != 0 ? strength / float(w) * scale * 500.0f : scale * strength;
    // Subtracting from 360 reverses the sense of rotation: 90 degrees is passed as 270, and 0 as
    // 360.
    return finish(dZUBBlurMotionFilterImage(source, length, 360.0f - direction, 0, 1));
}
