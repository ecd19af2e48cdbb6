#pragma once
// The records that tie the backup of an in-place save to the file it belongs to. A file
// with several hard links has no one name, so a backup found by the name being opened
// would be missed through the other names; the record is kept in a folder of this user's
// instead, named by the file's device and inode, and says where the backup lies and what
// the file's bytes were before and after the save. The backup carries the same record in
// an extended attribute, so that it is found beside a name of the file too when the record
// cannot lead to it (the folder was moved, another user saved, the state folder cannot be
// read). A record is written, synced and locked before the file is touched and stays
// locked while its save runs; the save removes it once the file is whole again. A save
// into a hard-linked file records its temporary too, so that a save through any name
// removes what a killed one left beside another.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/io/content_digest.h"

/// Which file a record belongs to: device and inode, and what tells a file apart from an
/// earlier one that had the same inode number where the file system keeps it: the birth
/// time (0 otherwise) and the inode's generation.
struct dFileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t birth_seconds = 0;
    int64_t birth_nanoseconds = 0;
    uint32_t generation = 0;
    bool has_generation = false;
    /// Whether nothing known tells the two apart: device and inode agree, and so do the
    /// birth times and the generations where both sides know them.
    bool same_file(const dFileIdentity& other) const;
    /// Whether the two are proven the same file: same_file, with a birth time or a
    /// generation known on both sides. Device and inode alone are no proof: a file system
    /// gives the number of a deleted file to the next one it makes.
    bool proven_same(const dFileIdentity& other) const;
};

/// The identity of the file open at `fd`; 0, or the errno value of the failure.
int dIdentityOf(int fd, dFileIdentity* identity);
/// The identity of the file at `path` (at the end of its symbolic links).
int dIdentityOfPath(const char* path, dFileIdentity* identity);

struct dSaveBackupRecord {
    dFileIdentity file;
    dContentDigest old_bytes;
    dContentDigest new_bytes;
    /// The digests of the new bytes' first `step`, 2 `step`, ... bytes, so that a torn file
    /// can be told to be the new bytes up to a point and the old ones after it (none in the
    /// records of the first version).
    uint64_t step = 0;
    std::vector<uint64_t> new_prefixes;
    /// The user chose to keep the backup: only the user restores it or lets it go.
    bool kept = false;
    /// The backup's absolute path, where the save made it.
    std::string backup;
    /// For the record of a running save's temporary (no backup): the temporary's path.
    std::string temporary;
};

/// The folder of this user's records: "$XDG_STATE_HOME/quor105/save-backups", or below
/// "~/.local/state" when XDG_STATE_HOME names no absolute folder; empty when neither can
/// be named.
std::string dSaveBackupRecordFolder();

/// The record as text, and back; false for text that is no record of ours.
std::string dSaveBackupRecordText(const dSaveBackupRecord& record);
bool dParseSaveBackupRecord(const std::string& text, dSaveBackupRecord* record);

/// Writes `record` under a new name, synced, and keeps it locked: the descriptor, whose
/// lock lasts while it is open, and the record's path in `path`; -1 with errno set when the
/// record cannot be written (nothing is then left behind, and dLastStateFolderError says
/// what went wrong in the state folder).
int dWriteSaveBackupRecord(const dSaveBackupRecord& record, std::string* path);

/// Writes `record` again over the record at `path` (atomically); 0 or the errno value.
int dRewriteSaveBackupRecord(const dSaveBackupRecord& record, const std::string& path);

/// Removes the record at `path` and closes its descriptor `fd`, which ends its lock.
void dDropSaveBackupRecord(const std::string& path, int fd);

/// The errno value with which the state folder refused the last record this thread wrote
/// (0 when it did not), and the folder.
int dLastStateFolderError(std::string* folder);
void dClearStateFolderError();

/// Calls `visit(path, record, fd)` for every record of `file` that no save holds, each
/// locked (through `fd`, which `visit` may duplicate to hold the lock longer) while it is
/// visited so that no other process settles it at the same time; `visit` may remove it. Records
/// that cannot be read, and halves of records a crash left, are removed; so are the records of a
/// file that is proven gone. Returns 0, or the errno value with which the state folder could not be
/// read (a missing folder holds no records).
int dForEachSaveBackupRecord(
    const dFileIdentity& file,
    const std::function<void(const std::string& path, const dSaveBackupRecord& record, int fd)>&
        visit);

/// Whether the backup open at `fd` still holds, whole, the old bytes its record was made with.
bool dBackupFileIsWhole(int fd, const dSaveBackupRecord& record);

/// The extended attribute that carries a backup's record, and the one that marks the files
/// a save makes beside its target for the time it runs (so that only they are ever taken
/// for leftovers).
inline constexpr const char* dBackupRecordAttribute = "user.quor105.save-backup";
inline constexpr const char* dSaveFileAttribute = "user.quor105.save-file";
