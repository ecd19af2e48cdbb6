#pragma once
// The attribute every file a save makes beside its target carries, on the file's own inode:
// what the file is to the save ("temporary": new bytes being written; "part": a backup being
// copied; "version": a whole version the save's mark names), the identifier of the save that
// made it (save_id.h), the folder it was made in and the file the save writes. The files are
// made private (0600) by this user, so nobody else can set or even read it; a copy of the
// file made elsewhere, or of another target, does not fit. A file whose versions were left to
// the user loses it, and no save ever gives it to a file it did not make.

#include <string>

#include "core/safe_save/file_identity.h"
#include "core/safe_save/save_id.h"

struct dSaveFileTag {
    std::string kind;
    dSaveId save;
    /// The folder the file was made in (device and inode).
    dFileIdentity folder;
    /// The file the save writes; all zero for a save that makes a new file.
    dFileIdentity target;
};

/// Sets the tag on the file open at `fd`; 0 or the errno value (a file system without
/// attributes counts as done).
int dTagSaveFile(int fd, const dSaveFileTag& tag);

/// Takes the tag off the file open at `fd`: the file is the user's from then on. 0 or the
/// errno value.
int dUntagSaveFile(int fd);

/// The tag of the file open at `fd`: 0 with `found` telling whether it has one of ours, or
/// ENOTSUP where the file system keeps no attributes, or another errno value.
int dReadSaveFileTag(int fd, dSaveFileTag* tag, bool* found);

/// The attribute that carries the tag.
inline constexpr const char* dSaveFileAttribute = "user.quor105.save-file";
