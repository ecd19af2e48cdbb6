#pragma once
// Decoding of the RLE8 and RLE4 streams of BMP files. The stream is a series of byte pairs
// (count, value): a count above 0 is a run of count pixels of the value (RLE4: its high and
// low nibbles in turn); a count of 0 is an escape: 0 end of line, 1 end of bitmap, 2 a delta
// (dx, dy follow), n >= 3 an absolute block of n pixels (n bytes in RLE8, ceil(n / 2) in
// RLE4) padded to an even byte count. Every run and delta is checked against the raster.

#include <cstdint>

#include "core/io/input_data.h"
#include "core/status/status.h"

/// Decodes a stream into a raster of width x height, rows in decoding order from 0. The
/// sink takes put(row, column, index) for every decoded pixel and reached(row) each time
/// decoding reaches a row further than any before. 0 at the end of the bitmap or the last
/// row; dErrRead when the stream ends early; dErrMalformed for a run or delta that leaves the
/// raster.
template <class Sink>
int dDecodeBMPRLE(InputData* in, bool rle4, int32_t width, int32_t height, Sink& sink) {
    int32_t row = 0, column = 0, furthest = 0;
    unsigned char pair[2];
    unsigned char block[255];
    while (row < height) {
        if (in->read(pair, 2) != 2) return dErrRead;
        const int count = pair[0], value = pair[1];
        if (count > 0) {
            if (column + count > width) return dErrMalformed;
            for (int i = 0; i < count; ++i) {
                const int index = !rle4 ? value : (i & 1) ? value & 0x0F : value >> 4;
                sink.put(row, column + i, uint8_t(index));
            }
            column += count;
        } else if (value == 0) {
            ++row, column = 0;
        } else if (value == 1) {
            return dOk;
        } else if (value == 2) {
            if (in->read(pair, 2) != 2) return dErrRead;
            column += pair[0];
            if (column >= width || row + pair[1] >= height) return dErrMalformed;
            row += pair[1];
        } else {
            if (column + value > width) return dErrMalformed;
            const int bytes = rle4 ? (value + 1) / 2 : value;
            if (in->read(block, bytes) != bytes) return dErrRead;
            if (bytes & 1) in->read(pair, 1); // padding to an even count; may be missing
            for (int i = 0; i < value; ++i) {
                const int b = block[rle4 ? i / 2 : i];
                const int index = !rle4 ? b : (i & 1) ? b & 0x0F : b >> 4;
                sink.put(row, column + i, uint8_t(index));
            }
            column += value;
        }
        if (row > furthest && row < height) {
            furthest = row;
            sink.reached(row);
        }
    }
    return dOk;
}
