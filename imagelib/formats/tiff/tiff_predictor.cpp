/*
 * Validates a directory's predictor settings into a state, whose sample width and stride then
 * drive the in-place differencing of rows.
 */
#include "formats/tiff/tiff_predictor.h"

#include <cstdio>
#include <cstring>

#include "formats/tiff/tiff_predictor_rows.h"
#include "formats/tiff/tiff_writer.h"

bool tiff_predictor_setup(OTiffPredictorState* state, const OTiffDirState& dir, long row_size) {
    state->predictor = dir.predictor;
    state->row_size = row_size;
    // Samples of any depth pass here; bits and stride keep their earlier values.
    if (dir.predictor == 1) return true;
    if (dir.predictor != 2) {
        std::fprintf(stderr, "Error: \"Predictor\" value %d not supported\n", dir.predictor);
        return false;
    }
    if (dir.bits_per_sample != 8 && dir.bits_per_sample != 16) {
        std::fprintf(stderr,
                     "Error: Horizontal differencing \"Predictor\" not supported with "
                     "%d-bit samples\n",
                     dir.bits_per_sample);
        return false;
    }
    state->bits = dir.bits_per_sample;
    state->stride = dir.planar_configuration == 1 ? dir.samples_per_pixel : 1;
    return true;
}

void tiff_horizontal_difference(const OTiffPredictorState& state, uint8_t* row, long size) {
    long s = state.stride;
    if (state.bits == 8) {
        // Backwards, so that row[i - s] is still the original value: with stride 1, 10 12 15
        // becomes 10 2 3, where a forward pass would give 10 2 13.
        for (long i = size - 1; i >= s; --i)
            row[i] = uint8_t(row[i] - row[i - s]);
        return;
    }
    long n = size / 2;
    for (long i = n - 1; i >= s; --i) {
        uint16_t a, b;
        // Copied bytewise since row may not be aligned for 16-bit access; values are in the
        // machine's byte order.
        std::memcpy(&a, row + 2 * i, 2);
        std::memcpy(&b, row + 2 * (i - s), 2);
        a = uint16_t(a - b);
        std::memcpy(row + 2 * i, &a, 2);
    }
}
