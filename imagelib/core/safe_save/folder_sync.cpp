/*
 * Opens the folder itself, because fsync takes a descriptor, not a path.
 */
#include "core/safe_save/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/safe_save/path_parts.h"

int dSyncFolderOf(const std::string& path) {
    const int fd = ::open(dFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // Settled before the close, which may overwrite errno.
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result;
}
