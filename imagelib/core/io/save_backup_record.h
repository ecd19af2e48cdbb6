#pragma once
// The records that tie the backup of an in-place save to the file it belongs to. A file
// with several hard links has no one name, so a backup found by the name being opened
// would be missed through the other names; the record is kept in a folder of this user's
// instead, named by the file's device and inode, and says where the backup lies and what
// the file's bytes were before and after the save. A record is written, synced and locked
// before the file is touched and stays locked while its save runs; the save removes it
// once the file is whole again.

#include <cstdint>
#include <functional>
#include <string>

#include "core/io/content_digest.h"

/// Which file a record belongs to: device and inode, and the birth time where the file
/// system keeps one (0 otherwise), so that an inode number given again to a new file is
/// not taken for the old one.
struct dFileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t birth_seconds = 0;
    int64_t birth_nanoseconds = 0;
    /// Whether both name the same file; a birth time known on one side only is no proof.
    bool same_file(const dFileIdentity& other) const;
};

/// The identity of the file open at `fd`; 0, or the errno value of the failure.
int dIdentityOf(int fd, dFileIdentity* identity);
/// The identity of the file at `path` (at the end of its symbolic links).
int dIdentityOfPath(const char* path, dFileIdentity* identity);

struct dSaveBackupRecord {
    dFileIdentity file;
    dContentDigest old_bytes;
    dContentDigest new_bytes;
    /// The backup's absolute path.
    std::string backup;
};

/// The folder of this user's records: "$XDG_STATE_HOME/quor105/save-backups", or below
/// "~/.local/state" when XDG_STATE_HOME names no absolute folder; empty when neither can
/// be named.
std::string dSaveBackupRecordFolder();

/// Writes `record` under a new name, synced, and keeps it locked: the descriptor, whose
/// lock lasts while it is open, and the record's path in `path`; -1 with errno set when the
/// record cannot be written (nothing is then left behind).
int dWriteSaveBackupRecord(const dSaveBackupRecord& record, std::string* path);

/// Removes the record at `path` and closes its descriptor `fd`, which ends its lock.
void dDropSaveBackupRecord(const std::string& path, int fd);

/// Calls `visit(path, record)` for every record of `file` that no save holds, each locked
/// while it is visited so that no other process settles it at the same time; `visit` may
/// remove it. Records that cannot be read, and halves of records a crash left, are removed.
void dForEachSaveBackupRecord(
    const dFileIdentity& file,
    const std::function<void(const std::string& path, const dSaveBackupRecord& record)>& visit);

/// Removes every record of `file` that no save holds, after a complete save of it: its
/// backup goes too while it holds the old bytes it was made with (one that changed since
/// is somebody's work and stays).
void dDiscardSaveBackups(const dFileIdentity& file);

/// Whether the backup a record names still holds, whole, the old bytes it was made with.
bool dBackupIsWhole(const dSaveBackupRecord& record);
