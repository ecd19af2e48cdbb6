#pragma once
// Saving a file so that a failure or a crash never destroys what was there: the new bytes go
// to a temporary file beside the target, which is synced and then renamed over it, and the
// folder is synced after the rename, so a power loss leaves either the old or the new file.
//
// The target is the end of the path's chain of symbolic links (the links stay and their
// file gets the new contents). A target the user cannot write, a read-only file or folder,
// is refused and left as it is. The new file keeps the owner and group (where the process
// may set them), the extended attributes and POSIX ACLs, and the mode of the file it
// replaces; a new file follows the umask. A file with more than one hard link is not
// replaced but written in place once the new bytes are complete and synced (see
// in_place_write.h), so that every name of it sees them; so is another user's file that
// the process could not give back to its owner and group after a rename. A save removes
// only what its own run made: the backups that earlier, interrupted in-place saves left are
// settled when the file opens (save_backup.h). A save holds a lock on its temporary file
// until it ends and marks it as its own, so the next save of the same target recognises
// temporaries that a crash left behind (named "<name>.save-<pid>-<n>", marked, and locked
// by nobody) and removes them; a save into a hard-linked file records its temporary, so
// that they are found through every name of the file.

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// One save of one file: create it, write through `descriptor`, then `commit`. Dropped
/// again, temporary file and all, unless committed.
class dSafeSave {
  public:
    /// read_write opens the temporary file for reading too (for InOutData writers).
    explicit dSafeSave(const char* path, bool read_write = false);
    dSafeSave(const dSafeSave&) = delete;
    dSafeSave& operator=(const dSafeSave&) = delete;
    ~dSafeSave();

    /// The temporary file's descriptor; -1 when the target is refused or the file could not
    /// be created (`error` says why).
    int descriptor() const { return descriptor_; }
    /// Syncs the file, renames it over the target (or writes it into a hard-linked target)
    /// and syncs the folder; 0, or dErrWrite when a step fails (the old file then stands
    /// unless the folder's sync was what failed).
    int commit();
    /// The errno value of the first failure, 0 when there was none: EACCES or EROFS for a
    /// target the user cannot write, ENOSPC for a full disk.
    int error() const { return error_; }

  private:
    char* target_ = nullptr;
    char* temporary_ = nullptr;
    int descriptor_ = -1;
    int error_ = 0;
    /// The replaced file's mode, -1 for a new file.
    int mode_ = -1;
    /// The new file could not take the replaced file's owner and group: the new bytes are
    /// written into it in place of a rename.
    bool in_place_ = false;
    /// The record of the temporary of a save into a hard-linked file, locked while it runs.
    char* record_ = nullptr;
    int record_fd_ = -1;
    void drop_record();
};

QUOR_API_END
