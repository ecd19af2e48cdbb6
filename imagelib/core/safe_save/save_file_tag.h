#pragma once
// The attribute every file a save makes beside its target carries, on the file's own inode:
// what the file is to the save ("temporary": new bytes being written; "part": a backup being
// copied; "version": a whole version), the identifier of the save that made it (save_id.h),
// the folder it was made in and the file the save writes. A whole version also says which
// bytes it holds ("old": the file as it was before its save; "new": what its save writes)
// with their digest, and the backup of the old bytes the digest of the bytes its save
// writes over them. The files are made private (0600) by this user, so nobody else can set
// or even read it: what a save did is read from these tags, never from the mark on the file,
// which anyone who may write the file can change. A copy of the file made elsewhere, or of
// another target, does not fit. A file whose versions were left to the user loses it, and
// no save ever gives it to a file it did not make.

#include <string>

#include "core/safe_save/content_digest.h"
#include "core/safe_save/file_identity.h"
#include "core/safe_save/save_id.h"

/// The kinds of a save's files.
inline constexpr const char* dSaveFileTemporary = "temporary";
inline constexpr const char* dSaveFilePart = "part";
inline constexpr const char* dSaveFileVersion = "version";

/// The bytes a whole version holds.
enum class dVersionRole { unknown, old_bytes, new_bytes };

struct dSaveFileTag {
    std::string kind;
    dSaveId save;
    /// The folder the file was made in (device and inode).
    dFileIdentity folder;
    /// The file the save writes; all zero for a save that makes a new file.
    dFileIdentity target;
    /// For a whole version: which bytes, and their digest. Unknown in the tags of saves made
    /// before versions carried them: such a version is never removed.
    dVersionRole role = dVersionRole::unknown;
    dContentDigest bytes{};
    /// For the old bytes: the digest of the bytes the save writes over them.
    dContentDigest writes{};

    /// Whether the tag says the file holds a whole version whose bytes it knows.
    bool whole() const { return kind == dSaveFileVersion && role != dVersionRole::unknown; }
    /// Whether the file is no version at all: a temporary or a part, whose save never
    /// changed the file it was made for.
    bool partial() const { return kind == dSaveFileTemporary || kind == dSaveFilePart; }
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

/// The tag as text, and back; false for text that is no tag of ours.
std::string dSaveFileTagText(const dSaveFileTag& tag);
bool dParseSaveFileTag(std::string text, dSaveFileTag* tag);

/// The attribute that carries the tag.
inline constexpr const char* dSaveFileAttribute = "user.quor105.save-file";
