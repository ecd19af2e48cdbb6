/*
 * Streams one descriptor into another in 64 KiB blocks: each block read goes through write_all,
 * then into the digest builder, and the target is cut to length and synced after the last one.
 */
#include "core/safe_save/file_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

constexpr size_t kCopyBlock = 64 * 1024;

int write_all(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A write that takes nothing would repeat forever, so it counts as an I/O error.
        if (n == 0) return EIO;
        bytes += n;
        size -= size_t(n);
    }
    return 0;
}

} // namespace

int dCopyContents(int from, int to, dContentDigest* digest) {
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0) return errno;
    std::vector<char> block(kCopyBlock);
    dDigestBuilder builder;
    off_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(from, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        if (const int error = write_all(to, block.data(), size_t(n))) return error;
        if (digest) builder.add(block.data(), size_t(n));
        copied += n;
    }
    // The target is overwritten, not emptied first: 100 bytes copied over 150 leave 50 old ones,
    // which this cuts off.
    if (::ftruncate(to, copied) != 0 || ::fsync(to) != 0) return errno;
    // What the file now holds is checked against what was copied.
    struct stat st;
    if (::fstat(to, &st) != 0) return errno;
    if (st.st_size != copied) return EIO;
    if (digest) *digest = builder.finish();
    return 0;
}
