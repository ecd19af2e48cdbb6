#pragma once
// A file held for a save or a settling: saves and settlings of one file, through any of its
// names and in any process, take turns on its lock (flock), which lasts while the
// descriptor is open. Anyone who may read a file may lock it, so the lock is waited for a
// bounded time only: a save then fails with EBUSY ("another program is using the file") and
// an opening goes on without settling.

#include <string>

#include "core/safe_save/unique_fd.h"

/// How long a save or a settling waits for another program to let go of the file.
inline constexpr int dLockWaitMilliseconds = 2000;

/// The regular file `name` in the folder open at `folder`, opened with `flags` without
/// following a link, and locked; closed, with errno set, when it cannot be opened, is no
/// regular file (EINVAL) or stayed locked by another program for the whole wait, or holds a
/// lease another program took (EBUSY).
dUniqueFd dOpenLockedAt(int folder, const std::string& name, int flags);
