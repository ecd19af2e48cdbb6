#pragma once
// The files a save makes beside its target for the time it runs: the temporary that takes
// the new bytes, "<name>.save-<16 random hex digits>", and the part of an in-place save's
// backup still being copied, "<name>.backup-<16 random hex digits>.part". A running save
// holds each locked and tags it as its own ("temporary", "part"; save_file_tag.h). One that
// carries such a tag for this folder and this target, belongs to this user, and that nobody
// holds was left by a crash and is worth nothing: the target was not touched while it was
// written. A whole version that the mark of an in-place save names ("version") is no
// leftover, and a file without the tag is the user's, whatever its name.

#include <string>

#include "core/safe_save/save_folder.h"

/// Marks the temporary's name: "<name>.save-<16 hex digits>".
inline constexpr const char* dSaveTemporaryMark = ".save-";

/// Whether `entry` is "<name><mark><16 hex digits>", the name a save of `name` gives a file
/// of its own beside it.
bool dIsSaveFileOf(const char* entry, const char* name, const char* mark);

/// Removes the temporaries and backup parts beside the target at `place` that a save of
/// this user's left and no running save holds.
void dRemoveStaleSaveFiles(const dFilePlace& place);
