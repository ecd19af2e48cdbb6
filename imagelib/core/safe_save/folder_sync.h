#pragma once
// Syncing the folder that holds a file, so that a name just made, changed or removed in it
// outlasts a power loss: the safe save after its rename, the in-place write after its
// backup.

#include <string>

/// Syncs the folder of `path` ("." for a bare name, "/" for a name at the root); 0, or the
/// errno value of the failure. A file system that cannot sync a folder at all says so with
/// EINVAL, which counts as synced.
int dSyncFolderOf(const std::string& path);
