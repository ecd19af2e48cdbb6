#pragma once
// One TIFF directory entry as read from a file, and the TIFF field types.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// TIFF field types.
enum OTiffFieldType : uint16_t {
    OTiffByte = 1,
    OTiffAscii = 2,
    OTiffShort = 3,
    OTiffLong = 4,
    OTiffRational = 5,
    OTiffSByte = 6,
    OTiffUndefined = 7,
    OTiffSShort = 8,
    OTiffSLong = 9,
    OTiffSRational = 10,
    OTiffFloat = 11,
    OTiffDouble = 12,
};

QUOR_INTERNAL_BEGIN
/// Bytes of one value of a TIFF type; 0 for a type outside 1..12.
int tiff_type_size(int type);
QUOR_INTERNAL_END

/// A directory entry: values that fit in 4 bytes stand in value (host byte order, from the
/// start of the field); larger ones in data, count values of the type's size.
struct _STiffDirEntryExt {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
    void* data = nullptr;
};

QUOR_INTERNAL_BEGIN
/// Whether count values of type stand in the 4-byte value field: up to 4 bytes of values,
/// but never RATIONAL, SRATIONAL or DOUBLE ones.
bool tiff_values_fit(int type, uint32_t count);

/// The bytes of an entry's values: from value when they fit in 4 bytes, else data.
const uint8_t* tiff_entry_bytes(const _STiffDirEntryExt* entry);
QUOR_INTERNAL_END

QUOR_API_END
