#pragma once
// The step list of the colour-correction dialogs: each picked variation is one step, and a
// step cancels its opposite (Bright against Dark, Red against Cyan...) by level before it
// is added, so the list holds the net correction the user picked.

#include <cstdint>
#include <vector>

#include "toolkit/effects/kro_correct.h"

class dDirectImage;

using CorrectStepList = std::vector<CComCorrectStep>;

/// The step id that undoes `id`; 0 for an id without a correction.
int32_t OppositeCorrection(int32_t id);

/// Adds `step` to the list: opposite steps from the head are used up against its level
/// (an equal one is removed with the step, a smaller one is removed and the rest goes on,
/// a larger one keeps the difference); what is left of the step is appended.
void AddCorrectStep(CorrectStepList& steps, CComCorrectStep step);

/// A new image: a copy of `image` (made monochrome first with `monochrome`) with every step
/// applied in order. Null for an empty list, a null image or when a step fails. The caller
/// owns the result.
dDirectImage* ApplyCorrectionSteps(const dDirectImage* image, const CorrectStepList& steps,
                                   bool monochrome);
