#pragma once
// A 110-byte TIFF whose one strip lies far beyond its end: a 16 x 16 grey page with
// StripOffsets 0xFFD1000E. Read from memory, the stream's position then lies more than 2^31
// bytes past the end, where a count narrowed to int once turned positive and libtiff copied
// millions of bytes that were never there. Every reader must refuse it.

#include <cstdint>
#include <vector>

/// Compression values of the strip: LZW, Deflate and PackBits.
constexpr uint16_t kFarStripCompressions[] = {5, 8, 32773};
constexpr uint32_t kFarStripOffset = 0xFFD1000E;

/// The file with the given Compression; little-endian, one directory of eight entries.
inline std::vector<uint8_t> far_strip_tiff(uint16_t compression) {
    std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0, 8, 0};
    auto put = [&b](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(uint8_t(value >> (8 * i)));
    };
    auto entry = [&put](uint16_t tag, uint16_t type, uint32_t value) {
        put(tag, 2);
        put(type, 2);
        put(1, 4); // one value, held in the entry
        put(value, 4);
    };
    constexpr uint16_t kShort = 3, kLong = 4;
    entry(256, kShort, 16);             // ImageWidth
    entry(257, kShort, 16);             // ImageLength
    entry(258, kShort, 8);              // BitsPerSample
    entry(259, kShort, compression);    // Compression
    entry(262, kShort, 1);              // PhotometricInterpretation: black is zero
    entry(273, kLong, kFarStripOffset); // StripOffsets
    entry(278, kShort, 16);             // RowsPerStrip
    entry(279, kLong, 256);             // StripByteCounts
    b.insert(b.end(), 4, 0);            // no next directory
    return b;
}
