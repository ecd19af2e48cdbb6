#pragma once
// Settling, before a file opens, what an in-place save of it that was cut short left
// (in_place_write.h): the mark on the file names the save's two whole versions, the backup
// of the old bytes and the new bytes the save was writing. A file that holds either whole
// is settled without a word; a torn one (the new bytes up to a point, the old ones after
// it) is reported, and the user chooses; a file written since by somebody else keeps both
// versions beside it, named once. Nothing is removed that the file's mark does not name,
// and nothing another user could have put beside the file is trusted.

#include <cstddef>

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// What settling a file found.
struct dTornFileReport {
    /// The whole version from before the cut save, and the whole version it was writing.
    char before[4096];
    char saved[4096];
    /// Whole versions that saves cut short before it left to the user, one path a line.
    char earlier[8192];
    /// Not torn, but written since a save was cut short (or a version is missing): the
    /// versions named above were left to the user where they are, to be said once.
    int changed;
    /// The errno value with which this user's state folder could not be read (0 when it
    /// could), and the folder: the mark of a file on a file system without attributes may
    /// have been missed.
    int state_error;
    char state_folder[4096];
    /// Another program held the file's lock for the whole wait: nothing was settled now.
    int busy;
    /// Torn, but this user may not write the file: the versions named above are told, not
    /// offered.
    int read_only;
    /// A save of the file was cut short, but its versions, made in the folder `made_in`,
    /// cannot be reached through this name (that folder moved): nothing was settled.
    int unreachable;
    char made_in[4096];
};

/// Settles, before the file at `path` opens, what interrupted saves of it left: the
/// temporaries and backup parts beside `path` that a save of this user's left and no
/// running save holds, and the copies the file's mark names and that prove themselves its
/// save's own. True when the file is torn and this user may write it: `report` then names
/// both versions, which stay until the user chooses.
bool dSettleSaveBackupsOf(const char* path, dTornFileReport* report);

/// Leaves both versions of the torn file at `path`, whose version from before the save is
/// `before`, to the user: they stay where they are, no save or settling removes them, and
/// the file opens as it is from then on. 0, or the errno value: EAGAIN when the file is no
/// longer torn, ENOENT when `before` is not its backup.
int dKeepSaveBackup(const char* path, const char* before);

/// The two versions of a torn file: the one from before the cut save, and the one it was
/// writing.
enum dTornVersion { dTornBefore = 0, dTornSaved = 1 };

/// Puts the version `which` of the torn file at `path`, which dSettleSaveBackupsOf named
/// `version`, into the file as a save would (in place, under the file's lock, synced, behind
/// a backup of the torn bytes) and removes that copy; the other version is left to the user.
/// The version is the file its own tag proves to be that version now, and it must still be
/// at `version`. Nothing is written unless the file is still torn as it was, and nothing is
/// removed unless `path` still names the file written. 0, or the errno value of the failure,
/// and then both versions stay: EAGAIN when the file was saved again meanwhile (no longer
/// torn, or replaced), ENOENT when that version is no longer at `version` (renamed meanwhile).
int dRestoreSaveBackup(const char* path, const char* version, dTornVersion which);

/// The folder where marks are kept for file systems without attributes, and the errno value
/// with which the last save on this thread failed there (0 when it was not what failed).
int dSaveStateFolderError(char* folder, size_t capacity);

/// Whether the last save on this thread failed after its new bytes had begun to go into the
/// file and the bytes from before could not be put back (a full disk, say): the file is left
/// half-written, both whole versions stay beside it, and opening it asks which to keep.
int dLastSaveLeftFileTorn();

QUOR_API_END
