/*
 * Walks a TIFF directory of 12-byte records and hands the accepted ones to a callback. For an
 * entry, read_sub_directory seeks to its record, puts the fields in host order, lets match_row
 * test them against the tag table, has fetch_entry_data load the values, calls the callback and
 * then frees the loaded block. Helpers report a failure by returning false through fail, which
 * also records a code and subcode. The Exif reader is this same walk with the Exif tag table and
 * store_exif_entry as its callback.
 */
#include "formats/exif/sub_directory_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/exif/exif_tag_table.h"
#include "formats/exif/tiff_entry_values.h"

namespace {

// First allocation of read_block, which grows from here as bytes arrive.
constexpr uint32_t kFirstChunk = 64 * 1024;

uint16_t swap16(uint16_t v) {
    return uint16_t(v >> 8 | v << 8);
}
uint32_t swap32(uint32_t v) {
    return __builtin_bswap32(v);
}

void warn(const OSubDirectorySource& source, const char* module, const char* text) {
    if (source.warning)
        source.warning(source.warning_user, module, text);
    else
        std::fprintf(stderr, "%s: %s\n", module, text);
}

// Returns false in both cases, so a caller can record the failure and leave in one statement; the
// status may be null.
bool fail(const OSubDirectorySource& source, int32_t code, int32_t subcode) {
    if (source.status) source.status->set(code, subcode);
    return false;
}

// The seek is absolute and a short read counts as a failure, so the buffer is filled completely
// when this answers true.
bool read_at(const OSubDirectorySource& source, long offset, void* buffer, int size) {
    return source.procs->seek(offset, 0) == offset && source.procs->read(buffer, size) == size;
}

// Reads bytes at offset into a block that grows only as the input delivers, so a count
// larger than the input fails before it can cost memory.
void* read_block(const OSubDirectorySource& source, long offset, uint32_t bytes) {
    if (source.procs->seek(offset, 0) != offset) return nullptr;
    uint32_t capacity = bytes < kFirstChunk ? bytes : kFirstChunk;
    auto* block = static_cast<uint8_t*>(std::malloc(capacity));
    uint32_t done = 0;
    while (block && done < bytes) {
        if (done == capacity) {
            // Doubles the block, or goes straight to bytes when doubling would pass it; comparing
            // the difference keeps the 32-bit sum from overflowing. For 150000 bytes the capacity
            // runs 65536, 131072, 150000.
            capacity = bytes - capacity < capacity ? bytes : capacity * 2;
            auto* grown = static_cast<uint8_t*>(std::realloc(block, capacity));
            if (!grown) break;
            block = grown;
        }
        // The read call takes an int, so one request is held to 1 GiB, which keeps the cast in
        // range.
        int want = int(capacity - done < (1u << 30) ? capacity - done : (1u << 30));
        if (source.procs->read(block + done, want) != want) break;
        done += uint32_t(want);
    }
    if (done == bytes) return block;
    std::free(block);
    return nullptr;
}

// Goes through memcpy because the block is addressed as bytes; no T is read or written in place.
template <class T, T (*Swap)(T)> void swap_each(uint8_t* data, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
        T v;
        std::memcpy(&v, data + i * sizeof(T), sizeof(T));
        v = Swap(v);
        std::memcpy(data + i * sizeof(T), &v, sizeof(T));
    }
}

uint64_t swap64(uint64_t v) {
    return __builtin_bswap64(v);
}

// Puts the values of a big-endian file in host order; fractions are two 32-bit words each.
void swap_values(uint8_t* data, uint32_t count, int type) {
    switch (tiff_type_size(type)) {
    case 2:
        swap_each<uint16_t, swap16>(data, count);
        break;
    case 4:
        swap_each<uint32_t, swap32>(data, count);
        break;
    case 8:
        // A double is one 64-bit number and is swapped whole. Swapping a fraction that way would
        // also exchange its numerator and denominator. The doubled count is computed in 64 bits so
        // it cannot wrap.
        if (type == OTiffDouble)
            swap_each<uint64_t, swap64>(data, count);
        else
            swap_each<uint32_t, swap32>(data, uint64_t(count) * 2);
        break;
    default:
        break;
    }
}

// The first table row of the entry's tag that takes its type and count, or why not.
enum class RowMatch { Unlisted, Accepted, WrongType, WrongCount };

// The table must be sorted by ascending tag and end with a row of tag 0. position is the caller's
// cursor, kept from one entry to the next, so a directory with ascending tags costs a single pass
// over the table.
RowMatch match_row(const OTiffFieldInfo* table, int* position, const _STiffDirEntryExt& e,
                   int samples_per_pixel) {
    if (e.tag < table[*position].tag) *position = 0;
    while (table[*position].tag != 0 && table[*position].tag < e.tag)
        ++*position;
    if (table[*position].tag != e.tag) return RowMatch::Unlisted;
    const OTiffFieldInfo* row = nullptr;
    // Rows sharing a tag stand next to each other, and a row of type 0 takes any type. The first
    // row that fits the type decides: its count is the one tested, even if a later row would also
    // fit.
    for (int i = *position; table[i].tag == e.tag; ++i)
        if (table[i].type == e.type || table[i].type == 0) {
            row = &table[i];
            break;
        }
    if (!row) return RowMatch::WrongType;
    if (row->read_count == -1) return RowMatch::Accepted;
    // A read_count of -1 has already accepted any count; -2 stands for one value per sample. With
    // 3 samples per pixel, such a row accepts a count of 3 and answers WrongCount for 1.
    long wanted = row->read_count == -2 ? samples_per_pixel : row->read_count;
    return long(e.count) == wanted ? RowMatch::Accepted : RowMatch::WrongCount;
}

} // namespace

