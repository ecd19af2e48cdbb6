/*
 * Changes colours by handing the source to a library call per effect. Direct results go through
 * `finish`; the bilevel, halftone and posterize results go through `kro::promote`, which gives a
 * direct image. The colour temperatures share one `apply`: a subclass supplies only its three
 * factors, from which a 256-entry map per channel is built.
 */
#include "toolkit/effects/tone_effects.h"

#include "compose/color_reduction.h"
#include "compose/quantize_image.h"
#include "compose/tone_adjust.h"
#include "compose/tone_maps.h"
#include "effects/halftone_image.h"
#include "effects/sepia_effect.h"
#include "toolkit/effects/effect_support.h"
#include "zub/zub_filters.h"

using kro::fields;
using kro::finish;

KRO_IMPLEMENT_SERIAL(kroEffectGrayscale, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectBiLevel, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectSepia, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectNega, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectHalftone, kroEffect);
KRO_IMPLEMENT_SERIAL(kroEffectColorQuantize, kroEffect);
// Written out by hand, as the class is abstract (`factors` is pure virtual) and only its five
// subclasses can be created.
const platform::CRuntimeClass kroEffectTemperature::runtimeClass{"kroEffectTemperature", 0, nullptr,
                                                                 &kroEffect::runtimeClass};
KRO_IMPLEMENT_SERIAL(kroEffectMorning, kroEffectTemperature);
KRO_IMPLEMENT_SERIAL(kroEffectFine, kroEffectTemperature);
KRO_IMPLEMENT_SERIAL(kroEffectCloud, kroEffectTemperature);
KRO_IMPLEMENT_SERIAL(kroEffectFluor, kroEffectTemperature);
KRO_IMPLEMENT_SERIAL(kroEffectIncand, kroEffectTemperature);

dDirectImage* kroEffectGrayscale::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dZUBMonochromeImage(source));
}

void kroEffectBiLevel::Serialize(platform::CArchive& ar) {
    fields(ar, threshold, colour1, colour2);
}

dDirectImage* kroEffectBiLevel::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    const ARGB dark = kro::to_argb(colour1);
    const ARGB light = kro::to_argb(colour2);
    return kro::promote(dBilevelImage(source, uint8_t(threshold), &dark, &light, 0));
}

dDirectImage* kroEffectSepia::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return finish(dSepiaImage(source));
}

dDirectImage* kroEffectNega::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    return kro::keep_alpha(source, [](const dDirectImage* src) { return dZUBNegateImage(src); });
}

void kroEffectHalftone::Serialize(platform::CArchive& ar) {
    fields(ar, pattern, colour1, colour2);
}

dDirectImage* kroEffectHalftone::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    dPseudoImage* pattern_image = dHalftoneImage(source, pattern, 0);
    dColormap* map = pattern_image ? pattern_image->colormap() : nullptr;
    // Recolours the palette, not the pixels, so it has to happen before `promote` makes a direct
    // image of it. Without a pattern image there is no map, and the step is skipped.
    if (map && !map->wsc()) {
        const uint32_t colours[2] = {colour1, colour2};
        for (int i = 0; i < 2 && i < map->size(); ++i) {
            dColorPacket& entry = (*map)[i];
            // A COLORREF holds red in its lowest byte: 0x336699 gives r 0x99, g 0x66, b 0x33.
            entry.r = uint8_t(colours[i]);
            entry.g = uint8_t(colours[i] >> 8);
            entry.b = uint8_t(colours[i] >> 16);
            entry.flag = 255;
            entry.id = int16_t(i);
        }
    }
    return kro::promote(pattern_image);
}

void kroEffectColorQuantize::Serialize(platform::CArchive& ar) {
    fields(ar, colours);
}

dDirectImage* kroEffectColorQuantize::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    // Only max_colors comes from the effect; the other settings are the same for every run.
    dQuantizeArg arg;
    arg.reserved = 8;
    arg.no_cache = 0;
    arg.colormap = nullptr;
    arg.palette_kind = dOctreePalette;
    arg.wsc = 0;
    arg.levels = 6;
    arg.max_colors = colours;
    arg.octree_depth = 6;
    return kro::promote(dQuantizeImage(source, &arg));
}

void kroEffectTemperature::Serialize(platform::CArchive& ar) {
    fields(ar, level);
}

namespace {

/// The curve of one channel with factor k at level L: above 0 the inputs up to 255 - k L
/// spread over the whole range; otherwise the output tops out at 255 + k L. False when the
/// level leaves no range.
bool temperature_curve(unsigned char* map, double k, int32_t level) {
    if (level > 0) return dCreateLinearmap(map, 0, kro::to_int(255 - k * level), 0, 255) == 0;
    return dCreateLinearmap(map, 0, 255, 0, kro::to_int(255 + k * level)) == 0;
}

} // namespace

dDirectImage* kroEffectTemperature::apply(const dDirectImage* source) {
    if (!source) return nullptr;
    const Factors k = factors();
    unsigned char red[256], green[256], blue[256];
    // The test stops at the first curve that fails and leaves the later maps unfilled, so it has
    // to return before they are used. No image exists yet, so there is nothing to free.
    if (!temperature_curve(red, k.red, level) || !temperature_curve(green, k.green, level) ||
        !temperature_curve(blue, k.blue, level))
        return nullptr;
    // Mapped straight from the source on the library's threads: a copy made first would
    // keep the calling thread busy while the others wait.
    return finish(dCreateContrastImage(source, red, green, blue));
}
