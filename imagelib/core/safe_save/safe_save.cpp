#include "core/safe_save/safe_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/safe_save/file_metadata.h"
#include "core/safe_save/folder_sync.h"
#include "core/safe_save/in_place_write.h"
#include "core/safe_save/locked_file.h"
#include "core/safe_save/path_parts.h"
#include "core/safe_save/save_file_creation.h"
#include "core/safe_save/save_mark.h"
#include "core/safe_save/save_survey.h"
#include "core/safe_save/stale_save_files.h"
#include "core/safe_save/unique_fd.h"
#include "core/status/status.h"

namespace {

constexpr int kMaxLinkDepth = 40;

std::atomic<unsigned> save_counter{0};

char* duplicate(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

/// Whether the kernel's protected-symlinks rule lets this user follow the link with status
/// `link` in `folder`: in a sticky folder that everybody may write, only a link of this
/// user's or of the folder's owner is followed, so another user cannot point a save there.
bool may_follow(const std::string& folder, const struct stat& link) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return false;
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

/// The end of the chain of symbolic links that starts at path (path itself when it is no
/// link, or a path that does not exist yet); empty with errno set when the chain is too
/// long, a link cannot be read or may not be followed.
std::string final_target(const char* path) {
    std::string target = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        if (!may_follow(dFolderOf(target), st)) {
            errno = EACCES;
            return {};
        }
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

/// The process's umask, as the kernel reports it (asking umask() would change it for a
/// moment under the other threads).
mode_t current_umask() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    unsigned mask = 022;
    char line[128];
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    if (status) std::fclose(status);
    return mode_t(mask & 0777);
}

/// The mode a file made with mode 0666 in `folder` would get: its default ACL's owner,
/// mask (or group) and other entries where it has one, else the umask. The new file is made
/// private and given this mode once written; its ACL, inherited at creation, then holds the
/// same entries as one made openly.
mode_t new_file_mode(const std::string& folder) {
    uint8_t acl[4 + 64 * 8];
    const ssize_t size = ::getxattr(folder.c_str(), "system.posix_acl_default", acl, sizeof acl);
    if (size < 4 || (size - 4) % 8 != 0) return 0666 & ~current_umask();
    mode_t owner = 0, group = 0, mask = 0, other = 0;
    bool has_mask = false;
    for (ssize_t at = 4; at < size; at += 8) {
        const unsigned tag = unsigned(acl[at] | acl[at + 1] << 8);
        const mode_t perm = mode_t(acl[at + 2] | acl[at + 3] << 8) & 7;
        if (tag == 0x01) owner = perm;
        if (tag == 0x04) group = perm;
        if (tag == 0x10) mask = perm;
        if (tag == 0x20) other = perm;
        has_mask = has_mask || tag == 0x10;
    }
    return 0666 & (owner << 6 | (has_mask ? mask : group) << 3 | other);
}

/// What the temporary takes before it has a name: the replaced file's owner, ACL and mode
/// (`replaced` null for a new file), then the mark of a save's temporary, so that it alone is
/// ever taken for a leftover. Until then the new bytes are nobody else's (0600).
struct Preparation {
    const char* target;
    const struct stat* replaced;
};

int prepare_temporary(int fd, const void* context) {
    const auto* preparation = static_cast<const Preparation*>(context);
    if (preparation->replaced) {
        if (const int failure = dCopyFileMetadata(preparation->target, *preparation->replaced, fd))
            return failure;
    }
    return dMarkSaveFile(fd, "temporary");
}

/// Whether the new file open at `fd` would hand the replaced file (status `replaced`) to
/// another owner or group: a user who may write another user's file cannot give it back.
bool gives_away(const struct stat& replaced, int fd) {
    struct stat st;
    return ::fstat(fd, &st) != 0 || st.st_uid != replaced.st_uid || st.st_gid != replaced.st_gid;
}

} // namespace

dSafeSave::dSafeSave(const char* path) {
    dClearStateFolderError();
    try {
        open_temporary(path);
    } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            descriptor_ = -1;
            if (temporary_) ::unlink(temporary_);
        }
    }
}

void dSafeSave::open_temporary(const char* path) {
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
    target_ = duplicate(target);
    const Preparation preparation{target_, replaces ? &st : nullptr};
    for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
        const std::string temporary = target + dSaveTemporaryMark + std::to_string(::getpid()) +
                                      "-" + std::to_string(save_counter++);
        dUniqueFd fd = dCreateSaveFile(temporary, prepare_temporary, &preparation, &error_);
        if (error_ == EEXIST) continue;
        if (error_ != 0) return;
        temporary_ = duplicate(temporary);
        mode_ = replaces ? int(st.st_mode & 07777) : int(new_file_mode(folder));
        if (replaces) in_place_ = gives_away(st, fd.get());
        descriptor_ = fd.release();
    }
}

dSafeSave::~dSafeSave() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        ::unlink(temporary_);
    }
    std::free(temporary_);
    std::free(target_);
}

int dSafeSave::commit() {
    if (descriptor_ < 0) return dErrWrite;
    // The temporary's lock is held until the end, so no other save takes it for stale.
    dUniqueFd fd(descriptor_);
    descriptor_ = -1;
    dNewBytesFile left = dNewBytesFile::yours;
    try {
        error_ = finish(fd.get(), &left);
    } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
    }
    if (fd.reset() != 0 && error_ == 0) error_ = errno;
    // An in-place write that left the file torn keeps the new bytes, which its mark names.
    if (left == dNewBytesFile::yours) ::unlink(temporary_);
    return error_ == 0 ? dOk : dErrWrite;
}

int dSafeSave::finish(int fd, dNewBytesFile* left) {
    // Writing may have cleared the set-id bits that the replaced file had.
    if (mode_ >= 0 && ::fchmod(fd, mode_t(mode_)) != 0) return errno;
    if (::fsync(fd) != 0) return errno;
    struct stat st;
    const bool exists = ::stat(target_, &st) == 0 && S_ISREG(st.st_mode);
    if (exists && (st.st_nlink > 1 || in_place_)) {
        const dUniqueFd target = dOpenLocked(target_, O_RDWR | O_NOFOLLOW);
        if (!target) return errno;
        return dWriteInPlaceLocked(target.get(), target_, fd, temporary_, left);
    }
    // A mark that a cut in-place save left on the file being replaced is settled first, so
    // that its versions are left to the user rather than lost with the file's inode, and a
    // mark kept in the state folder does not outlive it.
    dUniqueFd target = exists ? dOpenLocked(target_, O_RDONLY | O_NOFOLLOW) : dUniqueFd();
    if (target) {
        dSaveSurvey earlier;
        std::vector<std::string> versions;
        if (dSettleBeforeSave(target.get(), target_, &earlier, &versions) == 0 &&
            earlier.state != dSaveSurvey::State::none) {
            dLeaveVersionsToUser(earlier);
            dRemoveSaveMark(target.get());
        }
    }
    if (::rename(temporary_, target_) != 0) return errno;
    *left = dNewBytesFile::removed;
    // The saved file is no file of a save's any more.
    dMarkSaveFile(fd, nullptr);
    return dSyncFolderOf(target_);
}
