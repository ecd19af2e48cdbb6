#pragma once
// Linear interpolation between two colours, which also builds the gradients' colour tables.

#include "core/api/quor_api.h"
#include "core/model/color_values.h"

QUOR_API_BEGIN

/// Step i of n from c1 to c2: c1 when n or i is 0, c2 when i = n, otherwise each channel,
/// alpha included, (c1 (n - i) + c2 i) / n truncated toward zero and kept to its low 8 bits
/// (i outside 0 .. n extrapolates and wraps; nothing is clamped).
ARGB dLinterpARGBColor(const ARGB& c1, const ARGB& c2, int i, int n);

QUOR_API_END
