#include "platform/save/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "core/io/outside_file.h"
#include "core/safe_save/safe_save.h"
#include "core/safe_save/save_backup.h"
#include "platform/save/shown_text.h"

namespace platform {

namespace {

int write_all(int descriptor, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += size_t(n);
    }
    return 0;
}

ReplaceFileWriter writer = write_all;

constexpr size_t kCopyBlock = 64 * 1024;

/// Writes what is left of the file open at `source` through the writer; 0 or the errno value.
int copy_from(int source, int descriptor) {
    std::vector<uint8_t> block(kCopyBlock);
    for (;;) {
        const ssize_t n = ::read(source, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (const int error = writer(descriptor, std::span(block.data(), size_t(n)))) return error;
    }
}

/// The source opened for a copy: a regular file only, opened without waiting for a lease.
int open_source(const std::filesystem::path& source, int& error) {
    const int fd = dOpenOutsideFile(source.c_str(), O_RDONLY);
    struct stat st;
    error = fd < 0 ? errno : ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (error != 0 && fd >= 0) ::close(fd);
    return error == 0 ? fd : -1;
}

/// Why a save failed, from its errno value.
std::string cause_of(int error) {
    char folder[PATH_MAX];
    // The state folder failed, not the file's own: it is named, with what is wrong with it.
    if (const int state = dSaveStateFolderError(folder, sizeof folder);
        state != 0 && state == error) {
        const std::string place = std::string("the folder ") + ShownPathText(folder) +
                                  ", where saves into files with several names keep their marks "
                                  "on disks without file attributes, ";
        switch (state) {
        case EACCES:
        case EPERM:
        case EROFS:
            return place + "is read-only";
        case ENOSPC:
        case EDQUOT:
            return place + "is on a full disk";
        default:
            return place + "cannot be written (" + std::strerror(state) + ")";
        }
    }
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return "the file or its folder is read-only";
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EBUSY:
        return "another program is using the file";
    case EEXIST:
        return "another file appeared at this name";
    default:
        return "the file cannot be written";
    }
}

} // namespace

std::string SaveFailureText(int error) {
    // The new bytes had begun to go in and the old ones could not be put back: the file is
    // torn, and the user learns that both whole versions wait beside it.
    if (dLastSaveLeftFileTorn())
        return cause_of(error) +
               ", and the file was left half-written: both whole versions are kept beside it, "
               "and opening it asks which one to keep";
    return cause_of(error);
}

void SetReplaceFileWriter(ReplaceFileWriter replacement) {
    writer = replacement ? replacement : write_all;
}

bool ReplaceFileContents(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                         int* error) {
    dSafeSave save(file.c_str());
    int failure = save.error();
    if (save.descriptor() >= 0) {
        failure = writer(save.descriptor(), bytes);
        if (failure == 0 && save.commit() != 0) failure = save.error();
    }
    if (error) *error = failure;
    return failure == 0;
}

bool ReplaceFileWithCopy(const std::filesystem::path& file, const std::filesystem::path& source,
                         int* error) {
    int failure = 0;
    const int from = open_source(source, failure);
    if (from >= 0) {
        dSafeSave save(file.c_str());
        failure = save.error();
        if (save.descriptor() >= 0) {
            failure = copy_from(from, save.descriptor());
            if (failure == 0 && save.commit() != 0) failure = save.error();
        }
        ::close(from);
    }
    if (error) *error = failure;
    return failure == 0;
}

} // namespace platform
