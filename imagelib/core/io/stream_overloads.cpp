#include "core/io/stream_overloads.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int dOpenForReading(const char* path) {
    if (!path) return -1;
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void dCloseDescriptor(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}
