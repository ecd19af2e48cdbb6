#pragma once
// Floating-point values as the TIFF fractions the writer stores.

#include "formats/tiff/tiff_entry.h"

/// x as a fraction with the fixed denominator (sign(x) * floor(|x| * den + 0.5)), or, for a
/// denominator of 0, with the automatic one: the power of 8 that keeps 24 bits of
/// precision, reduced while both are even.
OTiffRationalWords tiff_rational(float x, uint32_t den);
