#pragma once
// Sizes and places of a TIFF directory entry's values: helpers of the Exif and TIFF
// code, which no caller of the library is given.

#include <cstdint>

#include "formats/exif/tiff_dir_entry.h"

/// Bytes of one value of a TIFF type; 0 for a type outside 1..12.
int tiff_type_size(int type);

/// Whether count values of type stand in the 4-byte value field: up to 4 bytes of values,
/// but never RATIONAL, SRATIONAL or DOUBLE ones.
bool tiff_values_fit(int type, uint32_t count);

/// The bytes of an entry's values: from value when they fit in 4 bytes, else data.
const uint8_t* tiff_entry_bytes(const _STiffDirEntryExt* entry);
