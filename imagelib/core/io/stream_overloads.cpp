#include "core/io/stream_overloads.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int dOpenForReading(const char* path) {
    if (!path) return -1;
    int fd;
    // Opened without waiting: a pipe with no writer would block here, before it is known
    // that it is no file.
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat about {};
    // Only a regular file has an end that reading comes to: a folder, a device or a pipe is
    // refused before a byte of it is read.
    if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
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
