#pragma once
// Telling that a file was torn by one given in-place save, from its bytes alone: the save
// writes the new bytes from the start, so a save cut short leaves the file as the new bytes
// up to some point and the old ones after it. The record of the save holds the digests of
// the new bytes' prefixes at every step; the backup holds the old bytes. A file that is
// not of that shape was not torn by that save, whatever its device and inode say.

#include "core/io/save_backup_record.h"

/// Fills the record's new-bytes digest, its step and its prefix digests from the new bytes
/// open at `source`; 0, or the errno value of a failed read.
int dDigestOfNewBytes(int source, dSaveBackupRecord* record);

/// Whether the file open at `file` holds what the save of `record` leaves when it is cut
/// short: the new bytes up to a point and, from there on, the old bytes of the backup open
/// at `backup` (neither of them whole: a file that holds either whole is not torn). A record of the
/// first version holds no prefixes: then only the sizes are checked.
bool dTornBy(const dSaveBackupRecord& record, int file, int backup);
