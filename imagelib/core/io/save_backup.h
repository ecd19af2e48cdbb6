#pragma once
// The backups that in-place saves leave (see in_place_write.h). A save that was cut short,
// by a crash or a kill, while it wrote new bytes into a file with several hard links
// leaves the file torn and its old bytes whole in "<name>.backup-<pid>-<n>", with a
// record that ties the backup to the file itself. Programs settle what saves left before
// they open a file, through any of its names, and ask the user about a torn file only.

#include <cstddef>

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// Settles, before the file at `path` opens, what interrupted saves of it left. Temporaries
/// and half-copied backups beside `path` that no running save holds are removed. The
/// backups of the file itself, found through any of its names, are removed where the file
/// holds whole either the bytes it had before that save or those the save wrote. True
/// when a save left the file torn, holding neither: `backup` (capacity bytes,
/// NUL-terminated) then names the backup, which holds the whole file as it was before that
/// save (the newest such backup, when there are several).
bool dSettleSaveBackups(const char* path, char* backup, size_t capacity);

/// Puts the bytes of `backup`, which `dSettleSaveBackups` named for the file at `path`,
/// back into the file (in place, so that every hard link of it sees them) and removes the
/// backup. 0, or the errno value of the failure, and the backup then stays: ENOENT when
/// `backup` is no backup of that file (or another process settles it just then), ESTALE
/// when it no longer holds the bytes it was made with.
int dRestoreSaveBackup(const char* path, const char* backup);

QUOR_API_END
