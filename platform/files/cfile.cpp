/*
 * Wraps one POSIX descriptor, which Open or OpenMemory obtains and Close releases. Both close the
 * previous file first, so an object can be reused but a failed open leaves it closed. The other
 * operations check for a closed file and then act on the descriptor's own position, which reads,
 * writes and seeks share.
 */
#include "platform/files/cfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/outside_file.h"

namespace platform {

bool CFile::Open(const std::filesystem::path& path, unsigned flags) {
    Close();
    // modeRead is 0 and cannot be tested for, so it is what remains; modeReadWrite wins over
    // modeWrite when both are given.
    int mode = flags & modeReadWrite ? O_RDWR : flags & modeWrite ? O_WRONLY : O_RDONLY;
    if (flags & modeCreate) mode |= O_CREAT | (flags & modeNoTruncate ? 0 : O_TRUNC);
    fd_ = dOpenOutsideFile(path.c_str(), mode, 0666);
    if (fd_ < 0) return false;
    // A file opened only to be read is read only when it is a regular file: a folder, a
    // device or a pipe (another user's, swapped in for a file's name) is never read, nor
    // waited on.
    struct stat about {};
    // The check asks the open descriptor, not the path, so it describes the very file that would
    // be read. With modeCreate, mode is no longer plain O_RDONLY and the check is skipped.
    if (mode == O_RDONLY && (::fstat(fd_, &about) != 0 || !S_ISREG(about.st_mode))) {
        const int error = S_ISDIR(about.st_mode) ? EISDIR : EINVAL;
        Close();
        // Set after Close, because close may change errno itself.
        errno = error;
        return false;
    }
    return true;
}

bool CFile::OpenMemory() {
    Close();
    fd_ = ::memfd_create("cfile", MFD_CLOEXEC);
    return fd_ >= 0;
}

void CFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int64_t CFile::Seek(int64_t offset, SeekPosition from) {
    if (fd_ < 0) return -1;
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    off_t position = ::lseek(fd_, off_t(offset), whence);
    return position < 0 ? -1 : int64_t(position);
}

int64_t CFile::GetPosition() const {
    if (fd_ < 0) return -1;
    off_t position = ::lseek(fd_, 0, SEEK_CUR);
    return position < 0 ? -1 : int64_t(position);
}

int64_t CFile::GetLength() const {
    struct stat info;
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return -1;
    return int64_t(info.st_size);
}

bool CFile::SetLength(int64_t length) {
    return fd_ >= 0 && length >= 0 && ::ftruncate(fd_, off_t(length)) == 0;
}

int CFile::Read(void* buffer, int count) {
    if (fd_ < 0 || !buffer || count <= 0) return 0;
    int total = 0;
    while (total < count) {
        ssize_t n = ::read(fd_, static_cast<char*>(buffer) + total, size_t(count - total));
        // A signal interrupted the call before any byte arrived, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += int(n);
    }
    return total;
}

bool CFile::Write(const void* buffer, int count) {
    if (fd_ < 0 || count < 0 || (!buffer && count > 0)) return false;
    int total = 0;
    while (total < count) {
        ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + total, size_t(count - total));
        if (n < 0 && errno == EINTR) continue;
        // Bytes written before the failure stay in the file.
        if (n <= 0) return false;
        total += int(n);
    }
    return true;
}

const char* OpenFailureText(int error) {
    return dOpenWasBusy(error) ? "another program is using the file" : "the file cannot be opened";
}

} // namespace platform
