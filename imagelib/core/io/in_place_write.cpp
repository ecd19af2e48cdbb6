#include "core/io/in_place_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "core/io/file_copy.h"
#include "core/io/file_metadata.h"
#include "core/io/folder_sync.h"
#include "core/io/path_parts.h"
#include "core/io/save_backup_record.h"
#include "core/io/torn_file.h"

namespace {

std::atomic<unsigned> backup_counter{0};

/// The copy of the old bytes, open and locked while the save runs so that no other
/// process takes it for one a crash left.
struct Backup {
    int fd = -1;
    std::string name;
    std::string part;

    ~Backup() {
        if (fd >= 0) ::close(fd);
    }
    /// Copies the file open at `source` into a new file beside `target` named as a part,
    /// readable by whoever may read the file; `digest` receives the digest of the bytes
    /// copied. 0, or the errno value of the failure (nothing is then left behind).
    int make(const std::string& target, int source, dContentDigest* digest);
    /// Gives the whole, synced copy its record (found on the backup itself beside the file's
    /// name) and its final name.
    int publish(const std::string& record) const;
    void remove() const { ::unlink(name.c_str()); }

  private:
    void give_file_access(const std::string& target, int source) const;
};

int Backup::make(const std::string& target, int source, dContentDigest* digest) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + dInPlaceBackupMark + std::to_string(::getpid()) + "-" +
               std::to_string(backup_counter++);
        part = name + dInPlaceBackupPartSuffix;
        fd = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return errno;
        int error = ::flock(fd, LOCK_EX) == 0 ? 0 : errno;
        // Another process may have taken the new part for one a crash left, in the moment
        // before the lock, and removed it: a new one is made then.
        struct stat st;
        if (error == 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
            continue;
        }
        if (error == 0) give_file_access(target, source);
        if (error == 0) error = dCopyContents(source, fd, digest);
        if (error == 0) return 0;
        ::close(fd);
        fd = -1;
        ::unlink(part.c_str());
        return error;
    }
    return EEXIST;
}

void Backup::give_file_access(const std::string& target, int source) const {
    struct stat st;
    // Whoever may read the file may read its old bytes: the backup takes the file's group,
    // attributes and mode. Where that fails it stays this user's alone.
    if (::fstat(source, &st) != 0 || dCopyFileMetadata(target.c_str(), st, fd) != 0)
        ::fchmod(fd, 0600);
    // Marked as a file of a save, so that it alone is ever taken for a leftover.
    ::fsetxattr(fd, dSaveFileAttribute, "part", 4, 0);
}

int Backup::publish(const std::string& record) const {
    // A file system without user attributes has the record in the state folder only.
    if (::fsetxattr(fd, dBackupRecordAttribute, record.data(), record.size(), 0) != 0 &&
        errno != ENOTSUP && errno != E2BIG && errno != ENOSPC && errno != EPERM)
        return errno;
    if (::fsync(fd) != 0) return errno;
    if (::rename(part.c_str(), name.c_str()) != 0) return errno;
    // The backup's name must outlast a crash in the middle of the overwrite.
    return dSyncFolderOf(name);
}

/// Records what the save is about to do to the file open at `fd`: its identity, the old
/// bytes (kept in `backup`) and the new ones (the file open at `source`). The record's
/// descriptor (locked), or -1 with the errno value in `error`.
int record_save(int fd, int source, const Backup& backup, const dContentDigest& old_bytes,
                dSaveBackupRecord* record, std::string* record_path, int* error) {
    record->old_bytes = old_bytes;
    record->backup = backup.name;
    if ((*error = dIdentityOf(fd, &record->file)) != 0 ||
        (*error = dDigestOfNewBytes(source, record)) != 0)
        return -1;
    const int record_fd = dWriteSaveBackupRecord(*record, record_path);
    if (record_fd < 0) *error = errno;
    return record_fd;
}

/// dWriteInPlace with the new bytes open at `source`. The target is locked for the whole
/// write: saves of it through other names or by other processes wait for each other, so
/// the file ends with the whole bytes of one of them, never a mix.
int write_in_place(const char* target, int source) {
    const int fd = ::open(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    int error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    while (error == 0 && ::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) error = errno;
    if (error == 0) error = dWriteInPlaceLocked(fd, target, source);
    ::close(fd);
    return error;
}

} // namespace

int dWriteInPlaceLocked(int fd, const char* target, int source) {
    const std::string target_path = dAbsolutePath(target);
    if (target_path.empty()) return errno;
    Backup backup;
    dContentDigest old_bytes;
    int error = backup.make(target_path, fd, &old_bytes);
    dSaveBackupRecord record;
    std::string record_path;
    int record_fd = -1;
    // The record exists before the backup has its final name, so that every whole backup
    // can be told apart from the file it belongs to.
    if (error == 0)
        record_fd = record_save(fd, source, backup, old_bytes, &record, &record_path, &error);
    if (error == 0) error = backup.publish(dSaveBackupRecordText(record));
    if (error != 0) {
        if (backup.fd >= 0) {
            ::unlink(backup.part.c_str());
            backup.remove();
        }
        if (record_fd >= 0) dDropSaveBackupRecord(record_path, record_fd);
        return error;
    }
    error = dCopyContents(source, fd);
    // Only when the old bytes are back in the file may their last copy go; the record goes
    // after the backup, so that a backup never lies without one.
    if (error == 0 || dCopyContents(backup.fd, fd) == 0) {
        backup.remove();
        dDropSaveBackupRecord(record_path, record_fd);
    } else {
        ::close(record_fd);
    }
    return error;
}

int dWriteInPlace(const char* target, const char* source) {
    const int fd = ::open(source, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = write_in_place(target, fd);
    ::close(fd);
    return result;
}
