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

QUOR_API_END
