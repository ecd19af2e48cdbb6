#pragma once
// The encoder of GIF-style LZW data: one call compresses a whole 8-bit raster into the
// complete sequence of data sub-blocks (254 data bytes each, the last shorter, then the
// zero-length terminator).

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// Called after every completed row with the row count and the rows done so far; an
/// answer whose low byte is 0 cancels the encoding.
using dLzwRowCallback = int (*)(int rows, int done, void* value1, void* value2);

/// Compresses rows x width bytes, row r starting at pixels + r x stride, with codes of the
/// given minimum code size (2 to 8; every pixel must lie below 2 to that power). Answers a
/// block from malloc (the caller frees it) with its length in *out_length; null when the
/// stride is below the width, a size is out of range, memory runs out or the callback
/// cancels.
unsigned char* dLzwEncode(int minimum_code_size, const unsigned char* pixels, int width, int rows,
                          int stride, int* out_length, dLzwRowCallback callback, void* value1,
                          void* value2);

QUOR_API_END
