#include "core/io/stream_overloads.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/outside_file.h"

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
