#pragma once
// Vector row kernels of the layering composite (dJCompositeImage) for a destination and a
// source that carry their own alpha: the canvas's repaint path. They give the same bytes as
// the scalar arithmetic of each mode.

#include <cstdint>

/// Processes the leading multiple of 8 pixels of a row and returns how many; the caller
/// finishes the row in scalar code.
using dJVectorRow = int32_t (*)(uint32_t* dst, const uint32_t* src, int32_t count, int opacity,
                                int sub_type);

/// The vector kernel of mode in the plain or packed (mmx) arithmetic, or null where there is
/// none (soft light in plain arithmetic, dissolve, replace, colour, luminosity) or the
/// processor lacks AVX2.
dJVectorRow dJModeVectorRow(int mode, bool mmx);
