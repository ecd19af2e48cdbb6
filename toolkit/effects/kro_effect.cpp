/*
 * Gives the effect base its do-nothing behaviour and builds the single registry of classes that an
 * archive may create by name. Effects and corrections share that registry although they have
 * separate bases, which is why the headers of both are included here. Declaring and implementing a
 * serial class does not enter it in the registry; that takes an entry in the list below.
 */
#include "toolkit/effects/kro_effect.h"

#include "toolkit/effects/button_effect.h"
#include "toolkit/effects/distortion_effects.h"
#include "toolkit/effects/filter_effects.h"
#include "toolkit/effects/kro_correct.h"
#include "toolkit/effects/photo_effects.h"
#include "toolkit/effects/shadow_effect.h"
#include "toolkit/effects/tone_effects.h"

// With no creator in its record, the effect base cannot be created by name, and it is left out of
// the registry as well.
const platform::CRuntimeClass kroEffect::runtimeClass{"kroEffect", 0, nullptr,
                                                      &platform::CObject::runtimeClass};

// Effects without size-dependent parameters, such as kroEffectBlur, inherit this, so a caller can
// set the scale on any effect without asking for its type.
void kroEffect::set_scale(float) {}

// A derived class that does not override this returns null, which a caller cannot tell from a
// failed effect by the result alone.
dDirectImage* kroEffect::apply(const dDirectImage*) {
    return nullptr;
}

const platform::ClassRegistry& EffectClasses() {
    // The registry is built once, on the first call, and the reference stays valid until the
    // program shuts down. A new serial class must be added here, or archives naming it cannot
    // create it. Only concrete classes belong in the list, since the two base records have no
    // creator.
    static const platform::ClassRegistry registry{
        &kroEffectEqu::runtimeClass,          &kroEffectBlur::runtimeClass,
        &kroEffectSharp::runtimeClass,        &kroEffectUnsharpMask::runtimeClass,
        &kroEffectEmboss::runtimeClass,       &kroEffectFrame::runtimeClass,
        &kroEffectVortex::runtimeClass,       &kroEffectWave::runtimeClass,
        &kroEffectBubble::runtimeClass,       &kroEffectDroplet::runtimeClass,
        &kroEffectTile::runtimeClass,         &kroEffectMosaic::runtimeClass,
        &kroEffectNoise::runtimeClass,        &kroEffectOilPaint::runtimeClass,
        &kroEffectKscope::runtimeClass,       &kroEffectDiffuse::runtimeClass,
        &kroEffectEdge::runtimeClass,         &kroEffectPinch::runtimeClass,
        &kroEffectTurbulence::runtimeClass,   &kroEffectPmirage::runtimeClass,
        &kroEffectCross::runtimeClass,        &kroEffectMirage::runtimeClass,
        &kroEffectHalfNd::runtimeClass,       &kroEffectCenterFocus::runtimeClass,
        &kroEffectRemoveStain::runtimeClass,  &kroEffectMotionBlur::runtimeClass,
        &kroEffectWind::runtimeClass,         &kroEffectZoom::runtimeClass,
        &kroEffectPola::runtimeClass,         &kroEffectVert::runtimeClass,
        &kroEffectGrayscale::runtimeClass,    &kroEffectBiLevel::runtimeClass,
        &kroEffectSepia::runtimeClass,        &kroEffectNega::runtimeClass,
        &kroEffectHalftone::runtimeClass,     &kroEffectColorQuantize::runtimeClass,
        &kroEffectMorning::runtimeClass,      &kroEffectFine::runtimeClass,
        &kroEffectCloud::runtimeClass,        &kroEffectFluor::runtimeClass,
        &kroEffectIncand::runtimeClass,       &kroEffectShadow::runtimeClass,
        &kroEffectButton::runtimeClass,       &kroCorrectLight::runtimeClass,
        &kroCorrectDeep::runtimeClass,        &kroCorrectRed::runtimeClass,
        &kroCorrectCyan::runtimeClass,        &kroCorrectGreen::runtimeClass,
        &kroCorrectBlue::runtimeClass,        &kroCorrectYellow::runtimeClass,
        &kroCorrectMagenta::runtimeClass,     &kroCorrectBright::runtimeClass,
        &kroCorrectDark::runtimeClass,        &kroCorrectLContBright::runtimeClass,
        &kroCorrectHContBright::runtimeClass, &kroCorrectHCont::runtimeClass,
        &kroCorrectLContDark::runtimeClass,   &kroCorrectHContDark::runtimeClass,
        &kroCorrectLCont::runtimeClass};
    return registry;
}
