/*
 * Gives descriptors, handles, stdio files and caller callbacks the same read, write and seek
 * functions. Descriptors and handles go through repeat_transfer, which joins partial transfers;
 * stdio does that itself, and a callback is asked once. The data variants multiply size by count
 * and pass the result to the plain functions.
 */
#include "core/io/file_primitives.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

// Repeats a partial transfer until n bytes are done or a call gives nothing more.
template <class Transfer> int repeat_transfer(int n, Transfer&& transfer) {
    int done = 0;
    while (done < n) {
        long got = transfer(done, n - done);
        // An error and the end of the file both stop the loop, and the bytes already moved are
        // still counted. An error on the first call therefore gives 0.
        if (got <= 0) break;
        done += int(got);
    }
    return done;
}

int product(int size, int count) {
    // Multiplying in long long avoids int overflow: 65536 x 32768 is 2147483648, one above
    // INT_MAX, so the answer is 0 and nothing is transferred.
    long long total = static_cast<long long>(size) * count;
    return total < 0 || total > INT_MAX ? 0 : int(total);
}

} // namespace

int dReadFile(int descriptor, void* buffer, int n) {
    auto* out = static_cast<char*>(buffer);
    return repeat_transfer(n, [&](int at, int rest) -> long {
        ssize_t got;
        do {
            got = ::read(descriptor, out + at, size_t(rest));
        } while (got < 0 && errno == EINTR);
        return got;
    });
}

int dReadFile(HANDLE handle, void* buffer, int n) {
    auto* out = static_cast<char*>(buffer);
    return repeat_transfer(n, [&](int at, int rest) -> long {
        uint32_t got = 0;
        // A failed call becomes -1 so that repeat_transfer stops.
        return dWin::ReadFile(handle, out + at, uint32_t(rest), &got, nullptr) ? long(got) : -1;
    });
}

int dReadFile(FILE* file, void* buffer, int n) {
    // A negative n would turn into a huge size_t, so it is refused before the cast.
    if (!file || n <= 0) return 0;
    return int(std::fread(buffer, 1, size_t(n), file));
}

// A caller's callback that answers more than it was asked is taken at what was asked, so
// that no stream counts bytes beyond its buffer.
int dReadFile(const dVFile& file, void* buffer, int n) {
    return std::min(file.read(buffer, n), n);
}

int dWriteFile(int descriptor, const void* buffer, int n) {
    auto* in = static_cast<const char*>(buffer);
    return repeat_transfer(n, [&](int at, int rest) -> long {
        ssize_t put;
        // EINTR is retried here, since repeat_transfer would take the -1 as the end of the
        // transfer.
        do {
            put = ::write(descriptor, in + at, size_t(rest));
        } while (put < 0 && errno == EINTR);
        return put;
    });
}

int dWriteFile(HANDLE handle, const void* buffer, int n) {
    auto* in = static_cast<const char*>(buffer);
    return repeat_transfer(n, [&](int at, int rest) -> long {
        uint32_t put = 0;
        return dWin::WriteFile(handle, in + at, uint32_t(rest), &put, nullptr) ? long(put) : -1;
    });
}

int dWriteFile(FILE* file, const void* buffer, int n) {
    if (!file || n <= 0) return 0;
    return int(std::fwrite(buffer, 1, size_t(n), file));
}

int dWriteFile(const dVFile& file, const void* buffer, int n) {
    // The answer is capped at n as in the read form, while a negative answer passes through
    // unchanged.
    return std::min(file.write(buffer, n), n);
}

long dLseekFile(int descriptor, long offset, int whence) {
    // Some systems define further whence values for lseek; the check keeps them out.
    if (whence < 0 || whence > 2) return -1;
    return long(::lseek(descriptor, off_t(offset), whence));
}

long dLseekFile(HANDLE handle, long offset, int whence) {
    if (whence < 0 || whence > 2) return -1;
    // The offset is split into two words that SetFilePointer joins again: -1 becomes high -1 and
    // low 0xFFFFFFFF. The whence values 0 to 2 equal FILE_BEGIN to FILE_END and need no mapping.
    int32_t high = int32_t(offset >> 32);
    uint32_t low = dWin::SetFilePointer(handle, int32_t(uint32_t(offset)), &high, uint32_t(whence));
    // A low word of all ones is a valid position unless the high word marks a failure.
    if (low == INVALID_SET_FILE_POINTER && high == -1) return -1;
    return long((uint64_t(uint32_t(high)) << 32) | low);
}

long dLseekFile(FILE* file, long offset, int whence) {
    if (!file || whence < 0 || whence > 2) return -1;
    if (std::fseek(file, offset, whence) != 0) return -1;
    // fseek reports just success or failure, so the position takes a second call.
    return std::ftell(file);
}

long dLseekFile(const dVFile& file, long offset, int whence) {
    // The callback takes an int offset; a larger one would be changed by the cast and seek to the
    // wrong place.
    if (offset < INT_MIN || offset > INT_MAX) return -1;
    return file.seek(int(offset), whence);
}

int dReadFileData(char* buffer, int size, int count, int descriptor) {
    return dReadFile(descriptor, buffer, product(size, count));
}

int dReadFileData(char* buffer, int size, int count, HANDLE handle) {
    return dReadFile(handle, buffer, product(size, count));
}

int dWriteFileData(const char* buffer, int size, int count, int descriptor) {
    return dWriteFile(descriptor, buffer, product(size, count));
}

int dWriteFileData(const char* buffer, int size, int count, HANDLE handle) {
    return dWriteFile(handle, buffer, product(size, count));
}
