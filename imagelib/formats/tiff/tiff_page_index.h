#pragma once
// What earlier reads found of one TIFF file's pages: their count and the offsets of their
// directories, kept with what identifies the file. Reading a file's pages one after another
// opens it anew for every page; with the index each read jumps to its page's directory
// instead of following the chain of directories from the first page again, so a sequence
// of reads costs in total what one walk of the chain costs.

#include <cstdint>
#include <vector>

#include "core/api/quor_api.h"

QUOR_API_BEGIN

class dTiffPageIndex {
  public:
    dTiffPageIndex() = default;
    /// A copy starts empty: what was found is only kept to save work, and copying it
    /// could fail for want of memory where the file object's copy must not.
    dTiffPageIndex(const dTiffPageIndex&) {}
    dTiffPageIndex& operator=(const dTiffPageIndex& other) {
        if (this != &other) clear();
        return *this;
    }

    /// Keeps what is known when descriptor is open on the file it was found in (the same
    /// device, inode, size, and modification and change times); otherwise forgets it and
    /// starts afresh for descriptor's file. False, with nothing kept, for what is no
    /// regular file or cannot be asked: such a source is never taken for the same file.
    bool follow(int descriptor);
    /// Forgets the file and what was found in it.
    void clear();
    /// Forgets the pages found but keeps the file: for an index that does not fit the
    /// file's header.
    void forget_pages();

    /// The page count found by a read, 0 while none is known.
    int page_count() const { return page_count_; }
    void set_page_count(int count) { page_count_ = count; }
    /// The directory offset of page, 0 while unknown. Offsets are known from the first
    /// page on without a gap.
    uint64_t offset(int page) const;
    /// How many pages, from the first, have known offsets.
    int known() const { return int(offsets_.size()); }
    /// Records the offset of the page after the last known one; false when the memory
    /// to hold it is missing (the index then stays as it was).
    bool add(uint64_t offset);

  private:
    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t modified_ns = 0;
        int64_t changed_ns = 0;
    };
    static bool same(const Identity& a, const Identity& b);

    bool identified_ = false;
    Identity identity_;
    int page_count_ = 0;
    std::vector<uint64_t> offsets_;
};

QUOR_API_END
