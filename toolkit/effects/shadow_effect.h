#pragma once
// The drop shadow of the Shadow dialog: the image over a soft shadow of its alpha, on a
// larger transparent canvas. Not made by the effect factory (its effect id is 42).

#include <cstdint>

#include "toolkit/effects/kro_effect.h"

class kroEffectShadow : public kroEffect {
    KRO_DECLARE_SERIAL(kroEffectShadow)
    /// Copies and compares colour, offsets, blur and transparency, never the outputs.
    KRO_COMPARED(kroEffectShadow, colour, offset_x, offset_y, blur, transparency)
    void Serialize(platform::CArchive& ar) override;
    /// A canvas holding the shadow (blurred by 2 blur + 1, at the offset) and the source
    /// over it; `position_x`, `position_y` receive where the source lies in it, so that the
    /// caller can keep the picture in place. Null when a step fails (outputs unchanged).
    dDirectImage* apply(const dDirectImage* source) override;

    /// COLORREF of the shadow.
    uint32_t colour = 0;
    int32_t offset_x = 5;
    int32_t offset_y = 5;
    int32_t blur = 2;
    /// Percent, 0 opaque.
    int32_t transparency = 0;
    /// Outputs of `apply`.
    int32_t position_x = 0;
    int32_t position_y = 0;
};
