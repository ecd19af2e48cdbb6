/*
 * Replaces a file's contents through a dSafeSave. ReplaceFileContents hands the bytes to the
 * current writer and commits the save when that writer returned 0; a failure comes back as an
 * errno value.
 */
#include "platform/replace_file.h"

#include <unistd.h>

#include <cerrno>

#include "core/io/safe_save.h"

namespace platform {

namespace {

int write_all(int descriptor, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        // Interrupted before a byte went out: done is unchanged, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += size_t(n);
    }
    return 0;
}

ReplaceFileWriter writer = write_all;

} // namespace

void SetReplaceFileWriter(ReplaceFileWriter replacement) {
    writer = replacement ? replacement : write_all;
}

bool ReplaceFileContents(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                         int* error) {
    dSafeSave save(file.c_str());
    int failure = save.error();
    // Without a descriptor, the error from opening the save is the result.
    if (save.descriptor() >= 0) {
        failure = writer(save.descriptor(), bytes);
        if (failure == 0 && save.commit() != 0) failure = save.error();
    }
    if (error) *error = failure;
    return failure == 0;
}

} // namespace platform
