#pragma once
// A file held for a save or a settling: saves and settlings of one file, through any of its
// names and in any process, take turns on its lock (flock), which lasts while the
// descriptor is open.

#include <string>

#include "core/safe_save/unique_fd.h"

/// The regular file at `path` (its links followed unless `flags` says O_NOFOLLOW) opened
/// with `flags` and locked; closed, with errno set, when it cannot be, or is no regular
/// file (EINVAL).
dUniqueFd dOpenLocked(const char* path, int flags);

/// Whether `path` still names the file open at `fd`: a save by rename puts a new file under
/// the name, and what was written into the old one is then nobody's.
bool dPathNamesFile(const char* path, int fd);
