#include "core/safe_save/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>

namespace {

constexpr long kRetryNanoseconds = 10 * 1000 * 1000;

/// Takes the lock on `fd`, trying again for dLockWaitMilliseconds; 0 or the errno value.
int lock_within_wait(int fd) {
    for (long waited = 0;; waited += kRetryNanoseconds / 1000000) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errno;
        if (waited >= dLockWaitMilliseconds) return EBUSY;
        const timespec pause{0, kRetryNanoseconds};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace

dUniqueFd dOpenLockedAt(int folder, const std::string& name, int flags) {
    dUniqueFd fd(::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A lease another program holds on the file refuses an open that does not wait.
    if (!fd && errno == EWOULDBLOCK) errno = EBUSY;
    struct stat st;
    if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
        fd.reset();
        errno = EINVAL;
    }
    if (fd) {
        if (const int error = lock_within_wait(fd.get())) {
            fd.reset();
            errno = error;
        }
    }
    return fd;
}
