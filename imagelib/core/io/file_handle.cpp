/*
 * Imitates Win32 file handles with small heap records around POSIX descriptors. A handle comes
 * from opening a path, which makes it the owner of the descriptor, or from wrapping a descriptor
 * that stays the caller's. The read, write and seek calls work on either kind, and CloseHandle
 * frees the record in both cases.
 */
#include "core/io/file_handle.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "core/io/outside_file.h"

namespace {

int open_flags(int access) {
    switch (access) {
    case dHandleRead:
        return O_RDONLY;
    case dHandleWrite:
        return O_WRONLY | O_CREAT | O_TRUNC;
    case dHandleReadWrite:
        // Without O_TRUNC, opening for reading and writing keeps the existing contents.
        return O_RDWR | O_CREAT;
    default:
        return -1;
    }
}

} // namespace

HANDLE dCreateFileHandle(const char* path, int access) {
    int flags = open_flags(access);
    if (!path || flags < 0) return nullptr;
    int fd = dOpenOutsideFile(path, flags, 0666);
    if (fd < 0) return nullptr;
    auto* handle = new (std::nothrow) dFileHandle{fd, true};
    // No record exists to own the descriptor, so it is closed here or it would leak.
    if (!handle) ::close(fd);
    return handle;
}

HANDLE dHandleFromDescriptor(int descriptor) {
    if (descriptor < 0) return nullptr;
    return new (std::nothrow) dFileHandle{descriptor, false};
}

namespace dWin {

bool CloseHandle(HANDLE handle) {
    if (!handle) return false;
    // The record is deleted even when close fails, so the handle is invalid after a false answer
    // too. A borrowed descriptor counts as success.
    bool ok = !handle->owns_descriptor || ::close(handle->descriptor) == 0;
    delete handle;
    return ok;
}

bool ReadFile(HANDLE handle, void* buffer, uint32_t n, uint32_t* done, void*) {
    if (done) *done = 0;
    if (!handle || (n && !buffer)) return false;
    ssize_t got;
    do {
        // A signal can interrupt the call before data arrives, hence the retry. End of file is a
        // success with a count of 0, and a short count is passed on.
        got = ::read(handle->descriptor, buffer, n);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    if (done) *done = uint32_t(got);
    return true;
}

bool WriteFile(HANDLE handle, const void* buffer, uint32_t n, uint32_t* done, void*) {
    if (done) *done = 0;
    if (!handle || (n && !buffer)) return false;
    ssize_t put;
    do {
        put = ::write(handle->descriptor, buffer, n);
    } while (put < 0 && errno == EINTR);
    if (put < 0) return false;
    if (done) *done = uint32_t(put);
    return true;
}

uint32_t SetFilePointer(HANDLE handle, int32_t distance, int32_t* high, uint32_t method) {
    static const int whence_of[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // With high, both words form one signed offset: high = -1 and distance = -16 give -16. Without
    // it, distance alone is sign-extended.
    int64_t offset =
        high ? int64_t(uint64_t(uint32_t(*high)) << 32 | uint32_t(distance)) : int64_t(distance);
    // The method test also keeps the index inside whence_of.
    off_t pos = handle && method <= FILE_END
                    ? ::lseek(handle->descriptor, off_t(offset), whence_of[method])
                    : off_t(-1);
    if (pos < 0) {
        if (high) *high = -1;
        return INVALID_SET_FILE_POINTER;
    }
    if (high) *high = int32_t(uint64_t(pos) >> 32);
    return uint32_t(uint64_t(pos));
}

} // namespace dWin
