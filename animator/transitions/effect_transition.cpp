/*
 * Builds transitions that apply an image effect to the start picture. Ramp and random-motion kinds
 * keep one effect object: ramp_effect fixes its constant parameters, and set_step changes the rest
 * before each frame is rendered. Cross-fade kinds render the effect once and leave the frames in
 * between to MakeBlendTransition. MakeEndEffectFrame renders a single full-strength frame and
 * touches no list.
 */
#include <algorithm>
#include <memory>

#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/transitions/generator_guard.h"
#include "animator/transitions/transition_generators.h"
#include "core/model/crt_random.h"
#include "toolkit/effects/distortion_effects.h"
#include "toolkit/effects/filter_effects.h"
#include "toolkit/effects/photo_effects.h"
#include "toolkit/effects/tone_effects.h"

namespace {

/// Random motion seeds the shared generator with this value, so a generation repeats.
constexpr uint32_t kMotionSeed = 19660106;
// Black and white read the same in either byte order, so unlike the background colour they need no
// conversion to COLORREF.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// The background colour as a COLORREF (0x00BBGGRR), the form effect colours take.
uint32_t background_colorref(const AttributeFrame& attribute) {
    const uint32_t argb = TransitionBackground(&attribute);
    // Red and blue change places and the alpha is dropped: 0xFF112233 becomes 0x00332211.
    return (argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF);
}

// The effect object of a ramp or random-motion kind with its fixed parameters.
std::unique_ptr<kroEffect> ramp_effect(int kind, const AttributeFrame& attribute) {
    // Only the constant parameters are set here. The caller must still set the varying one through
    // set_step or full_effect before apply. Cross-fade kinds and unknown codes give null.
    switch (kind) {
    case 257: {
        auto e = std::make_unique<kroEffectBlur>();
        e->type = 2;
        return e;
    }
    case 258: {
        auto e = std::make_unique<kroEffectVortex>();
        e->centre_x = e->centre_y = 0.0f;
        e->radius = 1.0f;
        return e;
    }
    case 259: {
        auto e = std::make_unique<kroEffectTile>();
        e->tile_width = e->tile_height = 10;
        e->colour = background_colorref(attribute);
        e->scale = 1.0f;
        return e;
    }
    case 260: {
        auto e = std::make_unique<kroEffectMosaic>();
        e->type = 0;
        e->scale = 1.0f;
        return e;
    }
    case 261: {
        auto e = std::make_unique<kroEffectNoise>();
        e->type = 0;
        e->threshold = 0;
        e->colour = 0;
        return e;
    }
    case 262:
        return std::make_unique<kroEffectOilPaint>();
    case 263:
        return std::make_unique<kroEffectDiffuse>();
    case 264: {
        auto e = std::make_unique<kroEffectPinch>();
        e->centre_x = e->centre_y = 0.0f;
        return e;
    }
    case 265:
    case 266: {
        // Both kinds share this base type, which lets set_step handle them with one cast.
        std::unique_ptr<kroEffectFocusBase> e;
        if (kind == 265)
            e = std::make_unique<kroEffectCenterFocus>();
        else
            e = std::make_unique<kroEffectZoom>();
        e->centre_x = e->centre_y = 0.0f;
        e->radius = 0.4f;
        e->scale = 1.0f;
        e->exact_amount = 1;
        return e;
    }
    case 513: {
        auto e = std::make_unique<kroEffectMotionBlur>();
        e->strength = 0.03f;
        e->scale = 1.0f;
        return e;
    }
    case 514: {
        auto e = std::make_unique<kroEffectWind>();
        e->direction = 0;
        e->scale = 1.0f;
        return e;
    }
    default:
        return nullptr;
    }
}

int scaled(int i, int n, int most) {
    // The fraction is cut off and the floor of 1 keeps early frames from having no effect: with
    // most 50, frame 1 of 60 gives 0.83, cut to 0 and raised to 1, while frame 30 gives 25.
    return std::max(1, int(float(i) * float(most) / float(n)));
}

// Sets the ramped parameter for frame i of n (i = n is the full strength). Random motion
// draws its value from the shared generator here: Motion Blur only below n, Wind always.
void set_step(kroEffect& effect, int kind, int i, int n) {
    const bool last = i == n;
    // The whole-number step falls short of 100 when n does not divide it. With n = 9 the step is
    // 11 and frame 8 gets 88; the last frame of kinds 257 and 261 is therefore set to 100 directly
    // instead of 99.
    const int step = std::max(1, int(100.0f / float(n)));
    switch (kind) {
    case 257:
        static_cast<kroEffectBlur&>(effect).strength = last ? 100 : i * step;
        break;
    case 258:
        // With n = 9 each frame turns 80 further, so frame 3 gets 240.
        static_cast<kroEffectVortex&>(effect).angle =
            last ? 720.0f : float(i) * (720.0f / float(n));
        break;
    case 259:
        static_cast<kroEffectTile&>(effect).displacement = last ? 50 : scaled(i, n, 50);
        break;
    case 260:
        static_cast<kroEffectMosaic&>(effect).size = last ? 50 : scaled(i, n, 50);
        break;
    case 261:
        static_cast<kroEffectNoise&>(effect).strength = last ? 100 : i * step;
        break;
    case 262:
        static_cast<kroEffectOilPaint&>(effect).strength = last ? 10 : scaled(i, n, 10);
        break;
    case 263:
        static_cast<kroEffectDiffuse&>(effect).strength = i * step;
        break;
    case 264:
        // This value falls as the ramp advances: with n = 5 it runs 0.9, 0.8, 0.7, 0.6 and ends at
        // 0.5.
        static_cast<kroEffectPinch&>(effect).strength =
            last ? 0.5f : std::max(0.5f, (100.0f - float(i) * 50.0f / float(n)) * 0.01f);
        break;
    case 265:
    case 266:
        static_cast<kroEffectFocusBase&>(effect).strength = last ? 30 : scaled(i, n, 30);
        break;
    case 513:
        static_cast<kroEffectMotionBlur&>(effect).direction = last ? 180.0f : float(dRand() % 360);
        break;
    case 514: {
        // The draw comes before the test for the last frame, so each frame uses up one number.
        // Strength and density add up to 100: r = 30 gives 30 and 70.
        const int r = dRand() % 100;
        auto& wind = static_cast<kroEffectWind&>(effect);
        wind.strength = last ? 50 : r;
        wind.density = last ? 50 : 100 - r;
        break;
    }
    default:
        break;
    }
}

// The effect of a cross-fade kind, whose result the blend runs to.
std::unique_ptr<kroEffect> fade_effect(int kind) {
    switch (kind) {
    case 267:
        return std::make_unique<kroEffectGrayscale>();
    case 268: {
        auto e = std::make_unique<kroEffectBiLevel>();
        e->threshold = 127;
        e->colour1 = kBlack;
        e->colour2 = kWhite;
        return e;
    }
    case 269:
        return std::make_unique<kroEffectSepia>();
    case 270: {
        auto e = std::make_unique<kroEffectHalftone>();
        e->pattern = 0;
        e->colour1 = kBlack;
        e->colour2 = kWhite;
        return e;
    }
    default:
        return nullptr;
    }
}

// The effect of any effect kind at its full strength.
std::unique_ptr<kroEffect> full_effect(int kind, const AttributeFrame& attribute) {
    // This range has to match the cases of fade_effect, since ramp_effect returns null for those
    // kinds.
    if (kind >= 267 && kind <= 270) return fade_effect(kind);
    std::unique_ptr<kroEffect> effect = ramp_effect(kind, attribute);
    if (!effect) return nullptr;
    if (kind == 263)
        static_cast<kroEffectDiffuse&>(*effect).strength = 100;
    else if (kind == 513)
        static_cast<kroEffectMotionBlur&>(*effect).direction = 180.0f;
    else if (kind == 514) {
        // Set directly because set_step would draw from the shared generator for this kind even at
        // full strength, and so shift the sequence for other users.
        static_cast<kroEffectWind&>(*effect).strength = 50;
        static_cast<kroEffectWind&>(*effect).density = 50;
    } else
        set_step(*effect, kind, 1, 1);
    // Passing i = n = 1 selects the full-strength value of each ramp.
    return effect;
}

} // namespace

