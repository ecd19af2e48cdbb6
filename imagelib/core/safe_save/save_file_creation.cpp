#include "core/safe_save/save_file_creation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/safe_save/path_parts.h"

namespace {

/// A private, locked file in `folder` without a name; empty where the file system or the
/// kernel cannot make one.
dUniqueFd unnamed_file(const std::string& folder) {
    dUniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd && ::flock(fd.get(), LOCK_EX) != 0) fd.reset();
    return fd;
}

/// Gives the unnamed file open at `fd` the name `path`: 0, or the errno value (EEXIST when
/// the name is taken; ENOENT without /proc, where linking it needs a privilege).
int give_name(int fd, const std::string& path) {
    char open_file[64];
    std::snprintf(open_file, sizeof open_file, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, open_file, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                         : errno;
}

/// Whether the file open at `fd` still has a name.
bool still_linked(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

dUniqueFd named_file(const std::string& path, dSaveFilePreparation prepare, const void* context,
                     int* error) {
    dUniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        *error = errno;
        return fd;
    }
    if (::flock(fd.get(), LOCK_EX) != 0) {
        *error = errno;
        ::unlink(path.c_str());
        return dUniqueFd();
    }
    // Removed in the moment before it was locked, by a save that took it for a leftover: the
    // name is somebody's now.
    if (!still_linked(fd.get())) {
        *error = EEXIST;
        return dUniqueFd();
    }
    if ((*error = prepare(fd.get(), context)) != 0) {
        ::unlink(path.c_str());
        return dUniqueFd();
    }
    return fd;
}

} // namespace

dUniqueFd dCreateSaveFile(const std::string& path, dSaveFilePreparation prepare,
                          const void* context, int* error) {
    *error = 0;
    dUniqueFd fd = unnamed_file(dFolderOf(path));
    if (!fd) return named_file(path, prepare, context, error);
    if ((*error = prepare(fd.get(), context)) != 0) return dUniqueFd();
    const int named = give_name(fd.get(), path);
    if (named == 0) return fd;
    if (named == EEXIST) {
        *error = EEXIST;
        return dUniqueFd();
    }
    // The file system makes unnamed files but cannot name this one: made under its name.
    return named_file(path, prepare, context, error);
}
