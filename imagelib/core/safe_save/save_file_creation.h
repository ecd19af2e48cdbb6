#pragma once
// How a save makes a file of its own beside the target (the temporary for the new bytes, the
// part of a backup being copied): private (0600), locked and marked as a save's own before
// anybody can find it by name, so that a kill at any moment leaves either no file or one that
// the next save or settling knows for a leftover. Where the file system makes unnamed files
// (O_TMPFILE), the file is made without a name, prepared, and then linked under its name;
// elsewhere it is made under its name and prepared at once, which leaves an unmarked file
// (the user's, for every save after) only if the process dies in that moment.

#include <string>

#include "core/safe_save/unique_fd.h"

/// Runs on the new file's descriptor before it is found by name: 0, or an errno value.
using dSaveFilePreparation = int (*)(int fd, const void* context);

/// Makes a file in the folder open at `folder` without a name, with `prepare(fd, context)`
/// run on it: the descriptor, read-write and locked; or an empty one, with `*error` 0 where
/// the file system makes no unnamed files, else the errno value of the step that failed.
dUniqueFd dCreateUnnamedSaveFile(int folder, dSaveFilePreparation prepare, const void* context,
                                 int* error);

/// Gives the unnamed file open at `fd` the name `name` in the folder open at `folder`: 0, or
/// the errno value (EEXIST when the name is taken; ENOENT without /proc, where linking it
/// needs a privilege).
int dNameSaveFile(int fd, int folder, const std::string& name);

/// Makes the file `name` in the folder open at `folder` so, with `prepare(fd, context)` run
/// on it first. The descriptor, read-write and locked; or an empty one with `*error` set:
/// EEXIST when `name` is taken (or was taken from under a named file before it was
/// locked), else the errno value of the step that failed (a file named already is removed
/// again).
dUniqueFd dCreateSaveFile(int folder, const std::string& name, dSaveFilePreparation prepare,
                          const void* context, int* error);

/// Gives the save's file `from` in the folder open at `folder` the name `to` only where
/// nothing has that name: 0, EEXIST when something has, or the errno value. A file system
/// that cannot refuse to replace in a rename gets a link under the new name (which refuses
/// too), and, where it makes no links either, a rename right after a look that found the
/// name free.
int dRenameSaveFile(int folder, const std::string& from, const std::string& to);
