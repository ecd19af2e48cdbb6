#include "fpx/fpx_directory.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace fpx {

namespace {

// The compound file's layout ([MS-CFB]), as libgsf reads it.
constexpr uint32_t kHeaderSize = 512;
constexpr uint32_t kEntrySize = 128;
constexpr uint32_t kHeaderFatSectors = (kHeaderSize - 0x4C) / 4; // 109
constexpr uint32_t kNoEntry = 0xFFFFFFFF;
constexpr uint32_t kUnusedSector = 0xFFFFFFFF;
constexpr uint32_t kFirstMarker = 0xFFFFFFFC; // sector numbers from here on are markers
constexpr uint8_t kStorage = 1, kStream = 2, kRoot = 5;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

/// Every read of pread's, to the end of the bytes asked for.
bool read_at(int fd, uint64_t offset, void* out, size_t count) {
    auto* to = static_cast<uint8_t*>(out);
    while (count > 0) {
        const ssize_t got = ::pread(fd, to, count, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        to += got, offset += uint64_t(got), count -= size_t(got);
    }
    return true;
}

/// The file's sectors as libgsf finds them: sector n starts after the header's sector, and
/// one that does not lie whole in the file cannot be read.
class Sectors {
  public:
    Sectors(int fd, uint64_t size, unsigned shift) : fd_(fd), size_(size), shift_(shift) {
        bytes_ = uint32_t(1) << shift;
        first_ = std::max<uint64_t>(kHeaderSize, bytes_);
        count_ = (size - kHeaderSize + bytes_ - 1) / bytes_;
    }
    uint32_t bytes() const { return bytes_; }
    uint64_t count() const { return count_; }
    /// `n` bytes at `offset` in sector `sector`.
    bool read(uint32_t sector, uint32_t offset, void* out, size_t n) const {
        if (sector >= count_) return false;
        const uint64_t start = first_ + (uint64_t(sector) << shift_);
        if (start + bytes_ > size_) return false;
        return read_at(fd_, start + offset, out, n);
    }

  private:
    int fd_;
    uint64_t size_;
    unsigned shift_;
    uint32_t bytes_ = 0;
    uint64_t first_ = 0;
    uint64_t count_ = 0;
};

/// The file allocation table, read an entry at a time from the sectors the header and the
/// chain of its extension sectors list.
class AllocationTable {
  public:
    explicit AllocationTable(const Sectors& sectors) : sectors_(sectors) {}

    /// Lists the table's sectors as libgsf does; false where libgsf refuses the file.
    bool list(const uint8_t* header, uint32_t count, uint32_t extension, uint32_t extensions) {
        per_sector_ = sectors_.bytes() / 4;
        entries_ = uint64_t(count) * per_sector_;
        uint32_t remaining = count;
        const uint32_t from_header = std::min(count, kHeaderFatSectors);
        for (uint32_t i = 0; i < from_header; ++i)
            fat_sectors_.push_back(le32(header + 0x4C + 4 * i));
        remaining -= from_header;
        const uint32_t last = per_sector_ - 1;
        std::vector<uint8_t> sector(sectors_.bytes());
        while (extensions-- > 0) {
            if (!sectors_.read(extension, 0, sector.data(), sector.size())) return false;
            uint32_t take = last;
            if (extensions == 0) {
                if (last < remaining) return false;
                take = remaining;
            } else {
                if (remaining < last) return false;
                extension = le32(&sector[4 * last]);
                remaining -= last;
            }
            for (uint32_t i = 0; i < take; ++i)
                fat_sectors_.push_back(le32(&sector[4 * i]));
        }
        return true;
    }

    uint64_t entries() const { return entries_; }

    /// The entry of `sector` (below entries()); false where libgsf could not have read it.
    bool next(uint32_t sector, uint32_t& out) const {
        const uint32_t index = sector / per_sector_;
        // libgsf leaves the entries of sectors the header does not list zero.
        if (index >= fat_sectors_.size()) return out = 0, true;
        const uint32_t at = fat_sectors_[index];
        if (at == kUnusedSector) return out = kUnusedSector, true;
        uint8_t bytes[4];
        if (!sectors_.read(at, 4 * (sector % per_sector_), bytes, 4)) return false;
        out = le32(bytes);
        return out < entries_ || out >= kFirstMarker;
    }

  private:
    const Sectors& sectors_;
    std::vector<uint32_t> fat_sectors_;
    uint32_t per_sector_ = 1;
    uint64_t entries_ = 0;
};

} // namespace

DirectoryCheck check_directory(int fd, uint64_t size, DirectoryWalk* walk) {
    DirectoryWalk counts;
    if (walk) *walk = counts;
    uint8_t header[kHeaderSize];
    if (size < kHeaderSize || !read_at(fd, 0, header, sizeof header) ||
        std::memcmp(header, kSignature, sizeof kSignature) != 0)
        return DirectoryCheck::Bounded;
    const unsigned shift = le16(header + 0x1E), small_shift = le16(header + 0x20);
    // Block sizes libgsf refuses itself.
    if (shift < 6 || shift >= 31 || small_shift > shift || (size >> shift) < 1)
        return DirectoryCheck::Bounded;
    // No compound file has sectors above 64 KB ([MS-CFB] knows 512 and 4096 bytes).
    if (shift > 16) return DirectoryCheck::Damaged;
    const Sectors sectors(fd, size, shift);
    const uint32_t fat_count = le32(header + 0x2C), small_fat_count = le32(header + 0x40);
    const uint64_t fat_entries = uint64_t(fat_count) * (sectors.bytes() / 4);
    if (fat_count >= sectors.count() || small_fat_count >= sectors.count() ||
        fat_entries >= uint64_t(INT_MAX))
        return DirectoryCheck::Bounded;
    // libgsf marks the sectors of each chain it follows in a bitmap on the stack, one bit for
    // each entry of the allocation table: a table needs no more sectors than those that
    // cover the file (twice over, and a few, for a writer that reserves some).
    const uint64_t needed = (sectors.count() + sectors.bytes() / 4 - 1) / (sectors.bytes() / 4);
    if (fat_count > 2 * needed + 8) return DirectoryCheck::Damaged;

    AllocationTable fat(sectors);
    if (!fat.list(header, fat_count, le32(header + 0x44), le32(header + 0x48)))
        return DirectoryCheck::Bounded;

    // The directory's chain, stopped as libgsf stops it: at a sector beyond the table or one
    // already in the chain.
    const uint64_t longest =
        (uint64_t(kMaxDirectoryEntries) * kEntrySize + sectors.bytes() - 1) / sectors.bytes();
    std::vector<uint32_t> chain;
    std::unordered_set<uint32_t> in_chain;
    for (uint32_t sector = le32(header + 0x30); sector < fat.entries();) {
        if (!in_chain.insert(sector).second) break;
        if (chain.size() == longest) return DirectoryCheck::Damaged;
        chain.push_back(sector);
        if (!fat.next(sector, sector)) return DirectoryCheck::Bounded;
    }

    // The entries, in the order of libgsf's recursion (left sibling, right sibling, then the
    // first child of a storage), each reached once; depth counts the recursion's calls.
    struct Visit {
        uint32_t entry;
        uint32_t depth;
        bool top; ///< read with no parent storage: the root and its siblings
    };
    const uint64_t slots = (uint64_t(chain.size()) << shift) / kEntrySize + 1;
    std::vector<uint8_t> seen(size_t(slots), 0);
    std::vector<Visit> pending{{0, 1, true}};
    DirectoryCheck answer = DirectoryCheck::Bounded;
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        const uint32_t entry = visit.entry;
        if (entry == kNoEntry || entry > UINT_MAX / kEntrySize || entry >= slots) continue;
        const uint32_t block = (entry * kEntrySize) >> shift;
        if (block >= chain.size() || seen[entry]) continue;
        seen[entry] = 1;
        uint8_t bytes[kEntrySize];
        if (!sectors.read(chain[block], (entry * kEntrySize) % sectors.bytes(), bytes,
                          sizeof bytes))
            continue;
        uint8_t type = bytes[0x42];
        if (type != kStorage && type != kStream && type != kRoot) continue;
        if (visit.top) type = kRoot;
        if (type == kStream && le32(bytes + 0x78) > uint32_t(size)) continue;
        counts.entries += 1;
        counts.depth = std::max(counts.depth, visit.depth);
        if (counts.entries > kMaxDirectoryEntries || visit.depth > kMaxDirectoryDepth) {
            answer = DirectoryCheck::Damaged;
            break;
        }
        const uint32_t deeper = visit.depth + 1;
        if (type != kStream) pending.push_back({le32(bytes + 0x4C), deeper, false});
        pending.push_back({le32(bytes + 0x48), deeper, visit.top});
        pending.push_back({le32(bytes + 0x44), deeper, visit.top});
    }
    if (walk) *walk = counts;
    return answer;
}

} // namespace fpx
