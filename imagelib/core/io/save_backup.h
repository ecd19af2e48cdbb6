#pragma once
// The backups that in-place saves leave beside a file (see in_place_write.h). A save that
// was cut short, by a crash or a kill, while it wrote new bytes into a file with several
// hard links leaves the file torn and its old bytes whole in "<name>.backup-<pid>-<n>".
// Programs ask for such a backup when they open a file, so that the user learns of it and
// can open or restore it; the next complete save of the file removes the ones that earlier
// saves of this user left.

#include <cstddef>

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// Writes into `backup` (capacity bytes, NUL-terminated) the path of the backup an
/// interrupted save of the file at `path` left beside it; true when there is one. A backup
/// of a save still in progress does not count. With several, the newest is named.
bool dFindSaveBackup(const char* path, char* backup, size_t capacity);

/// Puts the bytes of `backup` back into the file at `path` (in place, so that every hard
/// link of it sees them) and removes the backup; 0, or the errno value of the failure, and
/// the backup then stays.
int dRestoreSaveBackup(const char* path, const char* backup);

/// Whether `entry` is "<name><mark><pid>-<n>" (both numbers in decimal digits), the name a
/// save of `name` gives a file of its own beside it; `pid` then holds the saver's pid.
bool dIsSaveFileOf(const char* entry, const char* name, const char* mark, long* pid = nullptr);

/// Removes the backups beside `path` that interrupted saves of it left: those this user
/// owns whose writer is gone (no process holds them locked and their pid is not running).
void dRemoveStaleSaveBackups(const char* path);

QUOR_API_END
