#pragma once
// Processor feature test: chooses between the plain and the MMX arithmetic of the kernels
// that have both.

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// The MMX flag stored when the library was loaded (0 or 1).
int dMMXEnabled();

/// Runs the processor test on first use and caches its answer.
int dQueryMMX();

/// Forces the arithmetic the kernels choose by dMMXEnabled (tests and benchmarks compare
/// both); a negative value restores the processor's answer.
void dForceMMX(int enabled);

QUOR_API_END
