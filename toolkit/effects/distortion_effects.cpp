/*
 * Hands a source image and an effect's parameters to a libzub distortion or to the polar mapping,
 * and passes the result through finish. Each apply answers null for a null source before any
 * library call. Serialize lists the parameters in archive order through fields, which serves both
 * loading and storing; the two polar effects have no parameters and so no Serialize here. Library
 * arguments given as constants are not members, so they are never archived.
 */
#include "toolkit/effects/distortion_effects.h"

#include "effects/polarize_effect.h"
#include "toolkit/effects/effect_support.h"
#include "zub/zub_distortions.h"

using kro::fields;
using kro::finish;

// Each class declared with KRO_DECLARE_SERIAL in the header needs its matching line here.
KRO_IMPLEMENT_SERIAL(kroEffectVortex, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectWave, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectBubble, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectDroplet, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectKscope, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectPinch, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectTurbulence, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectPmirage, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectPola, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectVert, kroEffect);

namespace {

/// The part of the reach at full strength of every distortion here.
constexpr float kFeather = 0.8f;

} // namespace

// The order of the fields is the archive layout; moving, adding or dropping one changes how stored
// effects are read back.
void kroEffectVortex::Serialize(platform::CArchive& ar) {
    fields(ar, centre_x, centre_y, radius, angle);
}

// The library call takes angle before radius, the reverse of the archive order. Both are floats,
// so the compiler would not notice a swap.
dDirectImage* kroEffectVortex::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dZUBVortexImage(source, centre_x, centre_y, angle, radius, kFeather, 0, 0));
}

// Loaded values go straight into the members, with no range check.
void kroEffectWave::Serialize(platform::CArchive& ar) {
    fields(ar, centre_x, centre_y, strength, frequency, phase);
}

dDirectImage* kroEffectWave::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(
        dZUBWavesImage(source, centre_x, centre_y, strength, frequency, phase, kFeather, 0, 0));
}

void kroEffectBubble::Serialize(platform::CArchive& ar) {
    fields(ar, centre_x, centre_y, radius, strength);
}

dDirectImage* kroEffectBubble::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(
        dZUBBubbleImage(source, centre_x, centre_y, radius, strength, 1.0f, kFeather, 0, 0));
}

void kroEffectDroplet::Serialize(platform::CArchive& ar) {
    fields(ar, centre_x, centre_y, radius, strength, frequency, phase);
}

// Here radius follows strength, frequency and phase, although it is archived before them.
dDirectImage* kroEffectDroplet::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dZUBDropletImage(source, centre_x, centre_y, strength, frequency, phase, radius,
                                   0.1f, 0.4f, kFeather, 0, 0));
}

void kroEffectKscope::Serialize(platform::CArchive& ar) {
    fields(ar, centre_x, centre_y, radius, reflections);
}

// reflections is stored as a 32-bit integer and becomes a float only for this call.
dDirectImage* kroEffectKscope::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dZUBKscopeImage(source, centre_x, centre_y, 0.0f, 0.0f, radius,
                                  float(reflections), 0, kFeather, 2, 0));
}

void kroEffectPinch::Serialize(platform::CArchive& ar) {
    fields(ar, centre_x, centre_y, strength);
}

// Only the centre and strength can be set; the 45 is fixed for every pinch.
dDirectImage* kroEffectPinch::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dZUBPinchImage(source, centre_x, centre_y, strength, 45.0f, kFeather, 0, 0));
}

void kroEffectTurbulence::Serialize(platform::CArchive& ar) {
    fields(ar, strength, density);
}

// strength is a whole-number percentage: the default 20 reaches the library as about 0.2. density
// is passed on unscaled.
dDirectImage* kroEffectTurbulence::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dZUBTurbulenceImage(source, float(strength) * 0.01f, float(density), 5.0f, 100.0f,
                                      kFeather, 0, 0));
}

void kroEffectPmirage::Serialize(platform::CArchive& ar) {
    fields(ar, strength, frequency, phase);
}

// Scales strength by 0.01 as kroEffectTurbulence does, while frequency and phase are only
// converted to float.
dDirectImage* kroEffectPmirage::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dZUBMirageImage(source, float(strength) * 0.01f, float(frequency), float(phase),
                                  kFeather, 0, 0));
}

// Differs from kroEffectVert only in the direction constant given to dPolarizeImage.
dDirectImage* kroEffectPola::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dPolarizeImage(source, dPolarizeToPolar));
}

dDirectImage* kroEffectVert::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dPolarizeImage(source, dPolarizeToRectangular));
}
