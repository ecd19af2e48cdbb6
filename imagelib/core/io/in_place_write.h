#pragma once
// Writing new contents into an existing file without replacing the file itself, for a file
// with more than one hard link: a rename would give only the saved name the new bytes and
// leave every other name on the old file. Before the file is overwritten its bytes are
// copied to a backup beside it, which takes its final name only once it is whole and
// synced, and a record of the file's identity and of its old and new bytes is written
// (save_backup_record.h); so an interruption leaves either no backup or a whole one that
// is known to belong to this file. The backup and its record are removed once the new
// bytes are written and synced, or once the old ones are back. The target is locked
// (flock) for the whole write, so concurrent writers take turns; the backup and the record
// are locked while the save runs.

/// Marks the backup's name: "<name>.backup-<pid>-<n>", written first as
/// "<name>.backup-<pid>-<n>.part".
inline constexpr const char* dInPlaceBackupMark = ".backup-";
inline constexpr const char* dInPlaceBackupPartSuffix = ".part";

/// Copies the whole file `source` (complete and synced) over the contents of the regular
/// file `target` and syncs it. 0, or the errno value of the failure; the target
/// then holds its old bytes again (or, when even putting them back failed, they stand in
/// the backup beside it, which is then kept with its record).
int dWriteInPlace(const char* target, const char* source);

/// The same for the regular file `target` open (read and write) at `fd`, which the caller
/// has locked (flock) already, with the new bytes open at `source`.
int dWriteInPlaceLocked(int fd, const char* target, int source);
