#include "core/safe_save/in_place_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "core/safe_save/file_copy.h"
#include "core/safe_save/file_metadata.h"
#include "core/safe_save/folder_sync.h"
#include "core/safe_save/locked_file.h"
#include "core/safe_save/path_parts.h"
#include "core/safe_save/save_file_creation.h"
#include "core/safe_save/save_survey.h"
#include "core/safe_save/unique_fd.h"

namespace {

std::atomic<unsigned> backup_counter{0};

/// The copy of the old bytes, open and locked while the save runs so that no other
/// process takes it for one a crash left.
struct Backup {
    dUniqueFd fd;
    std::string name;
    std::string part;

    /// Picks a name beside `target` that no file has.
    void name_beside(const std::string& target) {
        do {
            name = target + dInPlaceBackupMark + std::to_string(::getpid()) + "-" +
                   std::to_string(backup_counter++);
            part = name + dInPlaceBackupPartSuffix;
        } while (::access(name.c_str(), F_OK) == 0 || ::access(part.c_str(), F_OK) == 0);
    }
    /// Copies the file open at `source` into the part, readable by whoever may read the
    /// file, synced, and gives it its name; `digest` receives the digest of the bytes
    /// copied. 0, or the errno value of the failure.
    int make(const std::string& target, int source, dContentDigest* digest);
    void remove() const {
        ::unlink(part.c_str());
        ::unlink(name.c_str());
    }
};

int Backup::make(const std::string& target, int source, dContentDigest* digest) {
    // Private until it has the file's owner, attributes and mode; marked as a save's part
    // before it can be found by name.
    int refused = 0;
    fd = dCreateSaveFile(
        part, [](int part_fd, const void*) { return dMarkSaveFile(part_fd, "part"); }, nullptr,
        &refused);
    if (!fd) return refused;
    struct stat st;
    // Whoever may read the file may read its old bytes; where that cannot be given, the
    // backup stays this user's alone.
    if (::fstat(source, &st) != 0 || dCopyFileMetadata(target.c_str(), st, fd.get()) != 0)
        ::fchmod(fd.get(), 0600);
    if (const int error = dCopyContents(source, fd.get(), digest)) return error;
    if (const int error = dMarkSaveFile(fd.get(), "version")) return error;
    if (::fsync(fd.get()) != 0) return errno;
    if (::rename(part.c_str(), name.c_str()) != 0) return errno;
    // The backup's name must outlast a crash in the middle of the overwrite.
    return dSyncFolderOf(name);
}

/// Puts the mark an earlier save left back as it was, with its versions marked as a
/// save's again: a save that fails before the file changes leaves the file as it found it.
void put_back(int fd, const dSaveSurvey& earlier) {
    if (earlier.state == dSaveSurvey::State::none) {
        dRemoveSaveMark(fd);
        return;
    }
    for (const auto* version : {&earlier.old_fd, &earlier.new_fd})
        if (*version) dMarkSaveFile(version->get(), "version");
    dPutSaveMark(fd, earlier.mark);
}

} // namespace

int dWriteInPlaceLocked(int fd, const std::string& path, int source, const std::string& source_path,
                        dNewBytesFile* left) {
    *left = dNewBytesFile::yours;
    const std::string target = dAbsolutePath(path);
    const std::string new_path = dAbsolutePath(source_path);
    if (target.empty() || new_path.empty()) return errno ? errno : ENOENT;
    dSaveSurvey earlier;
    std::vector<std::string> versions;
    if (const int error = dSettleBeforeSave(fd, target, &earlier, &versions)) return error;
    // The newest few are named; the older ones stay on disk all the same.
    if (versions.size() > dMaxEarlierVersions)
        versions.erase(versions.begin(), versions.end() - long(dMaxEarlierVersions));

    Backup backup;
    backup.name_beside(target);
    dSaveMark mark;
    mark.temporary = new_path;
    mark.backup = backup.name;
    mark.earlier = versions;
    if (earlier.state == dSaveSurvey::State::torn) {
        // Should this save die before the file changes, the file is still that torn file.
        mark.cut_temporary = earlier.new_path;
        mark.cut_backup = earlier.old_path;
        mark.cut_old_bytes = earlier.mark.old_bytes;
        mark.cut_new_bytes = earlier.mark.new_bytes;
    }
    // Named before they exist, so that a kill from here on leaves nothing nobody can find.
    int error = dPutSaveMark(fd, mark);
    // The cut save's versions are the user's once this mark names them.
    if (error == 0 && earlier.state != dSaveSurvey::State::none) dLeaveVersionsToUser(earlier);
    if (error == 0) error = backup.make(target, fd, &mark.old_bytes);
    if (error == 0) error = dMarkSaveFile(source, "version");
    if (error == 0) error = dDigestOfFile(source, &mark.new_bytes);
    mark.writing = true;
    if (error == 0) error = dPutSaveMark(fd, mark);
    if (error != 0) {
        backup.remove();
        dMarkSaveFile(source, "temporary");
        put_back(fd, earlier);
        return error;
    }

    error = dCopyContents(source, fd);
    if (error != 0) {
        // The old bytes go back; only when they are back may their copy go.
        if (dCopyContents(backup.fd.get(), fd) != 0) {
            *left = dNewBytesFile::kept;
            return error;
        }
        backup.remove();
        dMarkSaveFile(source, "temporary");
        put_back(fd, earlier);
        return error;
    }
    // Written into a file that lost its name meanwhile: the name holds somebody's newer
    // save, and the copies stay for the user.
    if (!dPathNamesFile(path.c_str(), fd)) {
        *left = dNewBytesFile::kept;
        return EAGAIN;
    }
    *left = dNewBytesFile::removed;
    backup.remove();
    ::unlink(new_path.c_str());
    try {
        dRemoveSaveMark(fd);
    } catch (const std::bad_alloc&) {
        // The save is done: a mark left on a file that holds its new bytes whole is
        // removed by the next settling.
    }
    return 0;
}
