#pragma once
// Writing new contents into an existing file without replacing the file itself, for a file
// with more than one hard link (a rename would give only the saved name the new bytes) and
// for another user's file that could not be given back to its owner after a rename.
//
// Both whole versions are on disk before the file changes: the new bytes in a file of the
// save's own (the safe save's temporary), the old ones in a backup beside the file,
// "<name>.backup-<16 random hex digits>", copied as "<that>.part" and named once whole and
// synced. The mark on the file (save_mark.h) names both from before the backup is made,
// and with their digests, synced, before the first byte of the file changes; it goes once
// the new bytes are synced and both copies are removed. A kill at any point leaves the file
// whole, or torn with both versions and the mark that names them.

#include <string>

#include "core/safe_save/save_folder.h"
#include "core/safe_save/save_mark.h"

/// Marks the backup's name, and its part's while it is copied.
inline constexpr const char* dInPlaceBackupMark = ".backup-";
inline constexpr const char* dInPlaceBackupPartSuffix = ".part";

/// What became of the file that held the new bytes.
enum class dNewBytesFile : int {
    removed, ///< the new bytes are in the file: their copy is gone
    yours,   ///< the file was left as it was: the caller's to remove
    kept,    ///< the file is torn and the mark names it: it must stay
};

/// The new bytes an in-place write puts in: open (for reading) at `fd`, a file of a save's
/// own that the mark names as `name`: the safe save's temporary, tagged by `name.save`, or
/// for a restore a whole version of the cut save.
struct dNewBytes {
    int fd = -1;
    dSaveFileName name;
    bool restore = false;
};

/// Writes `source` into the regular file open for reading and writing at `fd`, which the
/// caller has locked (flock), and which lies at `place`. A mark that an earlier save left
/// on the file is settled first: its copies go when the file is whole, and otherwise they
/// are left to the user once the new bytes are in, named by the new mark until then. 0, or
/// the errno value of the failure, and then the file holds its old bytes again (or, when
/// even that failed, it is torn and marked). EAGAIN when the place names another file by
/// the end (it was saved again meanwhile): nothing is removed then.
int dWriteInPlaceLocked(int fd, const dFilePlace& place, const dNewBytes& source,
                        dNewBytesFile* left);

/// Whether the last in-place write on this thread failed after the new bytes had begun to go
/// into the file and the old ones could not be put back: the file is left torn, marked, with
/// both whole versions beside it. Cleared as each save begins (dForgetLeftTorn).
bool dLeftTorn();
void dForgetLeftTorn();
