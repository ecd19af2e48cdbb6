/*
 * Runs tone corrections chosen by a numeric step id. A step's Apply has CreateCorrection build the
 * object for its id, calls that object's apply and discards the object, keeping only the image.
 * Each generated apply hands its library call, or a contrast and brightness pair, to run, which
 * picks the caller's image or a copy as the target and deals with failure. The adjustments report
 * success as 0, and both run and the pair depend on that.
 */
#include "toolkit/effects/kro_correct.h"

#include <memory>

#include "compose/tone_adjust.h"
#include "core/model/image_exports.h"
#include "toolkit/effects/effect_support.h"

// The null creator means the base cannot be made from its record; the record serves as the parent
// of the concrete classes' records.
const platform::CRuntimeClass kroCorrect::runtimeClass{"kroCorrect", 0, nullptr,
                                                       &platform::CObject::runtimeClass};

void kroCorrect::Serialize(platform::CArchive& ar) {
    // The concrete corrections add no fields and do not override this, so the one strength is the
    // whole archived state of each.
    kro::fields(ar, strength);
}

dDirectImage* kroCorrect::apply(dDirectImage*, bool) {
    return nullptr;
}

// The body is defined here rather than in the header, so it can be instantiated only in this
// source file, where the generated apply methods use it.
template <class Adjust>
dDirectImage* kroCorrect::run(dDirectImage* image, bool in_place, Adjust&& adjust) {
    if (!image) return nullptr;
    dDirectImage* target = image;
    if (!in_place) {
        target = dCreateDirectImage(image);
        // A copy without pixels counts as failed only when the original has pixels; an image that
        // has no buffer itself still goes on to the adjustment.
        if (!target || (image->buffer() && !target->buffer())) {
            dDestroyDirectImage(target);
            return nullptr;
        }
    }
    // In place, the returned pointer is the argument itself, so a caller must not destroy both;
    // otherwise it is a separate image.
    if (adjust(target) == 0) return target;
    if (!in_place) {
        // The adjustment recorded its code in the copy; the caller looks at its image.
        image->set_error(target->error());
        // The copy may go only now, after its error code has been read.
        dDestroyDirectImage(target);
    }
    return nullptr;
}

namespace {

/// A contrast change followed by a brightness change; the first failure stops.
int contrast_then_bright(dDirectImage* image, int sharpen, int32_t contrast, int32_t bright) {
    // When the brightness step fails, the contrast change has already been made and is not undone,
    // so an image corrected in place keeps it.
    if (int rc = dModifyContrastImage(image, sharpen, contrast)) return rc;
    return dAdjustBrightChrom(image, 0, 0, bright);
}

} // namespace

// The call argument is pasted into the lambda, so it can name target and s. Strength is copied to
// s first, which lets the lambda capture a plain value instead of the object.
#define KRO_DEFINE_CORRECTION(cls, call)                                                           \
    KRO_IMPLEMENT_SERIAL(cls, kroCorrect);                                                         \
    dDirectImage* cls::apply(dDirectImage* image, bool in_place) {                                 \
        const int32_t s = strength;                                                                \
        return run(image, in_place, [s](dDirectImage* target) { return call; });                   \
    }

// The sign of s and the fixed arguments tell the corrections apart. With strength 10,
// kroCorrectLContDark changes contrast with mode 0 by 10 and then brightness by -10, while
// kroCorrectHContBright uses mode 1 and then +10.
KRO_DEFINE_CORRECTION(kroCorrectLight, dAdjustChromIntensity(target, -s))
KRO_DEFINE_CORRECTION(kroCorrectDeep, dAdjustChromIntensity(target, s))
KRO_DEFINE_CORRECTION(kroCorrectRed, dAdjustBrightChrom(target, 0, s, 0))
KRO_DEFINE_CORRECTION(kroCorrectCyan, dAdjustBrightChrom(target, 180, s, 0))
KRO_DEFINE_CORRECTION(kroCorrectGreen, dAdjustBrightChrom(target, 120, s, 0))
KRO_DEFINE_CORRECTION(kroCorrectBlue, dAdjustBrightChrom(target, 240, s, 0))
KRO_DEFINE_CORRECTION(kroCorrectYellow, dAdjustBrightChrom(target, 60, s, 0))
KRO_DEFINE_CORRECTION(kroCorrectMagenta, dAdjustBrightChrom(target, 300, s, 0))
KRO_DEFINE_CORRECTION(kroCorrectBright, dAdjustBrightChrom(target, 0, 0, s))
KRO_DEFINE_CORRECTION(kroCorrectDark, dAdjustBrightChrom(target, 0, 0, -s))
KRO_DEFINE_CORRECTION(kroCorrectLContBright, contrast_then_bright(target, 0, s, s))
KRO_DEFINE_CORRECTION(kroCorrectHContBright, contrast_then_bright(target, 1, s, s))
KRO_DEFINE_CORRECTION(kroCorrectHCont, dModifyContrastImage(target, 1, s))
KRO_DEFINE_CORRECTION(kroCorrectLContDark, contrast_then_bright(target, 0, s, -s))
KRO_DEFINE_CORRECTION(kroCorrectHContDark, contrast_then_bright(target, 1, s, -s))
KRO_DEFINE_CORRECTION(kroCorrectLCont, dModifyContrastImage(target, 0, s))

#undef KRO_DEFINE_CORRECTION

namespace {

template <class T> kroCorrect* make(int32_t strength) {
    auto* correction = new T;
    correction->strength = strength;
    return correction;
}

} // namespace

// The ids have gaps: 1417, for example, lies between brighter and darker but yields null. The
// caller owns the object returned.
kroCorrect* CreateCorrection(int32_t id, int32_t strength) {
    switch (id) {
    case 1406:
        return make<kroCorrectLight>(strength);
    case 1407:
        return make<kroCorrectDeep>(strength);
    case 1410:
        return make<kroCorrectRed>(strength);
    case 1411:
        return make<kroCorrectCyan>(strength);
    case 1412:
        return make<kroCorrectGreen>(strength);
    case 1413:
        return make<kroCorrectBlue>(strength);
    case 1414:
        return make<kroCorrectYellow>(strength);
    case 1415:
        return make<kroCorrectMagenta>(strength);
    case 1416:
        return make<kroCorrectBright>(strength);
    case 1418:
        return make<kroCorrectDark>(strength);
    case 1420:
        return make<kroCorrectLContBright>(strength);
    case 1422:
        return make<kroCorrectHContBright>(strength);
    case 1433:
        return make<kroCorrectHCont>(strength);
    case 1434:
        return make<kroCorrectLContDark>(strength);
    case 1437:
        return make<kroCorrectHContDark>(strength);
    case 1608:
        return make<kroCorrectLCont>(strength);
    default:
        return nullptr;
    }
}

dDirectImage* CComCorrectStep::Apply(dDirectImage* image, bool in_place) const {
    if (!image) return nullptr;
    // The object lasts only for this call; the returned image does not depend on it. An unknown id
    // leaves the image untouched.
    std::unique_ptr<kroCorrect> correction(CreateCorrection(id, level));
    return correction ? correction->apply(image, in_place) : nullptr;
}
