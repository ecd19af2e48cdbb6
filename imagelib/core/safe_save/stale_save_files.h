#pragma once
// The files a save makes beside its target for the time it runs: the temporary that takes
// the new bytes, "<name>.save-<pid>-<n>", and the part of an in-place save's backup still
// being copied, "<name>.backup-<pid>-<n>.part". A running save holds each locked and marks
// it as its own ("temporary", "part"); one that carries that mark, belongs to this user or
// to the target's owner, and that nobody holds was left by a crash and is worth nothing:
// the target was not touched while it was written. A whole version that the mark of an
// in-place save names ("version") is no leftover, and a file without the mark is the
// user's, whatever its name.

#include <string>

/// Marks the temporary's name: "<name>.save-<pid>-<n>".
inline constexpr const char* dSaveTemporaryMark = ".save-";

/// Whether `entry` is "<name><mark><pid>-<n>" (both numbers in decimal digits), the name a
/// save of `name` gives a file of its own beside it; `pid` then holds the saver's pid.
bool dIsSaveFileOf(const char* entry, const char* name, const char* mark, long* pid = nullptr);

/// Removes the temporaries and backup parts beside `target` that a save of ours left and no
/// running save holds.
void dRemoveStaleSaveFiles(const std::string& target);
