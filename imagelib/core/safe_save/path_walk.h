#pragma once
// A path walked one name at a time through descriptors, as a save and a settling reach the
// file they act on: each name is opened from the folder held before it without following a
// link (openat, O_PATH | O_NOFOLLOW), so what was checked is what is used, and no folder of
// the path swapped for a link afterwards leads anywhere else. A symbolic link met on the way
// is read from its own descriptor (readlinkat) and followed only as the protected-symlinks
// rule allows, whatever the kernel's own setting: in a sticky folder that everybody may
// write, only a link of this user's or of the folder's owner is followed, so another user
// cannot point a save there. ".." steps back to the folder the walk came from.

#include <string>

#include "core/safe_save/unique_fd.h"

/// Walks `path` (relative paths from the working folder) to its last name, following every
/// link on it, that of the last name too: `folder` receives the folder that name lies in,
/// open for reading, `folder_path` that folder's path with every link resolved, and `name`
/// the name, which need not exist; an empty `name` when the path ends in a folder (at "/",
/// ".", ".."). 0, or the errno value: EACCES for a link the rule does not follow, ELOOP for
/// a chain of more than 40 links, ENOTDIR for a name on the way that is no folder.
int dWalkPath(const std::string& path, dUniqueFd* folder, std::string* folder_path,
              std::string* name);

/// The folder at `path`, reached as dWalkPath reaches it and opened for reading; empty,
/// with errno set, when it cannot be.
dUniqueFd dOpenWalkedFolder(const std::string& path);
