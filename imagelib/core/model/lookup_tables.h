#pragma once
// Shared lookup tables of the per-pixel kernels. Each pointer addresses index 0; the
// distance tables accept -256..255 and the limit table -512..1023.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

extern const uint32_t* const dSqrtTable;        ///< 0..65536: sqrt(x) rounded to nearest
extern const int32_t* const dAbsoluteDistTable; ///< -256..255: |i|
extern const int32_t* const dSquaredDistTable;  ///< -256..255: i * i
extern const uint8_t* const dLimitTable;        ///< -512..1023: i clamped to 0..255

QUOR_API_END
