#pragma once
// The wait for the lock on a settings root's folder. The programs of this user hold the lock
// while they write the root's file, each briefly, so the wait goes on while the file keeps
// changing; it ends once the file has not changed for the time given, as when another
// program holds the lock without writing.

#include <chrono>
#include <filesystem>
#include <functional>

namespace platform {

/// The clock the wait is measured by: the steady clock in the programs.
using LockWaitClock = std::function<std::chrono::steady_clock::time_point()>;

/// Takes the exclusive lock on `fd`, the folder of the root file `file`, trying again every
/// 10 ms: 0; EBUSY once the file has not changed for `wait` by `now`; else the errno value
/// of the lock.
int LockFolderWhileFileChanges(int fd, const std::filesystem::path& file,
                               std::chrono::milliseconds wait,
                               const LockWaitClock& now = std::chrono::steady_clock::now);

} // namespace platform
