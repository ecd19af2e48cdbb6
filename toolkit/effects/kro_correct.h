#pragma once
// The colour-correction steps of the brightness-and-contrast and colour-tone dialogs: one
// class per step id, each turning its strength into one or two in-place tone adjustments
// of the image library, and the step record that names a class by id with its level.

#include <cstdint>

#include "core/model/image.h"
#include "toolkit/effects/kro_effect.h"

/// The base of the corrections: a strength and no operation.
class kroCorrect : public platform::CObject {
  public:
    static const platform::CRuntimeClass runtimeClass;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    ~kroCorrect() override = default;

    void Serialize(platform::CArchive& ar) override;
    /// Corrects `image` itself (in place) or a copy of it, and returns the corrected image
    /// (a copy belongs to the caller). Null for a null image, a failed copy or a failed or
    /// cancelled adjustment: a copy is then destroyed, and an image corrected in place may
    /// be partly changed. The base corrects nothing and returns null.
    virtual dDirectImage* apply(dDirectImage* image, bool in_place);

    int32_t strength = 0;

  protected:
    kroCorrect() = default;
    kroCorrect(const kroCorrect&) = default;
    kroCorrect& operator=(const kroCorrect&) = default;

    /// The common frame of `apply`: `adjust` (image -> library code) runs on the image or on
    /// a copy of it.
    template <class Adjust> dDirectImage* run(dDirectImage* image, bool in_place, Adjust&& adjust);
};

#define KRO_DECLARE_CORRECTION(cls)                                                                \
    class cls : public kroCorrect {                                                                \
        KRO_DECLARE_SERIAL(cls)                                                                    \
        dDirectImage* apply(dDirectImage* image, bool in_place) override;                          \
    }

/// 1406 less and 1407 more saturation.
KRO_DECLARE_CORRECTION(kroCorrectLight);
KRO_DECLARE_CORRECTION(kroCorrectDeep);
/// 1410..1415: a colour shift toward red (0 degrees), cyan (180), green (120), blue (240),
/// yellow (60) and magenta (300).
KRO_DECLARE_CORRECTION(kroCorrectRed);
KRO_DECLARE_CORRECTION(kroCorrectCyan);
KRO_DECLARE_CORRECTION(kroCorrectGreen);
KRO_DECLARE_CORRECTION(kroCorrectBlue);
KRO_DECLARE_CORRECTION(kroCorrectYellow);
KRO_DECLARE_CORRECTION(kroCorrectMagenta);
/// 1416 brighter, 1418 darker.
KRO_DECLARE_CORRECTION(kroCorrectBright);
KRO_DECLARE_CORRECTION(kroCorrectDark);
/// 1420, 1422, 1434, 1437: lower (L) or higher (H) contrast, then brighter or darker.
KRO_DECLARE_CORRECTION(kroCorrectLContBright);
KRO_DECLARE_CORRECTION(kroCorrectHContBright);
KRO_DECLARE_CORRECTION(kroCorrectLContDark);
KRO_DECLARE_CORRECTION(kroCorrectHContDark);
/// 1433 higher and 1608 lower contrast.
KRO_DECLARE_CORRECTION(kroCorrectHCont);
KRO_DECLARE_CORRECTION(kroCorrectLCont);

#undef KRO_DECLARE_CORRECTION

/// One step of a correction dialog's list.
struct CComCorrectStep {
    int32_t id = 0;
    int32_t level = 0;

    /// The correction of `id` with `level` as its strength, applied to `image` (see
    /// `kroCorrect::apply`); null for a null image or an id without a correction.
    dDirectImage* Apply(dDirectImage* image, bool in_place) const;
};

/// A new correction for a step id with that strength; null for an id without one.
kroCorrect* CreateCorrection(int32_t id, int32_t strength);
