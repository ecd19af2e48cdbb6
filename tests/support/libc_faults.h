#pragma once
// Faults and pauses put into the C library calls of a save, for the tests of the safe save
// and its backups: the test program defines write, fsync, rename and unlink itself
// (support/libc_faults_impl.h, included by one of its files) and passes each call on (see
// support/libc_interposition.h). Every knob is off by default.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The calls of a save that decide what a power loss leaves, recorded while `recording`:
// "sync <kind>", "rename <kind>" (of the file renamed) and "remove <kind>", the kind being
// "temporary", "backup", "record" or "file", and "sync folder".
extern bool recording;
extern std::vector<std::string> events;

// A write into the file with this inode fails once as a full disk would, after
// `writes_before_failure` writes into it went through.
extern ino_t failing_inode;
extern int writes_before_failure;
// Every write into that file fails from then on, as on a disk that stays full.
extern bool disk_stays_full;

// Reserving space for the file with this inode (fallocate) fails as on a full disk.
extern ino_t unreservable_inode;

// Concurrent writers of the file with this inode meet before their first write into it
// (each says so on `arrived` and waits until `go` closes, or a while at most) and then
// write at different paces: one slow in its first half of writes, one in its second.
extern ino_t paced_inode;
extern bool slow_first;
extern int paced_writes;
extern int arrived;
extern int go;

// The first write into the file with this inode says so on `held_arrived` and waits until
// `held_go` closes.
extern ino_t held_inode;
extern int held_arrived;
extern int held_go;

// The process kills itself as a crash would before its write into the file with this inode
// after `writes_before_kill` writes into it went through.
extern ino_t killing_inode;
extern int writes_before_kill;

// The process kills itself before its write into a backup still being copied after
// `backup_writes_before_kill` writes into it went through (-1: never).
extern int backup_writes_before_kill;

// The process kills itself as it locks a file made for a save (its temporary, then the part of
// its backup being copied, named or not yet) after `save_file_locks_before_kill` such locks
// went through (-1: never): before it can mark the file as a save's own.
extern int save_file_locks_before_kill;

// Linking a file made without a name answers ENOENT, as without /proc: saves then make their
// files under their names.
extern bool unnamed_files_stay_unnamed;

// renameat2 asked not to replace a name answers this errno value (0: never), as a file
// system that cannot refuse to replace does (EINVAL) or a kernel without the call (ENOSYS).
extern int noreplace_refusal;

// Linking a named file under another name (not one made without a name, through /proc)
// answers this errno value (0: never), as a file system without hard links does (EPERM,
// ENOTSUP).
extern int link_refusal;

// The process kills itself when it is about to remove a whole backup: the new bytes are
// in the file then.
extern bool kill_at_backup_removal;

// The process kills itself when it is about to cut the file with this inode to its new
// length: every new byte is written then, and the old ones past them are still there.
extern ino_t truncate_kill_inode;

// The file system keeps no attribute for the mark of an in-place save: setting or reading
// it answers ENOTSUP, as a file system without user attributes does.
extern bool marks_unsupported;

// An fsync or a rename of this kind of file ("backup", "temporary", "file") fails with EIO.
extern std::string failing_step;

// The mode the file had when the save first gave a file its owner (fchown): what another
// user could open it with until then. -1 until a save calls fchown.
extern int mode_at_first_fchown;

// The mode of the file the last renameat gave a new name, as it was in that moment.
extern int mode_at_rename;

// How many times a lock that was tried without waiting was found held by another.
extern std::atomic<int> refused_locks;

// Runs once, as the process tries the lock of the file with this inode without waiting:
// what another user does in the moment between a check and the act that follows it.
extern ino_t lock_hook_inode;
extern void (*lock_hook)();

// The next `fixed_name_draws` draws of 8 random bytes (the random part of a save file's
// name) give `fixed_name_word`: a name somebody could have guessed and made first.
extern int fixed_name_draws;
extern uint64_t fixed_name_word;

// Runs once, just after the process looked at the name `stat_hook_name` in a folder without
// following links (fstatat): what another user does between that look and the open after it.
extern std::string stat_hook_name;
extern void (*stat_hook)();

// Setting the tag of a save's file (dSaveFileAttribute) fails as on a full disk after
// `tag_writes_before_failure` such settings went through (-1: never); `tag_writes` counts them.
extern int tag_writes_before_failure;
extern int tag_writes;

// Runs once, just after the process gave a file made without a name its name (a link from
// /proc/self/fd): what another user does in the moment a save names its temporary.
extern void (*name_hook)();

// The process kills itself as a crash would before the call that changes what is on disk
// (write, fsync, ftruncate, rename, link, unlink, setting or removing an attribute) after
// `calls_before_kill` such calls went through (-1: never); `calls_made` counts them.
extern int calls_before_kill;
extern int calls_made;
// Such a call fails with `call_failure` (an errno value) after `calls_before_failure` of them
// went through (-1: never), and with `failures_persist` every such call after it too, as on a
// failing or full disk (which fails only the calls that take space: writes, syncs, links and
// attributes set).
extern int calls_before_failure;
extern int call_failure;
extern bool failures_persist;

// Setting the mark of an in-place save fails with `mark_failure` (an errno value) after
// `mark_writes_before_failure` such settings went through (-1: never).
extern int mark_writes_before_failure;
extern int mark_failure;

// The disk is full for the mark of an in-place save: setting it and writing a record of it in
// the state folder answer ENOSPC.
extern bool marks_full;

// Tags too are kept by no attribute: with `marks_unsupported`, a file system without user
// attributes.
extern bool tags_unsupported;

namespace libc_faults {
// Saves `bytes` to `path` in place, in a forked child that `arm(inode of path)` sets up to
// be killed partway; whether the child was killed.
bool KilledSave(const std::string& path, const std::string& bytes, void (*arm)(ino_t inode));
} // namespace libc_faults

// Leaves `path`, a file with several hard links, torn as a save of `bytes` killed before it
// cut the file to their length leaves it (the file is longer than `bytes`). Whether the
// child was killed so.
bool TearBeforeTheCut(const std::string& path, const std::string& bytes);

// Leaves `path`, a file with several hard links, torn as a save killed during its in-place
// write leaves it: a forked child saves `size` bytes of `mark` into it and is killed after
// its second write into the file. Whether the child was killed so.
bool TearByAKilledSave(const std::string& path, size_t size, char mark);
