#include "core/safe_save/torn_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBlock = 64 * 1024;

/// Reads `size` bytes at `offset` into `bytes`; false when fewer came.
bool read_at(int fd, uint64_t offset, size_t size, unsigned char* bytes) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

/// How many bytes from `from` on, up to `end`, the two files hold alike: `end` when all.
int alike_from(int a, int b, uint64_t from, uint64_t end, uint64_t* alike) {
    std::vector<unsigned char> one(kBlock), two(kBlock);
    for (uint64_t at = from; at < end;) {
        const size_t count = size_t(std::min<uint64_t>(kBlock, end - at));
        if (!read_at(a, at, count, one.data()) || !read_at(b, at, count, two.data())) return errno;
        const auto differ = std::mismatch(one.begin(), one.begin() + long(count), two.begin());
        if (differ.first != one.begin() + long(count)) {
            *alike = at + uint64_t(differ.first - one.begin());
            return 0;
        }
        at += count;
    }
    *alike = end;
    return 0;
}

uint64_t size_of(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
}

} // namespace

int dCompareWithVersions(int file, int old_version, int new_version, dSaveOutcome* outcome) {
    const uint64_t size = size_of(file), old_size = size_of(old_version),
                   new_size = size_of(new_version);
    // The new bytes reach as far as the file and the new bytes agree.
    uint64_t written = 0;
    if (const int error = alike_from(file, new_version, 0, std::min(size, new_size), &written))
        return error;
    if (written == size && size == new_size) {
        *outcome = dSaveOutcome::new_bytes;
        return 0;
    }
    uint64_t old_alike = 0;
    if (size == old_size) {
        if (const int error = alike_from(file, old_version, 0, size, &old_alike)) return error;
        if (old_alike == size) {
            *outcome = dSaveOutcome::old_bytes;
            return 0;
        }
    }
    // Torn: the old bytes from where the new ones end, and the file as long as the old
    // bytes or, where the new ones reached past them, as long as what was written. Where
    // the two versions agree, a later point of the cut gives the same file, so the longest
    // new part decides.
    *outcome = dSaveOutcome::other;
    if (size != std::max(written, old_size)) return 0;
    uint64_t tail = size;
    if (written < size) {
        if (const int error = alike_from(file, old_version, written, size, &tail)) return error;
    }
    if (tail == size) *outcome = dSaveOutcome::torn;
    return 0;
}

int dSameBytes(int one, int other, bool* same) {
    const uint64_t size = size_of(one);
    *same = false;
    if (size != size_of(other)) return 0;
    uint64_t alike = 0;
    if (const int error = alike_from(one, other, 0, size, &alike)) return error;
    *same = alike == size;
    return 0;
}
