#include "core/safe_save/in_place_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "core/safe_save/file_copy.h"
#include "core/safe_save/save_file_creation.h"
#include "core/safe_save/save_file_tag.h"
#include "core/safe_save/save_survey.h"
#include "core/safe_save/torn_file.h"

namespace {

thread_local bool left_torn = false;

/// Names drawn for a backup before a save gives up: a name is taken only by a file somebody
/// made under it, and 64 random bits are not guessed twice by chance.
constexpr int kBackupNameAttempts = 16;

/// Reserves the disk space the new bytes take in the file open at `fd` before its first byte
/// changes, so that a full disk stops the save while the file still holds its old bytes
/// (where the file system reserves space; a copy-on-write one may still run out while the
/// bytes go in). 0, or the errno value.
int reserve_space(int fd, const dContentDigest& written) {
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(written.size)) == 0) return 0;
    return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL ? 0 : errno;
}

/// The copy of the old bytes, open and locked while the save runs so that no other
/// process takes it for one a crash left.
struct Backup {
    dUniqueFd fd;
    dSaveFileName name;
    std::string part;
    dSaveFileTag tag;
    int folder = -1;

    /// Copies the file open at `source` into the part, private, synced, tagged as the old
    /// bytes over which the save writes bytes of digest `written`, and gives it its name;
    /// `digest` receives the digest of the bytes copied. 0, or the errno value.
    int make(int source, const dContentDigest& written, dContentDigest* digest);
    /// Removes the copy, under its part's name or its own; a name somebody else took first is
    /// theirs, and stays. Whether the copy is gone.
    bool remove() const {
        if (!fd) return true;
        return dRemoveSaveFile(folder, part, fd.get()) ||
               dRemoveSaveFile(folder, name.name, fd.get());
    }
};

int tag_as_part(int fd, const void* context) {
    return dTagSaveFile(fd, *static_cast<const dSaveFileTag*>(context));
}

int Backup::make(int source, const dContentDigest& written, dContentDigest* digest) {
    int refused = 0;
    tag.kind = dSaveFilePart;
    fd = dCreateSaveFile(folder, part, tag_as_part, &tag, &refused);
    if (!fd) return refused;
    if (const int error = dCopyContents(source, fd.get(), digest)) return error;
    tag.kind = dSaveFileVersion;
    tag.role = dVersionRole::old_bytes;
    tag.bytes = *digest;
    tag.writes = written;
    if (const int error = dTagSaveFile(fd.get(), tag)) return error;
    if (::fsync(fd.get()) != 0) return errno;
    if (const int error = dRenameSaveFile(folder, part, name.name)) return error;
    // The backup's name must outlast a crash in the middle of the overwrite.
    return ::fsync(folder) == 0 || errno == EINVAL ? 0 : errno;
}

/// What the save found and what it writes: the file, its place, the new bytes, the
/// settled survey of an earlier save's mark and its own mark.
struct InPlaceWrite {
    int fd;
    const dFilePlace& place;
    const dNewBytes& source;
    dSaveSurvey earlier;
    dSaveMark mark;
    Backup backup;
};

/// Names the torn pair the save found in its mark, with their digests: where the file system
/// keeps no tags, these lines are all that tells them.
void name_torn_pair(const dSaveSurvey& torn, dSaveMark* mark) {
    const dSaveFile* before = torn.torn_old();
    const dSaveFile* written = torn.torn_new();
    if (!before || !written) return;
    mark->cut_save = before->tag.save;
    mark->cut_backup = before->name;
    mark->cut_temporary = written->name;
    mark->cut_old_bytes = before->tag.bytes;
    mark->cut_new_bytes = written->tag.bytes;
}

/// The mark that names the save's files before they exist, so that a kill from here on
/// leaves nothing nobody can find: the new bytes, the backup, and the versions earlier saves
/// left (the newest few), with the pair that tears the file where it is torn.
int first_mark(InPlaceWrite* write) {
    dSaveMark& mark = write->mark;
    // A restore is a save of its own; a save's files carry the safe save's identifier.
    mark.save = write->source.name.save;
    if (write->source.restore)
        if (const int error = dNewSaveId(&mark.save)) return error;
    std::string random;
    if (const int error = dRandomNamePart(&random)) return error;
    Backup& backup = write->backup;
    backup.folder = write->place.folder.get();
    backup.name.save = mark.save;
    backup.name.folder = write->place.folder_path;
    if (const int error = dIdentityOf(backup.folder, &backup.name.folder_id)) return error;
    backup.name.name = write->place.name + dInPlaceBackupMark + random;
    backup.part = backup.name.name + dInPlaceBackupPartSuffix;
    backup.tag = {dSaveFilePart, mark.save, backup.name.folder_id, mark.file};
    mark.temporary = write->source.name;
    mark.backup = backup.name;
    mark.restore = write->source.restore;
    mark.earlier = dVersionNames(write->earlier);
    dKeepNewestEarlier(&mark.earlier);
    name_torn_pair(write->earlier, &mark);
    return dPutSaveMark(write->fd, mark);
}

