/*
 * Flushes the folder that holds a path to disk, so that a created or renamed entry survives a
 * crash, and answers 0 or an errno value.
 */
#include "core/io/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int dSyncFolderOf(const std::string& path) {
    // "a/b" gives "a", "/b" gives "/", and a bare name gives the current folder.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // EINVAL means the file system cannot sync a folder, which counts as success. The result is
    // saved before close can change errno.
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result;
}
