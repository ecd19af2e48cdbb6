#include "composer/effects/effect_factory.h"

#include <new>
#include <utility>

#include "toolkit/effects/distortion_effects.h"
#include "toolkit/effects/filter_effects.h"
#include "toolkit/effects/photo_effects.h"
#include "toolkit/effects/tone_effects.h"

namespace {

constexpr uint32_t kDefaultForeground = 0x000000;
constexpr uint32_t kDefaultBackground = 0xFFFFFF;

PaletteColorSource& color_source() {
    static PaletteColorSource source;
    return source;
}

template <class T> T* make() {
    return new (std::nothrow) T;
}

/// Effects whose only colour is the foreground or the background.
template <class T> kroEffect* with_colour(uint32_t colour) {
    T* effect = make<T>();
    if (effect) effect->colour = colour;
    return effect;
}

/// Effects with a first (foreground) and a second (background) colour.
template <class T> kroEffect* with_colours(uint32_t first, uint32_t second) {
    T* effect = make<T>();
    if (effect) {
        effect->colour1 = first;
        effect->colour2 = second;
    }
    return effect;
}

} // namespace

void SetPaletteColorSource(PaletteColorSource source) {
    color_source() = std::move(source);
}

void GetPaletteColors(uint32_t& foreground, uint32_t& background) {
    foreground = kDefaultForeground;
    background = kDefaultBackground;
    if (color_source()) color_source()(foreground, background);
}

kroEffect* CreateEffect(int32_t id) {
    uint32_t fg = 0, bg = 0;
    GetPaletteColors(fg, bg);
    switch (id) {
    case 1:
        return make<kroEffectEqu>();
    case 2:
        return make<kroEffectBlur>();
    case 3:
        return make<kroEffectSharp>();
    case 4:
        return make<kroEffectUnsharpMask>();
    case 5:
        return make<kroEffectEmboss>();
    case 6:
        return with_colour<kroEffectFrame>(fg);
    case 7:
        return make<kroEffectVortex>();
    case 8:
        return make<kroEffectWave>();
    case 9:
        return make<kroEffectBubble>();
    case 10:
        return make<kroEffectDroplet>();
    case 11:
        return with_colour<kroEffectTile>(bg);
    case 12:
        return make<kroEffectMosaic>();
    case 13:
        return make<kroEffectNoise>();
    case 14:
        return make<kroEffectOilPaint>();
    case 15:
        return make<kroEffectKscope>();
    case 16:
        return make<kroEffectDiffuse>();
    case 17:
        return make<kroEffectEdge>();
    case 18:
        return make<kroEffectPinch>();
    case 19:
        return make<kroEffectTurbulence>();
    case 20:
        return make<kroEffectPmirage>();
    case 21:
        return with_colour<kroEffectCross>(fg);
    case 22:
        return make<kroEffectMirage>();
    case 23:
        return with_colour<kroEffectHalfNd>(fg);
    case 24:
        return make<kroEffectCenterFocus>();
    case 25:
        return make<kroEffectRemoveStain>();
    case 26:
        return make<kroEffectMotionBlur>();
    case 27:
        return make<kroEffectWind>();
    case 28:
        return make<kroEffectZoom>();
    case 29:
        return make<kroEffectPola>();
    case 30:
        return make<kroEffectVert>();
    case 31:
        return make<kroEffectGrayscale>();
    case 32:
        return with_colours<kroEffectBiLevel>(fg, bg);
    case 33:
        return make<kroEffectSepia>();
    case 34:
        return make<kroEffectNega>();
    case 35:
        return with_colours<kroEffectHalftone>(fg, bg);
    case 36:
        return make<kroEffectColorQuantize>();
    case 37:
        return make<kroEffectMorning>();
    case 38:
        return make<kroEffectFine>();
    case 39:
        return make<kroEffectCloud>();
    case 40:
        return make<kroEffectFluor>();
    case 41:
        return make<kroEffectIncand>();
    default:
        return nullptr;
    }
}
