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

/// A directory entry: values that fit in 4 bytes stand in value (host byte order, from the
/// start of the field); larger ones in data, count values of the type's size.
struct _STiffDirEntryExt {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
    void* data = nullptr;
};

QUOR_API_END
