#pragma once
// Writing new contents into an existing file without replacing the file itself, for a file
// with more than one hard link: a rename would give only the saved name the new bytes and
// leave every other name on the old file. Before the file is overwritten its bytes are
// copied to a synced backup beside it, so a failed write can put them back; the backup is
// removed once the new bytes are written and synced, or once the old ones are back. The
// target is locked (flock) for the whole write, so concurrent writers take turns.

/// Marks the backup's name: "<name>.backup-<pid>-<n>".
inline constexpr const char* dInPlaceBackupMark = ".backup-";

/// Copies the whole file `source` (complete and synced) over the contents of the regular
/// file `target` and syncs it. 0, or the errno value of the failure; the target
/// then holds its old bytes again (or, when even putting them back failed, they stand in
/// the backup beside it, which is then kept).
int dWriteInPlace(const char* target, const char* source);
