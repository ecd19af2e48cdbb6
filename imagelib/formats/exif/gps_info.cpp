/*
 * Keeps a GPS record whose out-of-line values it owns. Save empties the record and copies entry by
 * entry, putting values that do not fit in the entry into malloc blocks, which Reset later frees.
 */
#include "formats/exif/gps_info.h"

#include <cstdlib>
#include <cstring>

#include "formats/exif/tiff_entry_values.h"

dGpsInfo::dGpsInfo() : _SGpsInfo{} {}

// The base is zeroed first because Save begins with Reset, which reads count and frees the data
// pointers.
dGpsInfo::dGpsInfo(const dGpsInfo& other) : _SGpsInfo{} {
    Save(&other);
}

dGpsInfo& dGpsInfo::operator=(const dGpsInfo& other) {
    if (this != &other) Save(&other);
    return *this;
}

void dGpsInfo::Reset() {
    uint32_t used = count < _SGpsInfo::kMaxEntries ? count : _SGpsInfo::kMaxEntries;
    for (uint32_t i = 0; i < used; ++i)
        std::free(entries[i].data);
    static_cast<_SGpsInfo&>(*this) = _SGpsInfo{};
}

bool dGpsInfo::Save(const _SGpsInfo* source) {
    if (!source) return false;
    if (source == this) return true;
    Reset();
    header = source->header;
    uint32_t wanted = source->count;
    uint32_t n = wanted < _SGpsInfo::kMaxEntries ? wanted : _SGpsInfo::kMaxEntries;
    for (uint32_t i = 0; i < n; ++i) {
        const _STiffDirEntryExt& from = source->entries[i];
        _STiffDirEntryExt& to = entries[count];
        to = _STiffDirEntryExt{from.tag, from.type, from.count, from.value, nullptr};
        uint64_t bytes = uint64_t(from.count) * tiff_type_size(from.type);
        if (!tiff_values_fit(from.type, from.count) && bytes > 0) {
            if (!from.data || bytes > UINT32_MAX) return false;
            to.data = std::malloc(bytes);
            if (!to.data) return false;
            std::memcpy(to.data, from.data, bytes);
        }
        // Counts an entry only once its data is in place, so after a failure Reset frees just the
        // completed entries.
        ++count;
    }
    return wanted <= _SGpsInfo::kMaxEntries;
}
