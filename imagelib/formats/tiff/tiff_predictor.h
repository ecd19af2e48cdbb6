#pragma once
// The horizontal differencing predictor of TIFF: each sample is replaced by its difference
// to the same sample of the pixel before, which makes smooth rows compress better.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

struct OTiffDirState;

/// The predictor of one directory.
struct OTiffPredictorState {
    int predictor = 1; ///< 1 none, 2 horizontal differencing
    int stride = 1;    ///< samples per pixel with interleaved samples, else 1
    long row_size = 0; ///< bytes of one row (or tile row)
    int bits = 8;      ///< 8 or 16
};

QUOR_INTERNAL_BEGIN
/// Prepares the predictor of a directory; false, with the reason on the standard error
/// stream, for a predictor other than 1 and 2 or differencing of samples other than 8 or
/// 16 bits.
bool tiff_predictor_setup(OTiffPredictorState* state, const OTiffDirState& dir, long row_size);

/// Differences one row in place: every value from the stride-th on becomes its difference to
/// the value stride positions before, modulo 2^8 or 2^16. Rows of no more values than the
/// stride stay as they are.
void tiff_horizontal_difference(const OTiffPredictorState& state, uint8_t* row, long size);
QUOR_INTERNAL_END

QUOR_API_END
