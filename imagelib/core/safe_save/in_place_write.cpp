#include "core/safe_save/in_place_write.h"

#include <fcntl.h>
#include <stdio.h>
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

namespace {

/// The copy of the old bytes, open and locked while the save runs so that no other
/// process takes it for one a crash left.
struct Backup {
    dUniqueFd fd;
    dSaveFileName name;
    std::string part;
    dSaveFileTag tag;
    int folder = -1;

    /// Copies the file open at `source` into the part, private, synced, and gives it its
    /// name; `digest` receives the digest of the bytes copied. 0, or the errno value.
    int make(int source, dContentDigest* digest);
    void remove() const {
        ::unlinkat(folder, part.c_str(), 0);
        if (fd) dRemoveSaveFile(folder, name.name, fd.get());
    }
};

int tag_as_part(int fd, const void* context) {
    return dTagSaveFile(fd, *static_cast<const dSaveFileTag*>(context));
}

/// Renames `from` to `to` in `folder` unless `to` is taken.
int rename_unless_taken(int folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot refuse to replace: the name is random, and nobody had it.
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

int Backup::make(int source, dContentDigest* digest) {
    int refused = 0;
    tag.kind = "part";
    fd = dCreateSaveFile(folder, part, tag_as_part, &tag, &refused);
    if (!fd) return refused;
    if (const int error = dCopyContents(source, fd.get(), digest)) return error;
    tag.kind = "version";
    if (const int error = dTagSaveFile(fd.get(), tag)) return error;
    if (::fsync(fd.get()) != 0) return errno;
    if (const int error = rename_unless_taken(folder, part, name.name)) return error;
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

/// The mark that names the save's files before they exist, so that a kill from here on
/// leaves nothing nobody can find: the new bytes, the backup, the versions an earlier save
/// left (the newest few) and, where the file is torn, the save that tore it.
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
    backup.tag = {"part", mark.save, backup.name.folder_id, mark.file};
    mark.temporary = write->source.name;
    mark.backup = backup.name;
    mark.restore = write->source.restore;
    mark.earlier = dVersionNames(write->earlier);
    dKeepNewestEarlier(&mark.earlier);
    const dSaveSurvey& torn = write->earlier;
    if (torn.state == dSaveSurvey::State::torn) {
        // Should this save die before the file changes, the file is still that torn file.
        mark.cut_save = torn.mark.save;
        mark.cut_temporary = torn.mark.temporary;
        mark.cut_backup = torn.mark.backup;
        mark.cut_old_bytes = torn.mark.old_bytes;
        mark.cut_new_bytes = torn.mark.new_bytes;
    }
    return dPutSaveMark(write->fd, mark);
}

/// Once both whole versions are on disk: the mark with their digests, synced with the file.
int writing_mark(InPlaceWrite* write) {
    dSaveMark& mark = write->mark;
    const int source = write->source.fd;
    if (!write->source.restore) {
        const dSaveFileTag tag{"version", mark.save, write->source.name.folder_id, mark.file};
        if (const int error = dTagSaveFile(source, tag)) return error;
    }
    if (const int error = dDigestOfFile(source, &mark.new_bytes)) return error;
    mark.writing = true;
    return dPutSaveMark(write->fd, mark);
}

/// Puts the mark an earlier save left back as it was: a save that fails before the file
/// changes leaves the file as it found it.
void put_back(InPlaceWrite* write) {
    write->backup.remove();
    if (!write->source.restore) {
        const dSaveFileTag tag{"temporary", write->source.name.save, write->source.name.folder_id,
                               write->mark.file};
        dTagSaveFile(write->source.fd, tag);
    }
    if (write->earlier.state == dSaveSurvey::State::none && write->earlier.earlier.empty())
        dRemoveSaveMark(write->fd);
    else
        dPutSaveMark(write->fd, write->earlier.mark);
}

/// The new bytes are in: the copies go, the versions earlier saves left are the user's,
/// and the mark goes.
/// Whether the save put back the version from before a cut save that had itself started over
/// a file torn by an earlier cut save: the file holds that earlier save's torn bytes again.
bool restored_an_earlier_tear(const InPlaceWrite& write) {
    const dSaveMark& torn = write.earlier.mark;
    return write.source.restore && write.earlier.state == dSaveSurvey::State::torn &&
           torn.has_cut() && write.source.name.save == torn.backup.save &&
           write.source.name.name == torn.backup.name;
}

/// The file holds the torn bytes of the earlier cut save again: its mark goes back, its
/// versions stay its own, and the other version of the save just undone is named with it
/// (and stays tagged until that mark is settled); versions older still are the user's.
void back_to_earlier_tear(InPlaceWrite* write) {
    const dSaveSurvey& torn = write->earlier;
    dSaveMark earlier = torn.mark.cut_mark();
    for (size_t i = 0; i < torn.earlier.size(); ++i)
        if (!(torn.earlier_names[i].save == torn.mark.cut_save))
            dUntagSaveFile(torn.earlier[i].fd.get());
    if (torn.new_version) {
        const std::vector<dSaveFileName> names = dVersionNames(torn);
        earlier.earlier.push_back(names.back());
        dKeepNewestEarlier(&earlier.earlier);
    }
    dPutSaveMark(write->fd, earlier);
}

/// The save carried versions that saves cut short before it left (over a torn file, without
/// an opening in between): nobody was told of them yet. Its mark stays with their names only,
/// as a save that changed nothing, so that the next opening names them once.
void keep_names_for_the_next_opening(InPlaceWrite* write) {
    dSaveMark names = write->mark;
    names.writing = false;
    names.cut_save = dSaveId();
    names.cut_temporary = names.cut_backup = dSaveFileName();
    dPutSaveMark(write->fd, names);
}

void finish(InPlaceWrite* write) {
    write->backup.remove();
    const dNewBytes& source = write->source;
    if (!source.restore) {
        dRemoveSaveFile(write->place.folder.get(), source.name.name, source.fd);
    } else {
        for (const dSaveFileFound* version :
             {&write->earlier.old_version, &write->earlier.new_version})
            if (*version && version->name == source.name.name) dRemoveSaveFile(*version);
    }
    if (restored_an_earlier_tear(*write)) {
        back_to_earlier_tear(write);
        return;
    }
    // A restore answers the question that named its versions.
    if (!source.restore && !write->mark.earlier.empty()) {
        keep_names_for_the_next_opening(write);
        return;
    }
    dLeaveVersionsToUser(write->earlier);
    dRemoveSaveMark(write->fd);
}

} // namespace

int dWriteInPlaceLocked(int fd, const dFilePlace& place, const dNewBytes& source,
                        dNewBytesFile* left) {
    *left = dNewBytesFile::yours;
    InPlaceWrite write{fd, place, source, {}, {}, {}};
    if (const int error = dIdentityOf(fd, &write.mark.file)) return error;
    if (const int error = dSettleBeforeSave(fd, place.path(), &write.earlier)) return error;
    int error = first_mark(&write);
    if (error == 0) error = write.backup.make(fd, &write.mark.old_bytes);
    if (error == 0) error = writing_mark(&write);
    if (error != 0) {
        put_back(&write);
        return error;
    }

    error = dCopyContents(source.fd, fd);
    if (error != 0) {
        // The old bytes go back; only when they are back may their copy go.
        if (dCopyContents(write.backup.fd.get(), fd) != 0) {
            *left = dNewBytesFile::kept;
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
