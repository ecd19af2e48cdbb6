#pragma once
// The GPS directory of a picture: carried and copied only; no path reads or writes one.

#include <cstdint>

#include "core/api/quor_api.h"
#include "formats/exif/tiff_dir_entry.h"

QUOR_API_BEGIN

/// A GPS directory: header word carried unchanged, and count entries in use.
struct _SGpsInfo {
    /// Entries a GPS record holds.
    static constexpr int kMaxEntries = 30;

    uint32_t header;
    uint32_t count;
    _STiffDirEntryExt entries[kMaxEntries];
};

/// An _SGpsInfo that owns the data of its entries; copies are deep.
class dGpsInfo : public _SGpsInfo {
  public:
    dGpsInfo();
    dGpsInfo(const dGpsInfo& other);
    dGpsInfo& operator=(const dGpsInfo& other);
    ~dGpsInfo() { Reset(); }

    /// Frees the data of the entries in use and zeroes the record.
    void Reset();
    /// A deep copy of source's entries in order; false for null, a source claiming more
    /// than 30 entries (the first 30 are kept), an entry whose values are missing, or no
    /// memory.
    bool Save(const _SGpsInfo* source);
};

QUOR_API_END
