/*
 * Makes the files a save needs beside its target and gives them their names. dCreateSaveFile first
 * tries a file without a name, locked and prepared before dNameSaveFile links it in; where that
 * cannot be had, named_file creates it under its name and prepares it there. Both ways take the
 * lock before running `prepare`, and the lock lives as long as the returned descriptor.
 */
#include "core/safe_save/save_file_creation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

/// Whether the file open at `fd` still has a name.
bool still_linked(int fd) {
    struct stat st;
    // An unlinked file stays open and can still be locked; only its link count, now 0, shows that
    // the name is gone.
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

dUniqueFd named_file(int folder, const std::string& name, dSaveFilePreparation prepare,
                     const void* context, int* error) {
    dUniqueFd fd(
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        *error = errno;
        return fd;
    }
    if (::flock(fd.get(), LOCK_EX) != 0) {
        *error = errno;
        ::unlinkat(folder, name.c_str(), 0);
        return dUniqueFd();
    }
    // Removed in the moment before it was locked, by a save that took it for a leftover: the
    // name is somebody's now.
    if (!still_linked(fd.get())) {
        *error = EEXIST;
        return dUniqueFd();
    }
    if ((*error = prepare(fd.get(), context)) != 0) {
        ::unlinkat(folder, name.c_str(), 0);
        return dUniqueFd();
    }
    return fd;
}

} // namespace

dUniqueFd dCreateUnnamedSaveFile(int folder, dSaveFilePreparation prepare, const void* context,
                                 int* error) {
    *error = 0;
    dUniqueFd fd(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    // `*error` stays 0 here, whatever errno says: dCreateSaveFile reads an empty descriptor with 0
    // as the cue to create the file by name.
    if (!fd) return fd;
    if (::flock(fd.get(), LOCK_EX) != 0 || (*error = prepare(fd.get(), context)) != 0) {
        // When flock fails, `prepare` never runs and `*error` is still 0, so the reason is in
        // errno.
        if (*error == 0) *error = errno;
        return dUniqueFd();
    }
    return fd;
}

int dNameSaveFile(int fd, int folder, const std::string& name) {
    char open_file[64];
    // The /proc entry is a link to the open file, so linkat must follow it to reach the inode that
    // has no name yet.
    std::snprintf(open_file, sizeof open_file, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, open_file, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

dUniqueFd dCreateSaveFile(int folder, const std::string& name, dSaveFilePreparation prepare,
                          const void* context, int* error) {
    dUniqueFd fd = dCreateUnnamedSaveFile(folder, prepare, context, error);
    if (*error != 0) return fd;
    if (!fd) return named_file(folder, name, prepare, context, error);
    const int named = dNameSaveFile(fd.get(), folder, name);
    if (named == 0) return fd;
    if (named == EEXIST) {
        *error = EEXIST;
        return dUniqueFd();
    }
    // The file system makes unnamed files but cannot name this one: made under its name.
    return named_file(folder, name, prepare, context, error);
}

int dRenameSaveFile(int folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two say that the file system or kernel lacks RENAME_NOREPLACE; any other error, EEXIST
    // included, is final.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // Until the old name is unlinked the file has two links, and dRemoveSaveFile refuses it
    // meanwhile.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
        ::unlinkat(folder, from.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP) return errno;
    struct stat st;
    if (::fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}