/// The first mark and the backup it names. A name somebody took before the backup got it
/// (the mark, which anyone who may read the file can read, told it) is passed over for a
/// fresh one. 0, or the errno value.
int name_and_make_backup(InPlaceWrite* write) {
    int error = EEXIST;
    for (int attempt = 0; error == EEXIST && attempt < kBackupNameAttempts; ++attempt) {
        write->backup.remove();
        write->backup.fd.reset();
        error = first_mark(write);
        if (error == 0)
            error = write->backup.make(write->fd, write->mark.new_bytes, &write->mark.old_bytes);
    }
    return error;
}

/// Once both whole versions are on disk: the new bytes tagged as the save's whole version,
/// and the mark with both digests, synced with the file.
int writing_mark(InPlaceWrite* write) {
    dSaveMark& mark = write->mark;
    if (!write->source.restore) {
        dSaveFileTag tag{dSaveFileVersion, mark.save, write->source.name.folder_id, mark.file};
        tag.role = dVersionRole::new_bytes;
        tag.bytes = mark.new_bytes;
        if (const int error = dTagSaveFile(write->source.fd, tag)) return error;
    }
    mark.writing = true;
    return dPutSaveMark(write->fd, mark);
}

/// Puts the mark an earlier save left back as it was: a save that fails before the file
/// changes leaves the file as it found it.
void put_back(InPlaceWrite* write) {
    write->backup.remove();
    if (!write->source.restore) {
        const dSaveFileTag tag{dSaveFileTemporary, write->source.name.save,
                               write->source.name.folder_id, write->mark.file};
        dTagSaveFile(write->source.fd, tag);
    }
    if (!write->earlier.carries())
        dRemoveSaveMark(write->fd);
    else
        dPutSaveMark(write->fd, write->earlier.mark);
}

/// Whether `file` is the version a restore took its new bytes from.
bool restored_from(const dSaveFile& file, const dNewBytes& source) {
    return source.restore && file.name.save == source.name.save &&
           file.name.name == source.name.name;
}

/// The versions earlier saves left that stay once the new bytes are in: all of them, but
/// the one a restore put in.
std::vector<dSaveFileName> staying_versions(const InPlaceWrite& write) {
    std::vector<dSaveFileName> names;
    for (const dSaveFile& file : write.earlier.files)
        if (!file.settled && !restored_from(file, write.source))
            names.push_back(dVersionName(file));
    dKeepNewestEarlier(&names);
    return names;
}

/// Removes the copies the save is done with: the version a restore put in, the backup and the
/// temporary. A kill between the removals leaves a version nothing settles silently: the one
/// the restore put in goes first, so that the other version of its save never looks like a
/// save that did not change the file. The copies that could not be removed (an I/O error, a
/// second name), with what they hold, for the mark to name.
std::vector<dSaveFileName> remove_copies(InPlaceWrite* write) {
    const dNewBytes& source = write->source;
    std::vector<dSaveFileName> left;
    for (const dSaveFile& file : write->earlier.files)
        if (restored_from(file, source) && !dRemoveSaveFile(file.found))
            left.push_back(dVersionName(file));
    if (!write->backup.remove()) {
        dSaveFileName backup = write->backup.name;
        backup.role = dVersionRole::old_bytes;
        backup.bytes = write->mark.old_bytes;
        backup.writes = write->mark.new_bytes;
        left.push_back(backup);
    }
    if (!source.restore &&
        !dRemoveSaveFile(write->place.folder.get(), source.name.name, source.fd)) {
        dSaveFileName written = source.name;
        written.role = dVersionRole::new_bytes;
        written.bytes = write->mark.new_bytes;
        left.push_back(written);
    }
    return left;
}

