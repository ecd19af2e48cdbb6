#pragma once
// Saving a file so that a failure or a crash never destroys what was there: the new bytes go
// to a temporary file beside the target, which is synced and then renamed over it, and the
// folder is synced after the rename, so a power loss leaves either the old or the new file.
//
// The target is the end of the path's chain of symbolic links (the links stay and their
// file gets the new contents); in a sticky folder that others may write, a link is followed
// only where the protected-symlinks rule allows it (its owner is this user or the folder's),
// whatever the kernel's setting. The path is walked once through descriptors (path_walk.h).
// A target the user cannot write, a read-only file or folder, is refused and left as it is.
// Everything beside the target is reached through its folder's descriptor, and a save that
// found no file at the target's name never writes into one that appeared there since. The
// temporary is made without a name (or, where the file system cannot, under its name with
// O_EXCL), private (0600) and tagged as this save's own (save_file_tag.h), so
// a save that dies while it writes leaves nothing; at the commit it is named
// "<name>.save-<16 random hex digits>" and takes the replaced file's owner, group, extended
// attributes, POSIX ACLs and mode, its set-id bits only once it is the file; a new file gets the
// mode the umask or the folder's default ACL gives. A file with more than one hard link is not
// replaced but written in place once the new bytes are complete and synced (see in_place_write.h),
// so that every name of it sees them; so is another user's file that the process could not give
// back to its owner and group. A save holds a lock on its temporary until it ends, and the next
// save of the same target removes the temporaries a crash left (tagged by a save of this user's of
// this target, locked by nobody). Every failure, a failed allocation included, is a status; no
// exception leaves a save.

#include "core/api/quor_api.h"

#include <stdint.h>

/// What became of a save's temporary after an in-place write (in_place_write.h).
enum class dNewBytesFile;
struct dFilePlace;
struct dSaveSurvey;
struct dSaveFileName;
struct dSaveFileTag;

QUOR_API_BEGIN

/// One save of one file: create it, write through `descriptor`, then `commit`. Dropped
/// again, temporary file and all, unless committed.
class dSafeSave {
  public:
    /// The temporary file is open for reading too (InOutData writers and in-place saves
    /// read it back).
    explicit dSafeSave(const char* path);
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
    /// target the user cannot write, ENOSPC for a full disk, ENOMEM for a failed allocation,
    /// EAGAIN when the file was saved by another program while this save wrote into it,
    /// EBUSY when another program held the file's lock for the whole wait, EEXIST when a
    /// file appeared at the name of a new file while it was written.
    int error() const { return error_; }

  private:
    void open_temporary(const char* path);
    /// Makes the temporary under a random name where it cannot be made without one; 0 or the
    /// errno value.
    int make_named_temporary(const dSaveFileTag& tag);
    /// Gives the temporary, made without a name, its random name at the commit; where the
    /// file system cannot link it (no /proc), copies it to a temporary made under its name.
    /// 0 or the errno value.
    int name_temporary();
    int copy_to_named_temporary();
    /// The steps of commit(); 0 or the errno value. `left` says what became of the
    /// temporary (renamed, written into the file, or still the save's own).
    int finish(int fd, dNewBytesFile* left);
    /// Gives the temporary open at `fd` the target's name: over the file there when
    /// `over_file`, else only where nothing has the name (EEXIST when something has).
    int replace(int fd, bool over_file, dNewBytesFile* left);
    /// Marks the file just saved at `fd` with the names of the versions that the file it
    /// replaced carried, for its next opening to name them once.
    void name_at_next_opening(int fd, const dSaveSurvey& replaced) const;
    /// The temporary as a mark names it; 0 or the errno value.
    int temporary_name(dSaveFileName* name) const;
    /// Writes the temporary open at `fd` into the target in place.
    int write_in_place(int fd, dNewBytesFile* left);
    void remove_temporary();

    /// The target's folder and name, and the temporary's name there.
    dFilePlace* place_ = nullptr;
    char* temporary_ = nullptr;
    int descriptor_ = -1;
    int error_ = 0;
    /// Whether a file had the target's name when the save began.
    bool found_file_ = false;
    /// The save's identifier (save_id.h).
    uint64_t id_[2] = {0, 0};
};

QUOR_API_END
