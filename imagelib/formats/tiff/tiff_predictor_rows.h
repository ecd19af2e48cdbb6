#pragma once
// The setting up and the differencing of rows of the TIFF predictor.

#include <cstdint>

#include "formats/tiff/tiff_predictor.h"

/// Prepares the predictor of a directory; false, with the reason on the standard error
/// stream, for a predictor other than 1 and 2 or differencing of samples other than 8 or
/// 16 bits.
bool tiff_predictor_setup(OTiffPredictorState* state, const OTiffDirState& dir, long row_size);

/// Differences one row in place: every value from the stride-th on becomes its difference to
/// the value stride positions before, modulo 2^8 or 2^16. Rows of no more values than the
/// stride stay as they are.
void tiff_horizontal_difference(const OTiffPredictorState& state, uint8_t* row, long size);
