#pragma once
// The mark of an in-place save, kept on the file itself. A save into a file with several
// hard links writes the new bytes into the file, so a kill in the middle leaves the file
// part new, part old. Before the first byte of the file changes, both whole versions are on
// disk (the save's temporary holds the new bytes, a backup beside the file the old ones)
// and the mark on the file's inode names them, with the digests of both; the mark goes only
// once the new bytes are synced. So whatever name, folder or state folder the file is
// opened through, the mark is found; a new file that reuses the inode has none; and only a
// user who may write the file can set it.
//
// The mark is an extended attribute of the file. A file system without user attributes
// (or one that cannot hold a mark this long) keeps it as a record in this user's state
// folder instead, named by the file's device and inode and checked against its birth time
// and generation where the file system tells them.

#include <string>
#include <vector>

#include "core/safe_save/content_digest.h"

struct dSaveMark {
    /// False while the save has named its files but not yet changed the file; true once both
    /// whole versions are on disk and the file may hold any mix of them.
    bool writing = false;
    /// Absolute paths of the whole new bytes (the save's temporary) and of the whole old
    /// bytes (the backup).
    std::string temporary;
    std::string backup;
    /// Known once writing.
    dContentDigest old_bytes;
    dContentDigest new_bytes;
    /// Whole versions that earlier saves cut short left and that this save left to the
    /// user; a few at most (the newest), for the question to name them.
    std::vector<std::string> earlier;
    /// The save cut short whose torn bytes this save found in the file (its two whole
    /// versions, among `earlier`, with their digests): should this save die before it
    /// changes the file, the file is still that save's torn file, and that save's mark goes
    /// back on it. Empty paths when the file was not torn.
    std::string cut_temporary;
    std::string cut_backup;
    dContentDigest cut_old_bytes;
    dContentDigest cut_new_bytes;
    /// Read from this user's state folder rather than from the file (not part of the text).
    bool in_state_folder = false;
};

/// How many earlier versions a mark names at most.
inline constexpr size_t dMaxEarlierVersions = 8;

/// The mark as text, and back; false for text that is no mark of ours.
std::string dSaveMarkText(const dSaveMark& mark);
bool dParseSaveMark(std::string text, dSaveMark* mark);

/// Puts `mark` on the file open (for writing) at `fd`, replacing the one it had; a writing
/// mark is synced with the file before this returns. 0, or the errno value of the failure
/// (dLastStateFolderError names the state folder when that was what failed).
int dPutSaveMark(int fd, const dSaveMark& mark);

/// The mark on the file open at `fd`: 0 with `found` telling whether it has one, or the
/// errno value with which the state folder could not be read.
int dGetSaveMark(int fd, dSaveMark* mark, bool* found);

/// Removes the file's mark; 0, or the errno value of the failure.
int dRemoveSaveMark(int fd);

/// The folder of this user's marks for file systems without user attributes:
/// "$XDG_STATE_HOME/quor105/save-marks", or below "~/.local/state" when XDG_STATE_HOME names
/// no absolute folder; empty when neither can be named.
std::string dSaveStateFolder();

/// The errno value with which the state folder refused the last mark this thread wrote
/// there (0 when it did not), and the folder.
int dLastStateFolderError(std::string* folder);
void dClearStateFolderError();

/// The extended attribute that carries the mark, and the one that marks the files a save
/// makes beside its target: "temporary" (new bytes being written), "part" (a backup being
/// copied) and "version" (a whole version a mark names).
inline constexpr const char* dSaveMarkAttribute = "user.quor105.save-mark";
inline constexpr const char* dSaveFileAttribute = "user.quor105.save-file";
