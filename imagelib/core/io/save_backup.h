#pragma once
// The backups that in-place saves leave (see in_place_write.h). A save that was cut short,
// by a crash or a kill, while it wrote new bytes into a file with several hard links
// leaves the file torn and its old bytes whole in "<name>.backup-<pid>-<n>", with a
// record that ties the backup to the file itself (in this user's state folder, and on the
// backup). Programs settle what saves left before they open a file, through any of its
// names, and ask the user about a torn file only. A backup goes when the file holds its
// bytes again, when it is restored, or, unless the user chose to keep it, when the file has
// been saved whole since; a save never removes a backup that another save left.

#include <cstddef>

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// What settling a file found.
struct dTornFileReport {
    /// The backup to offer: the last whole version of the file, from before the first of
    /// the cut saves that left it as it is.
    char backup[4096];
    /// The backup the last cut save made (the same as `backup` when one save was cut).
    char newest[4096];
    /// How many saves in a row were cut short: 0 when the file is not torn.
    int cut_saves;
    /// The errno value with which this user's state folder could not be read (0 when it
    /// could), and the folder: backups whose records lie there may have been missed.
    int state_error;
    char state_folder[4096];
};

/// Settles, before the file at `path` opens, what interrupted saves of it left. Temporaries
/// and half-copied backups that a save of ours left, beside `path` or beside another name
/// of the file, and that no running save holds, are removed. The backups of the file
/// itself, found through its records or beside the name opened, are removed where the file
/// holds whole the bytes it had before that save (or those the save wrote, when the user
/// did not keep it), or where the file was saved whole since and the user did not keep it.
/// True when saves left the file torn: `report` then names the backups.
bool dSettleSaveBackupsOf(const char* path, dTornFileReport* report);

/// dSettleSaveBackupsOf naming only the backup to offer (`capacity` bytes, NUL-terminated).
bool dSettleSaveBackups(const char* path, char* backup, size_t capacity);

/// Marks the backups that dSettleSaveBackupsOf reported for the torn file at `path` as kept
/// by the user: no later save or settling removes them while the file does not hold their
/// bytes. 0, or the errno value when no mark could be written.
int dKeepSaveBackup(const char* path, const char* backup);

/// Puts the bytes of `backup`, which `dSettleSaveBackupsOf` offered for the file at `path`,
/// back into the file (in place, so that every hard link of it sees them) and removes it
/// with the other backups of the cut saves. The file is locked first, and nothing is
/// written unless it is still torn as it was when the backup was offered. 0, or the errno
/// value of the failure, and then every backup and record stays: ENOENT when `backup` is
/// no backup of that file (or another process settles it just then), ESTALE when it no
/// longer holds the bytes it was made with, EAGAIN when the file was saved since (a save
/// that finished meanwhile is never overwritten).
int dRestoreSaveBackup(const char* path, const char* backup);

/// The folder of this user's records of in-place saves, and the errno value with which the
/// last in-place save on this thread failed there (0 when the folder was not what failed);
/// a save that fails for that reason gives dErrWrite and its error() like any other.
int dSaveStateFolderError(char* folder, size_t capacity);

QUOR_API_END
