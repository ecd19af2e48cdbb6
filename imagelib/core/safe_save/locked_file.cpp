#include "core/safe_save/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

dUniqueFd dOpenLocked(const char* path, int flags) {
    dUniqueFd fd(::open(path, flags | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
        fd.reset();
        errno = EINVAL;
    }
    while (fd && ::flock(fd.get(), LOCK_EX) != 0)
        if (errno != EINTR) fd.reset();
    return fd;
}

bool dPathNamesFile(const char* path, int fd) {
    struct stat named, open;
    return ::stat(path, &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}
