#pragma once
// What a save must carry over from the file it replaces to the new file that takes its
// name: owner and group, extended attributes (POSIX ACLs are two of them) and mode. A new
// file made by a rename has none of them otherwise: it belongs to whoever saved it, loses
// the ACL that gave other users their access, and loses its attributes.

#include <sys/stat.h>

/// Gives the file open at `to` what the file at `from` (whose status is `from_status`) has:
/// owner and group where the process may change them (a user who is not root keeps their
/// own), the extended attributes the process may set, and the mode. Attributes the new
/// file has and the old one lacks (an ACL inherited from the folder) are removed. 0, or the
/// errno value of a step that must not be skipped: an ACL that cannot be copied, since the
/// mode alone would give the file's group what the ACL's mask withheld.
int dCopyFileMetadata(const char* from, const struct stat& from_status, int to);
