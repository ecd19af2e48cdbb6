#include "core/io/stream_overloads.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char* duplicate(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::atomic<unsigned> save_counter{0};

} // namespace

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

dSafeSave::dSafeSave(const char* path, bool read_write) {
    if (!path || !*path) return;
    struct stat existing;
    bool replaces = ::stat(path, &existing) == 0;
    if (replaces && !S_ISREG(existing.st_mode)) return;
    const int flags = (read_write ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC;
    for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
        std::string name = std::string(path) + ".save-" + std::to_string(::getpid()) + "-" +
                           std::to_string(save_counter++);
        int fd = ::open(name.c_str(), flags, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return;
        }
        temporary_ = duplicate(name);
        target_ = duplicate(path);
        if (!temporary_ || !target_) {
            ::close(fd);
            ::unlink(name.c_str());
            return;
        }
        if (replaces) ::fchmod(fd, existing.st_mode & 07777);
        descriptor_ = fd;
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
    int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0 || ::rename(temporary_, target_) != 0) {
        ::unlink(temporary_);
        return dErrWrite;
    }
    return dOk;
}
