#pragma once
// Structured-storage (OLE2 compound) files built byte by byte, with directories of any
// shape: the FlashPix tests give libgsf directories it would read by one recursive call per
// entry. Sectors are 512 bytes; the file allocation table follows the header, the directory
// the table; no stream holds data.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace compound_file {

constexpr uint32_t kNone = 0xFFFFFFFF;

/// A directory entry: 1 a storage, 2 a stream, 5 the root (entry 0).
struct Entry {
    std::string name;
    uint8_t type = 1;
    uint32_t left = kNone, right = kNone, child = kNone;
};

inline void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put16(std::vector<unsigned char>& b, size_t at, uint16_t v) {
    b[at] = static_cast<unsigned char>(v), b[at + 1] = static_cast<unsigned char>(v >> 8);
}

/// The bytes of a compound file whose directory holds `entries`, entry 0 the root. With
/// `fat_sectors_claimed`, the header claims that many allocation-table sectors (those it
/// does not list being zero); with `sectors`, free sectors follow up to that many.
inline std::vector<unsigned char> bytes(const std::vector<Entry>& entries,
                                        uint32_t fat_sectors_claimed = 0, uint32_t sectors = 0) {
    const uint32_t directory = uint32_t((entries.size() + 3) / 4);
    uint32_t fat = 1;
    while (fat * 128 < fat + directory)
        ++fat;
    // The header lists at most 109 table sectors.
    if (fat > 109) return {};
    std::vector<unsigned char> b(512 * size_t(1 + std::max(fat + directory, sectors)), 0);
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i)
        b[size_t(i)] = signature[i];
    put16(b, 0x18, 0x3E);   // minor version
    put16(b, 0x1A, 3);      // major version: 512-byte sectors
    put16(b, 0x1C, 0xFFFE); // little-endian
    put16(b, 0x1E, 9);      // sector shift
    put16(b, 0x20, 6);      // mini sector shift
    put32(b, 0x2C, fat_sectors_claimed ? fat_sectors_claimed : fat);
    put32(b, 0x30, fat);        // first directory sector
    put32(b, 0x38, 4096);       // mini stream cutoff
    put32(b, 0x3C, 0xFFFFFFFE); // no mini table
    put32(b, 0x44, 0xFFFFFFFE); // no table extension
    for (uint32_t i = 0; i < 109; ++i)
        put32(b, 0x4C + 4 * i, i < fat ? i : kNone);
    // The table: its own sectors, then the directory's chain.
    std::vector<uint32_t> table(size_t(fat) * 128, kNone);
    for (uint32_t i = 0; i < fat; ++i)
        table[i] = 0xFFFFFFFD;
    for (uint32_t i = 0; i < directory; ++i)
        table[fat + i] = i + 1 < directory ? fat + i + 1 : 0xFFFFFFFE;
    for (size_t i = 0; i < table.size(); ++i)
        put32(b, 512 + 4 * i, table[i]);
    const size_t first = 512 * size_t(1 + fat);
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = first + 128 * i;
        const Entry& e = entries[i];
        size_t n = 0;
        for (; n < e.name.size() && n < 31; ++n)
            put16(b, at + 2 * n, static_cast<unsigned char>(e.name[n]));
        put16(b, at + 0x40, uint16_t(2 * (n + 1)));
        b[at + 0x42] = e.type;
        b[at + 0x43] = 1; // black
        put32(b, at + 0x44, e.left);
        put32(b, at + 0x48, e.right);
        put32(b, at + 0x4C, e.child);
        put32(b, at + 0x74, 0xFFFFFFFE); // no data
    }
    // The unused slots of the last sector are free entries.
    for (size_t i = entries.size(); i < size_t(directory) * 4; ++i) {
        put32(b, first + 128 * i + 0x44, kNone);
        put32(b, first + 128 * i + 0x48, kNone);
        put32(b, first + 128 * i + 0x4C, kNone);
    }
    return b;
}

/// A root storage whose first child is the first of `count` storages, each the right
/// sibling of the one before: libgsf's reading recurses once per storage.
inline std::vector<unsigned char> chained_storages(uint32_t count) {
    std::vector<Entry> entries{{"Root Entry", 5, kNone, kNone, count ? 1 : kNone}};
    for (uint32_t i = 1; i <= count; ++i)
        entries.push_back({"S" + std::to_string(i), 1, kNone, i < count ? i + 1 : kNone, kNone});
    return bytes(entries);
}

/// `count` storages, each the only child of the one before.
inline std::vector<unsigned char> nested_storages(uint32_t count) {
    std::vector<Entry> entries{{"Root Entry", 5, kNone, kNone, count ? 1 : kNone}};
    for (uint32_t i = 1; i <= count; ++i)
        entries.push_back({"S" + std::to_string(i), 1, kNone, kNone, i < count ? i + 1 : kNone});
    return bytes(entries);
}

/// `count` streams below the root as a balanced tree of siblings (as Windows writes them):
/// many entries, few links deep.
inline std::vector<unsigned char> balanced_streams(uint32_t count) {
    std::vector<Entry> entries{{"Root Entry", 5}};
    for (uint32_t i = 1; i <= count; ++i)
        entries.push_back({"T" + std::to_string(i), 2});
    // The entries lo..hi (1-based) under the middle one.
    struct Span {
        uint32_t lo, hi;
    };
    auto middle = [](Span s) { return s.lo + (s.hi - s.lo) / 2; };
    std::vector<Span> open;
    if (count) {
        entries[0].child = middle({1, count});
        open.push_back({1, count});
    }
    while (!open.empty()) {
        const Span s = open.back();
        open.pop_back();
        const uint32_t m = middle(s);
        if (m > s.lo) {
            entries[m].left = middle({s.lo, m - 1});
            open.push_back({s.lo, m - 1});
        }
        if (m < s.hi) {
            entries[m].right = middle({m + 1, s.hi});
            open.push_back({m + 1, s.hi});
        }
    }
    return bytes(entries);
}

} // namespace compound_file