bool among(const dSaveFile& file, const std::vector<dSaveFileName>& names) {
    for (const dSaveFileName& name : names)
        if (file.name.save == name.save && file.name.name == name.name) return true;
    return false;
}

/// The new bytes are in: the copies go (those that cannot are named by the mark too). The
/// versions earlier saves left stay, named by a mark that only points to them: where a restore put
/// back bytes that another save's versions show torn (the version from before a save that itself
/// started over a torn file), the file is asked about again at its next opening; a save's own new
/// bytes leave them for the next opening to name once; a restore answered the question that named
/// them, so they are the user's.
void finish(InPlaceWrite* write) {
    const dNewBytes& source = write->source;
    const std::vector<dSaveFileName> left = remove_copies(write);
    dSaveMark pointer = write->mark;
    pointer.temporary = pointer.backup;
    pointer.writing = pointer.restore = false;
    pointer.old_bytes = pointer.new_bytes = dContentDigest();
    pointer.cut_save = dSaveId();
    pointer.cut_temporary = pointer.cut_backup = dSaveFileName();
    pointer.earlier = left;
    for (dSaveFileName& version : staying_versions(*write))
        pointer.earlier.push_back(std::move(version));
    dKeepNewestEarlier(&pointer.earlier);
    if (pointer.earlier.empty()) {
        dRemoveSaveMark(write->fd);
        return;
    }
    // Where the pointer cannot be written, the writing mark stays: it names the same versions
    // (and the copies gone), so the next opening still finds them.
    if (dPutSaveMark(write->fd, pointer) != 0) return;
    if (!source.restore) return;
    dSaveSurvey now;
    if (dSurveySave(write->fd, write->place.path(), &now) == 0 &&
        now.state == dSaveSurvey::State::torn)
        return;
    // The question named the versions: they are the user's now. Copies left over are named
    // once by the next opening.
    for (const dSaveFile& file : now.files)
        if (!among(file, left)) dUntagSaveFile(file.found.fd.get());
    pointer.earlier = left;
    if (left.empty() || dPutSaveMark(write->fd, pointer) != 0) dRemoveSaveMark(write->fd);
}

/// Whether the file open at `fd` holds the bytes of the file open at `version`, as far as they
/// can be read.
bool holds(int fd, int version) {
    bool same = false;
    return dSameBytes(fd, version, &same) == 0 && same;
}

} // namespace

bool dLeftTorn() {
    return left_torn;
}

void dForgetLeftTorn() {
    left_torn = false;
}

int dWriteInPlaceLocked(int fd, const dFilePlace& place, const dNewBytes& source,
                        dNewBytesFile* left) {
    *left = dNewBytesFile::yours;
    InPlaceWrite write{fd, place, source, {}, {}, {}};
    if (const int error = dIdentityOf(fd, &write.mark.file)) return error;
    if (const int error = dSettleBeforeSave(fd, place.path(), &write.earlier)) return error;
    // The digest of the new bytes goes into the mark and the backup's tag from the start.
    int error = dDigestOfFile(source.fd, &write.mark.new_bytes);
    if (error == 0) error = reserve_space(fd, write.mark.new_bytes);
    if (error == 0) error = name_and_make_backup(&write);
    if (error == 0) error = writing_mark(&write);
    if (error != 0) {
        put_back(&write);
        return error;
    }

    error = dCopyContents(source.fd, fd);
    if (error != 0) {
        // The old bytes go back; only when the file holds them may their copy go (a write
        // that failed from the start may have changed nothing).
        if (dCopyContents(write.backup.fd.get(), fd) != 0 && !holds(fd, write.backup.fd.get())) {
            // Half-written only where the file holds neither version whole: one that holds
            // the new bytes (their sync failed) keeps its mark and both versions for the next
            // opening to settle.
            *left = dNewBytesFile::kept;
            left_torn = !holds(fd, source.fd);
            return error;
        }
        put_back(&write);
        return error;
    }
    // Written into a file that lost its name meanwhile: the name holds somebody's newer
    // save, and the copies stay for the user.
    if (!dNameNamesFile(place.folder.get(), place.name, fd)) {
        *left = dNewBytesFile::kept;
        return EAGAIN;
    }
    *left = dNewBytesFile::removed;
    try {
        finish(&write);
    } catch (const std::bad_alloc&) {
        // The save is done: a mark left on a file that holds its new bytes whole is
        // settled, its copies removed, by the next settling.
    }
    return 0;
}
