#pragma once
// The TIFF, Exif and GPS records that the JPEG and TIFF image descriptions own through
// pointers of their own (null when absent): how one is freed and how it is replaced by a
// deep copy.

#include <new>

#include "formats/exif/exif_dir_info.h"
#include "formats/exif/gps_info.h"
#include "formats/exif/tiff_info.h"

/// Frees the record and leaves the pointer null.
template <typename Record> void dFreeRecord(Record*& record) {
    delete record;
    record = nullptr;
}

/// Replaces the record by a new one into which `copy` (the record's own copy call) copies
/// `source`: the copy's answer, or false, with no record, when it cannot be allocated.
template <typename Record, typename Source>
bool dRenewRecord(Record*& record, const Source* source, bool (Record::*copy)(const Source*)) {
    dFreeRecord(record);
    record = new (std::nothrow) Record;
    return record && (record->*copy)(source);
}

inline bool dRenewRecord(dTiffInfo*& record, const _STiffInfo* source) {
    return dRenewRecord(record, source, &dTiffInfo::Save);
}
inline bool dRenewRecord(ExifDirInfo*& record, const ExifDirInfo* source) {
    return dRenewRecord(record, source, &ExifDirInfo::Set);
}
inline bool dRenewRecord(dGpsInfo*& record, const _SGpsInfo* source) {
    return dRenewRecord(record, source, &dGpsInfo::Save);
}
