#pragma once
// The row coding of picture pixel data: PackBits over bytes or 16-bit units, and the
// expansion of packed indices (1, 2, 4 or 8 bits, most significant bits first).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/pict/pict_stream.h"

/// Reads one row's coded bytes: a byte count (8-bit when row_bytes is 250 or less, else
/// 16-bit) and at most twice `limit` of them; bytes beyond that are read and dropped so the
/// next row starts where it should. False when the data ended.
bool dPictReadCodedRow(dPictStream& in, int row_bytes, int limit, std::vector<uint8_t>& coded);

/// The fewest bytes of data that can carry a row of `pixel_bytes` bytes: as coded rows read
/// by dPictReadCodedRow, its count and then runs of 128 units of `unit` bytes, each a header
/// byte and one unit; else `row_bytes` bytes as they stand, and never less than a 64th of
/// the pixel bytes. A band whose data holds less than its rows need cannot be whole, and is
/// refused before anything is allocated for it.
int64_t dPictFewestRowBytes(bool coded, int row_bytes, int64_t pixel_bytes, int unit);

/// Unpacks PackBits data in units of `unit` bytes (1 or 2) into out, stopping at `cap`
/// bytes or at the end of the data.
void dPictUnpackBits(const std::vector<uint8_t>& coded, int unit, size_t cap,
                     std::vector<uint8_t>& out);

/// Expands bytes into at most `width` indices: 8, 4, 2 or 1 per byte for pixel sizes 1, 2,
/// 4 and 8, one per byte for any other size. Indices without bytes are left alone.
void dPictExpandIndices(const std::vector<uint8_t>& bytes, int pixel_size, uint8_t* row, int width);

/// The bytes that hold `width` pixels of `pixel_size` bits (one byte a pixel for sizes
/// other than 1, 2, 4 and 8).
size_t dPictIndexBytes(int width, int pixel_size);
