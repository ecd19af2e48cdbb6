#pragma once
// The files a mark names, reached only through their folder's descriptor. The folder is
// opened once and proven by its device and inode; every file in it is opened without
// following links (openat, O_NOFOLLOW), checked, and removed (unlinkat) only while its
// name still names the inode checked, so swapping a folder of the path for a link, or a
// name for another file, between the check and the act reaches nothing else.
//
// A file is a save's own only when it is a regular file of this user, private (no permission
// for group or others) and with one name, whose own tag (save_file_tag.h) names the save the
// mark says made it and the file the mark is on: a save makes its files so, and nobody else
// can write to such a file or set its tag. A file another user may write is never a save's
// file, whatever its tag says; one with a second name counts, but is never removed. A name
// that holds anything else is looked at without opening it, and passed over. Where the file system
// keeps no attributes, the mark itself came from this user's own state folder, and the file must be
// this user's, private and lie in the proven folder.

#include <string>

#include "core/safe_save/file_identity.h"
#include "core/safe_save/save_file_tag.h"
#include "core/safe_save/save_mark.h"
#include "core/safe_save/unique_fd.h"

/// A file a save made, found and proven: its folder and the file, both open.
struct dSaveFileFound {
    dUniqueFd folder;
    dUniqueFd fd;
    std::string name;
    /// Where it was found, for messages.
    std::string path;
    /// Its tag; where the file system keeps no attributes, `tagged` is false.
    dSaveFileTag tag;
    bool tagged = false;
    explicit operator bool() const { return bool(fd); }
};

/// The folder `named` lies in, opened: at the path the mark gives or, when the folder was
/// moved with the file, the folder `opened_path` lies in; either only when it is the folder
/// the mark names (its device and inode). Empty when neither is, with errno ENOENT, or the
/// errno value with which a folder could not be opened just now (no descriptor left).
dUniqueFd dOpenSaveFolder(const dSaveFileName& named, const std::string& opened_path);

/// Opens the file `named` of a save of the file with identity `target` and proves it its
/// own. Empty when it is not there or not proven; `failure` (when given) receives the errno
/// value of an open (of the file or its folder) that failed for another reason than that
/// the file is not there.
dSaveFileFound dOpenSaveFile(const dSaveFileName& named, const dFileIdentity& target,
                             const std::string& opened_path, bool mark_in_state_folder,
                             int* failure = nullptr);

/// Whether the file open at `fd` has a name besides its own (or cannot be looked at).
bool dLinkedElsewhere(int fd);

/// Removes the file `name` in the folder open at `folder`, which is open at `fd`, when no
/// running save holds it, the name still names it and it has no other name. Whether it was
/// removed.
bool dRemoveSaveFile(int folder, const std::string& name, int fd);
bool dRemoveSaveFile(const dSaveFileFound& found);

/// Whether the name `name` in the folder open at `folder` names the file open at `fd`.
bool dNameNamesFile(int folder, const std::string& name, int fd);

/// Where a file lies: its folder, open, and its name there.
struct dFilePlace {
    dUniqueFd folder;
    std::string folder_path;
    std::string name;
    std::string path() const { return folder_path == "/" ? "/" + name : folder_path + "/" + name; }
};

/// The place of the file at `path`, reached through descriptors with its links followed
/// as path_walk.h says; 0 or the errno value (EISDIR when the path ends in a folder).
int dPlaceOf(const char* path, dFilePlace* place);
