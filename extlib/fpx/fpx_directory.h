#pragma once
// The bound on a compound file's directory, checked before libgsf reads it. libgsf builds
// the directory by one recursive call per entry reached (through the left sibling, the right
// sibling and the first child of each), so a directory of many entries chained one after
// the other overflows the stack; and it keeps a bitmap on the stack per stream as large as
// the file allocation table the header claims. Here the same entries are reached from the
// file's own sectors, as libgsf reaches them, but walked iteratively.

#include <cstdint>

namespace fpx {

/// The most directory entries a FlashPix file may hold: its directory stream may span no
/// more than this many entries' bytes (a FlashPix file holds a few dozen).
constexpr uint32_t kMaxDirectoryEntries = 4096;
/// The most links (left, right, child) from the root entry to any entry that the directory's
/// reading follows, which is the depth of libgsf's recursion.
constexpr uint32_t kMaxDirectoryDepth = 256;

/// What the walk found.
enum class DirectoryCheck {
    /// Within the bounds, or a file libgsf refuses itself before it reads any entry (no
    /// signature, impossible block sizes, an allocation table it cannot read): hand it on.
    Bounded,
    /// A directory beyond the bounds, or an allocation table larger than the file can use:
    /// a damaged file, not to be handed to libgsf.
    Damaged,
};

/// The counts of the last walk, for the tests.
struct DirectoryWalk {
    uint32_t entries = 0; ///< entries reached
    uint32_t depth = 0;   ///< the deepest entry's links from the root
};

/// Walks the directory of the compound file open on `fd` (`size` bytes), reading through
/// pread only; `walk`, when given, gets the counts.
DirectoryCheck check_directory(int fd, uint64_t size, DirectoryWalk* walk = nullptr);

} // namespace fpx
