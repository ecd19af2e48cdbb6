#pragma once
// The mark of an in-place save, kept on the file itself. A save into a file with several
// hard links writes the new bytes into the file, so a kill in the middle leaves the file
// part new, part old. Before the first byte of the file changes, both whole versions are on
// disk (the save's temporary holds the new bytes, a backup beside the file the old ones)
// and the mark on the file's inode names them, with the digests of both; the mark goes only
// once the new bytes are synced. So whatever name, folder or state folder the file is
// opened through, the mark is found, and a new file that reuses the inode has none.
//
// A mark is text that whoever may write the file could have set, and that copies of the
// file (`cp -a`, backups) carry along. So it proves nothing by itself: it carries the
// identity of the inode it was set on (a copy is another inode) and the identifier of the
// save that set it, and names its files by name within their folder, each with the
// identifier of the save that made it; a file is acted on only when its own attribute
// (save_file_tag.h) names that save and this file (save_folder.h).
//
// The mark is an extended attribute of the file. A file system without user attributes
// (or one that cannot hold a mark this long) keeps it as a record in this user's state
// folder instead, named by the file's device and inode and checked against its birth time
// and generation where the file system tells them.

#include <string>
#include <vector>

#include "core/safe_save/content_digest.h"
#include "core/safe_save/file_identity.h"
#include "core/safe_save/save_file_tag.h"
#include "core/safe_save/save_id.h"

/// A file a save made, as a mark names it: by name in the folder it was made in (where that
/// folder was, and its device and inode, which prove it when found), with the identifier of
/// the save that made it.
struct dSaveFileName {
    dSaveId save;
    std::string folder;
    dFileIdentity folder_id;
    std::string name;
    /// What a whole version holds, as its tag said when the mark named it: a mark in this
    /// user's state folder, where files carry no tags, is all that tells it.
    dVersionRole role = dVersionRole::unknown;
    dContentDigest bytes;
    dContentDigest writes;
    bool empty() const { return name.empty(); }
    /// The path it had when it was made, for messages.
    std::string path() const { return folder == "/" ? "/" + name : folder + "/" + name; }
};

struct dSaveMark {
    /// The save that set the mark, and the inode it set it on.
    dSaveId save;
    dFileIdentity file;
    /// False while the save has named its files but not yet changed the file; true once both
    /// whole versions are on disk and the file may hold any mix of them.
    bool writing = false;
    /// The save puts back a whole version of a cut save (Restore Before, Finish the Save):
    /// its new bytes are that version, a file of the cut save's, which stays until they are in.
    bool restore = false;
    /// The whole new bytes (the save's temporary, or for a restore the chosen version) and the
    /// whole old bytes (the backup).
    dSaveFileName temporary;
    dSaveFileName backup;
    /// Known once writing.
    dContentDigest old_bytes;
    dContentDigest new_bytes;
    /// Whole versions that earlier saves cut short left, which stay beside the file until
    /// it is whole and they are the user's; a few at most (the newest).
    std::vector<dSaveFileName> earlier;
    /// The save cut short whose torn bytes this save found in the file (its two whole
    /// versions, among `earlier`, with their digests). Where the file system keeps tags,
    /// they tell what each version is; where it keeps none, these lines do.
    dSaveId cut_save;
    dSaveFileName cut_temporary;
    dSaveFileName cut_backup;
    dContentDigest cut_old_bytes;
    dContentDigest cut_new_bytes;
    /// Read from this user's state folder rather than from the file (not part of the text).
    bool in_state_folder = false;

    bool has_cut() const { return !cut_save.empty(); }
};

/// How many earlier versions a mark names at most: the two of each of 32 saves cut short in a
/// row.
inline constexpr size_t dMaxEarlierVersions = 64;

/// Keeps the newest dMaxEarlierVersions of `earlier` (the newest come first).
void dKeepNewestEarlier(std::vector<dSaveFileName>* earlier);

/// The mark as text, and back; false for text that is no mark of ours.
std::string dSaveMarkText(const dSaveMark& mark);
bool dParseSaveMark(std::string text, dSaveMark* mark);

/// Puts `mark` on the file open (for writing) at `fd`, replacing the one it had; a writing
/// mark is synced with the file before this returns. Where it must go to the state folder,
/// the record is written and synced before the attribute it replaces goes, so a failure
/// leaves the mark the file had. 0, or the errno value of the failure (ENOSPC for a full
/// disk; dLastStateFolderError names the state folder when that was what failed).
int dPutSaveMark(int fd, const dSaveMark& mark);

/// The mark on the file open at `fd`: 0 with `found` telling whether it has one, or the
/// errno value with which the state folder could not be read.
int dGetSaveMark(int fd, dSaveMark* mark, bool* found);

/// Removes the file's mark; 0, or the errno value of the failure.
int dRemoveSaveMark(int fd);

/// The folder of this user's marks for file systems without user attributes:
/// "$XDG_STATE_HOME/quor105/save-marks", or below "~/.local/state" when XDG_STATE_HOME names
/// no absolute folder; empty when neither can be named. It is used only where no other user
/// can reach it (EACCES otherwise): every folder on its way root's or this user's and
/// writable by nobody else (but root's sticky folders), and itself this user's alone.
std::string dSaveStateFolder();

/// The errno value with which the state folder refused the last mark this thread wrote
/// there (0 when it did not), and the folder.
int dLastStateFolderError(std::string* folder);
void dClearStateFolderError();

/// Whether this user was told already of the save `save` of the file `file`, which it cannot
/// settle (it may not write the file); notes in the state folder that it is told now.
bool dAlreadyTold(const dFileIdentity& file, const dSaveId& save);

/// The extended attribute that carries the mark.
inline constexpr const char* dSaveMarkAttribute = "user.quor105.save-mark";
