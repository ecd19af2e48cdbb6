/*
 * Works out how many bytes an entry's values take, and from that whether they are read from the
 * entry itself or from its loaded block.
 */
#include "formats/exif/tiff_dir_entry.h"

#include "formats/exif/tiff_entry_values.h"

int tiff_type_size(int type) {
    static constexpr int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type >= 1 && type <= 12 ? sizes[type] : 0;
}

bool tiff_values_fit(int type, uint32_t count) {
    // In 32 bits, 0x40000000 LONGs would wrap to 0 bytes and seem to fit.
    uint64_t bytes = uint64_t(count) * tiff_type_size(type);
    return bytes <= 4 && type != OTiffRational && type != OTiffSRational && type != OTiffDouble;
}

const uint8_t* tiff_entry_bytes(const _STiffDirEntryExt* entry) {
    if (tiff_values_fit(entry->type, entry->count))
        return reinterpret_cast<const uint8_t*>(&entry->value);
    return static_cast<const uint8_t*>(entry->data);
}