bool MakeEffectTransition(TransitionFrames& list, AttributeFrame& attribute,
                          const dDirectImage& start, int kind, int frames,
                          const TransitionOptions& options, const TransitionProgress& progress) {
    std::unique_ptr<kroEffect> effect = ramp_effect(kind, attribute);
    // At least two frames are needed: n is frames - 1, and set_step divides by it. With exactly
    // two, the start picture is followed by one full-strength frame.
    if (!effect || frames < 2) return false;
    GeneratorGuard guard(list);
    auto first = MakeTransitionFrame(attribute, &start, options);
    if (!first) return false;
    first->SetDisposal(kDisposalBackground);
    list.push_back(std::move(first));
    // The seed is set once, ahead of the loop. Seeding inside it would give every frame the same
    // random value.
    if (kind == 513 || kind == 514) dSrand(kMotionSeed);
    const int n = frames - 1;
    for (int i = 1; i <= n; ++i) {
        // The effect object is reused, so every varying parameter has to be written again for each
        // frame.
        set_step(*effect, kind, i, n);
        // Always from the start picture, so no error piles up along the ramp.
        dDirectImagePtr image(effect->apply(&start));
        if (!image || !AppendReducedFrame(list, attribute, std::move(image), options)) return false;
        if (progress) progress(i);
    }
    return guard.done();
}

bool MakeEffectBlendTransition(TransitionFrames& list, AttributeFrame& attribute,
                               const dDirectImage& start, int kind, int frames,
                               const TransitionOptions& options,
                               const TransitionProgress& progress) {
    std::unique_ptr<kroEffect> effect = fade_effect(kind);
    if (!effect) return false;
    dDirectImagePtr result(effect->apply(&start));
    if (!result) return false;
    // The effect's result serves as the end picture, and it must stay alive until the blend
    // returns. Both transparency flags are false, so the plain blend is used whatever alpha the
    // pictures hold. MakeBlendTransition sets up its own guard, so none is needed here.
    return MakeBlendTransition(list, attribute, frames, start, *result, options, false, false,
                               progress);
}

std::unique_ptr<ImageFrame> MakeEndEffectFrame(AttributeFrame& attribute, const dDirectImage& start,
                                               int kind, const TransitionOptions& options) {
    // Returns null both for a kind without an effect and when the effect yields no image, so the
    // caller has to test the result.
    std::unique_ptr<kroEffect> effect = full_effect(kind, attribute);
    if (!effect) return nullptr;
    dDirectImagePtr result(effect->apply(&start));
    if (!result) return nullptr;
    return MakeTransitionFrame(attribute, result.get(), options);
}
