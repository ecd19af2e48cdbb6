#include "core/io/in_place_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "core/io/folder_sync.h"

namespace {

constexpr size_t kCopyBlock = 64 * 1024;

std::atomic<unsigned> backup_counter{0};

int write_all(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes += n;
        size -= size_t(n);
    }
    return 0;
}

/// Makes `to` hold exactly the bytes of `from`, both from their start, and syncs it.
int copy_contents(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0) return errno;
    std::vector<char> block(kCopyBlock);
    off_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(from, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        if (const int error = write_all(to, block.data(), size_t(n))) return error;
        copied += n;
    }
    if (::ftruncate(to, copied) != 0 || ::fsync(to) != 0) return errno;
    // What the file now holds is checked against what was copied.
    struct stat st;
    if (::fstat(to, &st) != 0) return errno;
    return st.st_size == copied ? 0 : EIO;
}

/// A synced copy of the file open at `fd` under a new name beside `target`, readable by
/// its owner only and locked while this save runs, so that no other save takes it for one
/// a crash left; -1 with errno set on failure (nothing is then left behind).
int make_backup(const std::string& target, int fd, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + dInPlaceBackupMark + std::to_string(::getpid()) + "-" +
               std::to_string(backup_counter++);
        const int backup = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (backup < 0 && errno == EEXIST) continue;
        if (backup < 0) return -1;
        int error = ::flock(backup, LOCK_EX) == 0 ? 0 : errno;
        // A save of this process that ended in the moment before the lock may have taken
        // the backup for one a crash left and removed it: a new one is made then.
        struct stat st;
        if (error == 0 && ::fstat(backup, &st) == 0 && st.st_nlink == 0) {
            ::close(backup);
            continue;
        }
        if (error == 0) error = copy_contents(fd, backup);
        // The backup's name must outlast a crash in the middle of the overwrite.
        if (error == 0) error = dSyncFolderOf(name);
        if (error == 0) return backup;
        ::close(backup);
        ::unlink(name.c_str());
        errno = error;
        return -1;
    }
    errno = EEXIST;
    return -1;
}

/// dWriteInPlace with the new bytes open at `source`. The target is locked for the whole
/// write: saves of it through other names or by other processes wait for each other, so
/// the file ends with the whole bytes of one of them, never a mix.
int write_in_place(const char* target, int source) {
    const int fd = ::open(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    int kind_error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    while (kind_error == 0 && ::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) kind_error = errno;
    if (kind_error != 0) {
        ::close(fd);
        return kind_error;
    }
    std::string backup_name;
    const int backup = make_backup(target, fd, backup_name);
    if (backup < 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    const int error = copy_contents(source, fd);
    // Only when the old bytes are back in the file may their last copy go.
    if (error == 0 || copy_contents(backup, fd) == 0) ::unlink(backup_name.c_str());
    ::close(backup);
    ::close(fd);
    return error;
}

} // namespace

int dWriteInPlace(const char* target, const char* source) {
    const int fd = ::open(source, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = write_in_place(target, fd);
    ::close(fd);
    return result;
}
