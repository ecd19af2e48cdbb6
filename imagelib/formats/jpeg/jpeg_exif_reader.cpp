/*
 * Turns the TIFF block of an Exif segment into a descriptive record and an Exif record.
 * read_exif_block checks the header and the extent of IFD0, then finds the place of each entry's
 * values and hands the entry to store, which picks the destination by tag. Block reads in the
 * file's byte order without checking, so a range has to pass Block::has before it is read. The
 * pointer to the Exif sub-directory is only noted in the loop and followed last.
 */
#include "formats/jpeg/jpeg_exif_reader.h"

#include <cstring>

#include "formats/exif/sub_directory_reader.h"
#include "formats/exif/tiff_dir_entry.h"
#include "formats/exif/tiff_entry_values.h"

namespace {

// The value of this entry is the offset of the Exif sub-directory, counted from the start of the
// block.
constexpr uint32_t kExifPointerTag = 34665;

// Reads numbers of the block's byte order at bounded offsets.
struct Block {
    const uint8_t* data;
    long size;
    bool big_endian;

    // Testing the offset first and then subtracting avoids a sum that could wrap. In a block of
    // 100 bytes, offset 96 with length 4 passes and with length 5 fails.
    bool has(uint64_t offset, uint64_t length) const {
        return offset <= uint64_t(size) && length <= uint64_t(size) - offset;
    }
    // Unchecked, as is u32: the caller must have passed the range through has.
    uint32_t u16(uint64_t at) const {
        const uint8_t* p = data + at;
        return big_endian ? uint32_t(p[0] << 8 | p[1]) : uint32_t(p[1] << 8 | p[0]);
    }
    uint32_t u32(uint64_t at) const {
        const uint8_t* p = data + at;
        return big_endian
                   ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                   : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
};

// One IFD0 entry with the place of its values, which lie inside the block.
struct Entry {
    uint32_t tag, type, count;
    uint64_t at; ///< offset of the first value
};

// Value i starts 8 x i bytes in, numerator first. The division is done in double because a float
// cannot hold every 32-bit integer. A zero denominator gives 0.
float rational_at(const Block& b, const Entry& e, uint32_t index) {
    const uint32_t num = b.u32(e.at + 8 * uint64_t(index));
    const uint32_t den = b.u32(e.at + 8 * uint64_t(index) + 4);
    return den ? float(double(num) / double(den)) : 0.0f;
}

// Leaves out as it was when the type differs or there are fewer than n values; further values are
// ignored.
void rationals(const Block& b, const Entry& e, float* out, uint32_t n) {
    if (e.type != OTiffRational || e.count < n) return;
    for (uint32_t i = 0; i < n; ++i)
        out[i] = rational_at(b, e, i);
}

// A type other than SHORT or LONG gives 0, which for the Exif pointer means that there is no
// sub-directory.
uint32_t number(const Block& b, const Entry& e) {
    if (e.type == OTiffShort) return b.u16(e.at);
    if (e.type == OTiffLong) return b.u32(e.at);
    return 0;
}

bool text(const Block& b, const Entry& e, dTiffInfo* tiff, _STiffText* field) {
    if (e.type != OTiffAscii) return true;
    uint32_t length = e.count;
    // The stored text ends at its first terminator.
    const void* end = std::memchr(b.data + e.at, 0, length);
    // A count of 6 holding "Photo" and a zero gives length 5. Without a terminator the whole count
    // is kept, so the text never runs past the entry.
    if (end) length = uint32_t(static_cast<const uint8_t*>(end) - (b.data + e.at));
    return tiff->set_text(field, reinterpret_cast<const char*>(b.data + e.at), length);
}

// Stores one entry; false only when memory runs out.
bool store(const Block& b, const Entry& e, dTiffInfo* tiff) {
    switch (e.tag) {
    case 270:
        return text(b, e, tiff, &tiff->image_description);
    case 271:
        return text(b, e, tiff, &tiff->make);
    case 272:
        return text(b, e, tiff, &tiff->model);
    case 305:
        return text(b, e, tiff, &tiff->software);
    case 315:
        return text(b, e, tiff, &tiff->artist);
    case 33432:
        return text(b, e, tiff, &tiff->rights);
    case 306:
        if (e.type == OTiffAscii) {
            // The form YYYY:MM:DD HH:MM:SS has 19 characters. Copying at most 19 into 20 zeroed
            // bytes keeps the field terminated even if the entry is not.
            char field[20] = {};
            std::memcpy(field, b.data + e.at, e.count < 19 ? e.count : 19);
            fill_date_time(tiff->date_time, field);
        }
        return true;
    case 274:
        tiff->orientation = uint16_t(number(b, e));
        return true;
    case 296:
        tiff->resolution_unit = uint16_t(number(b, e));
        return true;
    case 282:
        rationals(b, e, &tiff->x_resolution, 1);
        return true;
    case 283:
        rationals(b, e, &tiff->y_resolution, 1);
        return true;
    case 318:
        rationals(b, e, tiff->white_point, 2);
        return true;
    case 319:
        rationals(b, e, tiff->primary_chromaticities, 6);
        return true;
    case 529:
        rationals(b, e, tiff->ycbcr_coefficients, 3);
        return true;
    case 532:
        rationals(b, e, tiff->reference_black_white, 6);
        return true;
    case 530:
        if (e.type == OTiffShort && e.count >= 2) {
            tiff->ycbcr_subsampling[0] = uint16_t(b.u16(e.at));
            tiff->ycbcr_subsampling[1] = uint16_t(b.u16(e.at + 2));
        }
        return true;
    case 531:
        tiff->ycbcr_positioning = number(b, e);
        return true;
    default:
        return true;
    }
}

} // namespace

bool read_exif_block(const uint8_t* data, long size, dTiffInfo* tiff, ExifDirInfo* exif,
                     OCodecStatus* status) {
    Block b{data, size, false};
    // The size is tested before the two byte-order letters are looked at, so a short block is
    // refused unread.
    if (!b.has(0, 8) || !(data[0] == data[1] && (data[0] == 'I' || data[0] == 'M'))) {
        status->set(OCodecMalformed, 1);
        return false;
    }
    b.big_endian = data[0] == 'M';
    const uint32_t ifd = b.u32(4);
    if (b.u16(2) != 42 || !b.has(ifd, 2)) {
        status->set(OCodecMalformed, 2);
        return false;
    }
    const uint32_t count = b.u16(ifd);
    // The whole table is checked once, so the loop can read entries freely. Three entries of an
    // IFD at offset 8 take bytes 10 to 45.
    if (!b.has(ifd + 2, uint64_t(count) * 12)) {
        status->set(OCodecMalformed, 3);
        return false;
    }
    uint32_t exif_offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = ifd + 2 + uint64_t(i) * 12;
        Entry e{b.u16(at), b.u16(at + 2), b.u32(at + 4), at + 8};
        // Computed in 64 bits because the count comes from the file: 8 bytes times a count near
        // 2^32 would overflow 32 bits.
        const uint64_t bytes = uint64_t(tiff_type_size(int(e.type))) * e.count;
        if (bytes == 0) continue;
        // Up to four bytes of values sit in the entry itself; for more, the field holds their
        // offset. Two SHORTs stay inline, one RATIONAL does not.
        if (bytes > 4) e.at = b.u32(at + 8);
        if (!b.has(e.at, bytes)) continue; // a value outside the block: skip the entry
        if (e.tag == kExifPointerTag) {
            exif_offset = number(b, e);
            continue;
        }
        if (!store(b, e, tiff)) {
            status->set(OCodecNoMemory, 0);
            return false;
        }
    }
    if (exif_offset == 0) return true;
    OInputProcs procs;
    // The sub-directory's offsets count from the start of the block, so its reader gets the whole
    // block.
    procs.set_memory(data, size);
    OSubDirectorySource source;
    source.procs = &procs;
    source.big_endian = b.big_endian;
    source.status = status;
    // A damaged Exif directory costs the Exif record, not the descriptive one.
    if (!read_exif_sub_directory(source, exif_offset, exif)) exif->Reset();
    return true;
}
