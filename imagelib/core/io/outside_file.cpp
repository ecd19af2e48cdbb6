#include "core/io/outside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/status/status.h"

int dOpenOutsideFile(const char* path, int flags, unsigned mode) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK makes an open that meets a lease fail with EWOULDBLOCK rather than wait
    // for the lease to be broken; it also keeps an open of a FIFO from waiting for a writer.
    int fd;
    do {
        fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool dOpenWasBusy(int error) {
    return error == EWOULDBLOCK;
}

dHeldFile::dHeldFile(const char* path) : fd_(dOpenOutsideFile(path, O_RDONLY)) {
    if (fd_ < 0) error_ = errno;
}

dHeldFile::~dHeldFile() {
    if (fd_ >= 0) ::close(fd_);
}

int dOpenForReading(const char* path) {
    const int fd = dOpenOutsideFile(path, O_RDONLY);
    if (fd < 0) return -1;
    struct stat about {};
    // Only a regular file has an end that reading comes to: a folder, a device or a pipe is
    // refused before a byte of it is read.
    if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int dRegularFileCheck(const char* path) {
    const int fd = dOpenForReading(path);
    if (fd < 0) return dErrOpen;
    ::close(fd);
    return dOk;
}

void dCloseDescriptor(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}
