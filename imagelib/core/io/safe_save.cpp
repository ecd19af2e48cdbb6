#include "core/io/safe_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/io/file_metadata.h"
#include "core/io/folder_sync.h"
#include "core/io/in_place_write.h"
#include "core/io/path_parts.h"
#include "core/io/save_backup_record.h"
#include "core/io/stale_save_files.h"
#include "core/status/status.h"

namespace {

constexpr int kMaxLinkDepth = 40;

std::atomic<unsigned> save_counter{0};

char* duplicate(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

/// The end of the chain of symbolic links that starts at path (path itself when it is no
/// link, or a path that does not exist yet); empty with errno set when the chain is too
/// long or a link cannot be read.
std::string final_target(const char* path) {
    std::string target = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length <= 0 || size_t(length) == sizeof link) {
            if (length >= 0) errno = ENAMETOOLONG;
            return {};
        }
        std::string next(link, size_t(length));
        // A relative link is relative to the folder that holds it.
        if (next[0] != '/') next = dFolderOf(target) + "/" + next;
        target = std::move(next);
    }
    errno = ELOOP;
    return {};
}

/// 0 when the user may write path, else the reason. A file or folder without any write
/// permission bit is read-only for everyone, even for root, whom access() would let write.
int write_refusal(const char* path, const struct stat& st, int access_mode) {
    if ((st.st_mode & 0222) == 0) return EACCES;
    return ::access(path, access_mode) == 0 ? 0 : errno;
}

/// Records the temporary of a save into the hard-linked file at `target`, so that a save
/// through any other name removes it when this one is killed: the record's descriptor
/// (locked while the save runs), or -1 when it cannot be written, which costs nothing but
/// that.
int record_temporary(const std::string& target, const std::string& temporary, char** path) {
    dSaveBackupRecord record;
    record.temporary = dAbsolutePath(temporary);
    std::string record_path;
    int fd = -1;
    if (!record.temporary.empty() && dIdentityOfPath(target.c_str(), &record.file) == 0)
        fd = dWriteSaveBackupRecord(record, &record_path);
    dClearStateFolderError();
    if (fd >= 0 && !(*path = duplicate(record_path))) {
        dDropSaveBackupRecord(record_path, fd);
        fd = -1;
    }
    return fd;
}

/// Whether the file open at `fd` still has a name.
bool still_linked(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

/// Whether the new file open at `fd` would hand the replaced file (status `replaced`) to
/// another owner or group: a user who may write another user's file cannot give it back.
bool gives_away(const struct stat& replaced, int fd) {
    struct stat st;
    return ::fstat(fd, &st) != 0 || st.st_uid != replaced.st_uid || st.st_gid != replaced.st_gid;
}

} // namespace

dSafeSave::dSafeSave(const char* path, bool read_write) {
    dClearStateFolderError();
    if (!path || !*path) {
        error_ = ENOENT;
        return;
    }
    const std::string target = final_target(path);
    if (target.empty()) {
        error_ = errno;
        return;
    }
    const std::string folder = dFolderOf(target);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) {
        error_ = errno;
        return;
    }
    if ((error_ = write_refusal(folder.c_str(), st, W_OK | X_OK)) != 0) return;
    const bool replaces = ::stat(target.c_str(), &st) == 0;
    if (replaces && !S_ISREG(st.st_mode)) {
        error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return;
    }
    if (replaces && (error_ = write_refusal(target.c_str(), st, W_OK)) != 0) return;

    dRemoveStaleSaveFiles(target);
    const int flags = (read_write ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC;
    for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
        std::string temporary = target + dSaveTemporaryMark + std::to_string(::getpid()) + "-" +
                                std::to_string(save_counter++);
        const int fd = ::open(temporary.c_str(), flags, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error_ = errno;
            return;
        }
        if (::flock(fd, LOCK_EX) != 0) {
            error_ = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return;
        }
        // Another save may have taken the file for one a crash left, in the moment before
        // it was locked, and removed it: a new one is made then.
        if (!still_linked(fd)) {
            ::close(fd);
            continue;
        }
        temporary_ = duplicate(temporary);
        target_ = duplicate(target);
        int failure = !temporary_ || !target_ ? ENOMEM : 0;
        if (failure == 0 && replaces) failure = dCopyFileMetadata(target_, st, fd);
        if (failure != 0) {
            error_ = failure;
            ::close(fd);
            ::unlink(temporary.c_str());
            return;
        }
        if (replaces) {
            mode_ = int(st.st_mode & 07777);
            in_place_ = gives_away(st, fd);
        }
        // Marked as a file of a save (after the replaced file's attributes were copied), so
        // that it alone is ever taken for a leftover.
        ::fsetxattr(fd, dSaveFileAttribute, "temporary", 9, 0);
        if (replaces && st.st_nlink > 1) record_fd_ = record_temporary(target, temporary, &record_);
        descriptor_ = fd;
    }
    if (descriptor_ < 0 && error_ == 0) error_ = EEXIST;
}

dSafeSave::~dSafeSave() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        ::unlink(temporary_);
    }
    drop_record();
    std::free(temporary_);
    std::free(target_);
}

void dSafeSave::drop_record() {
    if (record_fd_ < 0) return;
    dDropSaveBackupRecord(record_, record_fd_);
    record_fd_ = -1;
    std::free(record_);
    record_ = nullptr;
}

int dSafeSave::commit() {
    if (descriptor_ < 0) return dErrWrite;
    const int fd = descriptor_;
    descriptor_ = -1;
    // Writing may have cleared the set-id bits that the replaced file had.
    if (mode_ >= 0 && ::fchmod(fd, mode_t(mode_)) != 0) error_ = errno;
    // The lock is held until the rename, so no other save takes the file for stale.
    if (error_ == 0 && ::fsync(fd) != 0) error_ = errno;
    struct stat st;
    const bool in_place = error_ == 0 && ::stat(target_, &st) == 0 && S_ISREG(st.st_mode) &&
                          (st.st_nlink > 1 || in_place_);
    bool renamed = false;
    if (in_place)
        error_ = dWriteInPlace(target_, temporary_);
    else if (error_ == 0 && !(renamed = ::rename(temporary_, target_) == 0))
        error_ = errno;
    if (::close(fd) != 0 && error_ == 0) error_ = errno;
    if (!renamed) ::unlink(temporary_);
    drop_record();
    if (error_ != 0) return dErrWrite;
    // The saved file is no file of a save's any more. What earlier saves of it left when
    // they were cut short is not this save's to remove: the user may have chosen to keep
    // it, and settling the file decides.
    if (renamed) ::removexattr(target_, dSaveFileAttribute);
    if (renamed && (error_ = dSyncFolderOf(target_)) != 0) return dErrWrite;
    return dOk;
}