// Depends on type, count and value being in host order already; for values that do not fit, value
// is their offset in the input. An unknown type answers true with nothing loaded, so the directory
// read goes on.
bool fetch_entry_data(const OSubDirectorySource& source, _STiffDirEntryExt* e) {
    int size = tiff_type_size(e->type);
    if (size == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "unknown tag type %d (0x%x) in Exif subdirectory ignored",
                      e->type, e->type);
        warn(source, "Fetch_SubTagData", text);
        return true;
    }
    if (tiff_values_fit(e->type, e->count)) {
        // The caller swapped value as one 32-bit number, which is already right for 4-byte types.
        // For smaller ones that swap is undone and each 16-bit half is swapped alone. A SHORT 1
        // stored as 00 01 00 00 arrives as 0x00010000, goes back to its file bytes, and ends with
        // 1 in the first half. Single bytes need only the undoing.
        if (source.big_endian && size != 4) {
            // The field was read as one 32-bit value; its bytes stand as in the file.
            uint32_t raw = swap32(e->value);
            if (size == 2) {
                uint16_t halves[2];
                std::memcpy(halves, &raw, 4);
                halves[0] = swap16(halves[0]), halves[1] = swap16(halves[1]);
                std::memcpy(&raw, halves, 4);
            }
            e->value = raw;
        }
        return true;
    }
    // Multiplied in 64 bits: 0x20000000 doubles make 2^32 bytes, which would wrap to 0 in 32 bits
    // and pass the limit below.
    uint64_t bytes = uint64_t(e->count) * size;
    if (bytes > UINT32_MAX)
        return fail(source, OCodecNoMemory, int32_t(bytes > INT32_MAX ? INT32_MAX : bytes));
    void* data = read_block(source, long(e->value), uint32_t(bytes));
    if (!data) return fail(source, OCodecRead, int32_t(bytes > INT32_MAX ? INT32_MAX : bytes));
    if (source.big_endian) swap_values(static_cast<uint8_t*>(data), e->count, e->type);
    // Done only after the new block is complete, so a failed read leaves the entry's earlier data
    // in place.
    std::free(e->data);
    e->data = data;
    return true;
}

bool read_sub_directory(const OSubDirectorySource& source, uint32_t offset,
                        const OTiffFieldInfo* table, OSubDirectoryCallback callback, void* user) {
    uint16_t count;
    if (!read_at(source, long(offset), &count, 2)) return fail(source, OCodecRead, 2);
    if (source.big_endian) count = swap16(count);
    int position = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t raw[12];
        // The position is worked out from the directory's start each time, because loading an
        // entry's values moves the stream. In a directory at 8, entry 2 stands at 8 + 2 + 24 = 34.
        if (!read_at(source, long(offset) + 2 + 12 * long(i), raw, 12))
            return fail(source, OCodecRead, 12);
        _STiffDirEntryExt e;
        std::memcpy(&e.tag, raw, 2);
        std::memcpy(&e.type, raw + 2, 2);
        std::memcpy(&e.count, raw + 4, 4);
        std::memcpy(&e.value, raw + 8, 4);
        if (source.big_endian) {
            e.tag = swap16(e.tag), e.type = swap16(e.type);
            e.count = swap32(e.count), e.value = swap32(e.value);
        }
        char text[64];
        switch (match_row(table, &position, e, source.samples_per_pixel)) {
        case RowMatch::WrongType:
            std::snprintf(text, sizeof text, "wrong data type %d; tag ignored", e.type);
            warn(source, "Reading SubDirectory", text);
            // Continues the entry loop, not the switch; nothing has been loaded yet, so there is
            // no block to free.
            continue;
        case RowMatch::WrongCount:
            std::snprintf(text, sizeof text, "incorrect count for the tag %d; tag ignored", e.tag);
            warn(source, "Reading SubDirectory", text);
            continue;
        default:
            break;
        }
        // The block is freed as soon as the callback returns, whatever it answered, so a callback
        // must copy the values it wants to keep.
        bool ok = fetch_entry_data(source, &e) && callback(user, &e);
        std::free(e.data);
        if (!ok) return false;
    }
    return true;
}

// The check comes first, so an entry that fails it never reaches Set_tag. The status is written
// without a null test and must be present.
bool store_exif_entry(void* store, _STiffDirEntryExt* entry) {
    auto* s = static_cast<OExifStore*>(store);
    if (!ExifDirInfo::check(entry)) {
        s->status->set(OCodecInvalid, 8191);
        return false;
    }
    if (!s->exif->Set_tag(entry)) {
        s->status->set(OCodecNoMemory, 0);
        return false;
    }
    return true;
}

bool read_exif_sub_directory(const OSubDirectorySource& source, uint32_t offset,
                             ExifDirInfo* exif) {
    // The general reader accepts a null status, but store_exif_entry writes through it, so it is
    // required here. These early refusals set no status. Entries stored before a later failure are
    // not undone.
    if (offset == 0 || !exif || !source.status) return false;
    OExifStore store{exif, source.status};
    return read_sub_directory(source, offset, exif_tag_table(), store_exif_entry, &store);
}
