#pragma once
// The two integer clamps of the dialogs: a value below the lower bound becomes the lower
// bound; otherwise a value at or above the upper bound becomes the upper bound.

/// Signed comparison.
void ClampInt(int* value, int low, int high);
/// Unsigned comparison, so a "negative" value counts as very large.
void ClampUInt(unsigned* value, unsigned low, unsigned high);
