/*
 * Remembers a file's page count and directory offsets for as long as the file stays the same.
 * follow comes first on each opening: it compares the descriptor's identity with the stored one
 * and drops the pages on a mismatch, after which offset and add work on what remains.
 */
#include "formats/tiff/tiff_page_index.h"

#include <sys/stat.h>

#include <cstddef>
#include <new>

bool dTiffPageIndex::follow(int descriptor) {
    struct stat st;
    if (descriptor < 0 || ::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) {
        clear();
        return false;
    }
    Identity now;
    now.device = uint64_t(st.st_dev);
    now.inode = uint64_t(st.st_ino);
    now.size = int64_t(st.st_size);
    now.modified_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    now.changed_ns = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    if (!identified_ || !same(now, identity_)) {
        // Clearing comes first because it also resets identity_ and identified_.
        clear();
        identity_ = now;
        identified_ = true;
    }
    return true;
}

bool dTiffPageIndex::same(const Identity& a, const Identity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified_ns == b.modified_ns && a.changed_ns == b.changed_ns;
}

void dTiffPageIndex::clear() {
    identified_ = false;
    identity_ = Identity();
    forget_pages();
}

void dTiffPageIndex::forget_pages() {
    page_count_ = 0;
    offsets_.clear();
}

uint64_t dTiffPageIndex::offset(int page) const {
    // With three offsets known, pages 0 to 2 are answered and -1 or 3 give 0.
    return page >= 0 && page < known() ? offsets_[std::size_t(page)] : 0;
}

bool dTiffPageIndex::add(uint64_t offset) {
    try {
        offsets_.push_back(offset);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
