#include "core/safe_save/safe_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/safe_save/file_copy.h"
#include "core/safe_save/file_metadata.h"
#include "core/safe_save/folder_sync.h"
#include "core/safe_save/in_place_write.h"
#include "core/safe_save/locked_file.h"
#include "core/safe_save/path_parts.h"
#include "core/safe_save/save_file_creation.h"
#include "core/safe_save/save_file_tag.h"
#include "core/safe_save/save_folder.h"
#include "core/safe_save/save_mark.h"
#include "core/safe_save/save_survey.h"
#include "core/safe_save/stale_save_files.h"
#include "core/safe_save/unique_fd.h"
#include "core/status/status.h"

namespace {

/// Names drawn for a save's temporary before the save gives up: a name is taken only by a
/// file somebody made under it, and 64 random bits are not guessed twice by chance.
constexpr int kNameAttempts = 100;

/// Draws names "<name>.save-<random>" for a temporary and hands each to `take` until it
/// answers other than EEXIST (the name is taken): its answer, an errno value of the draw, or
/// EEXIST once every attempt found its name taken.
template <class Take> int take_temporary_name(const std::string& name, Take take) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string random;
        if (const int error = dRandomNamePart(&random)) return error;
        if (const int error = take(name + dSaveTemporaryMark + random); error != EEXIST)
            return error;
    }
    return EEXIST;
}

char* duplicate(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

/// 0 when the user may write `name` in the folder open at `folder` ("." for the folder
/// itself), with status `st`, else the reason. A file or folder without any write permission
/// bit is read-only for everyone, even for root, whom access() would let write.
int write_refusal(int folder, const char* name, const struct stat& st, int access_mode) {
    if ((st.st_mode & 0222) == 0) return EACCES;
    return ::faccessat(folder, name, access_mode, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

/// The process's umask, as the kernel reports it (asking umask() would change it for a
/// moment under the other threads).
mode_t current_umask() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    unsigned mask = 022;
    char line[128];
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    if (status) std::fclose(status);
    return mode_t(mask & 0777);
}

/// The mode a file made with mode 0666 in the folder open at `folder` would get: its default
/// ACL's owner, mask (or group) and other entries where it has one, else the umask. The new
/// file is made private and given this mode once written; its ACL, inherited at creation,
/// then holds the same entries as one made openly.
mode_t new_file_mode(int folder) {
    uint8_t acl[4 + 64 * 8];
    const ssize_t size = ::fgetxattr(folder, "system.posix_acl_default", acl, sizeof acl);
    if (size < 4 || (size - 4) % 8 != 0) return 0666 & ~current_umask();
    mode_t owner = 0, group = 0, mask = 0, other = 0;
    bool has_mask = false;
    for (ssize_t at = 4; at < size; at += 8) {
        const unsigned tag = unsigned(acl[at] | acl[at + 1] << 8);
        const mode_t perm = mode_t(acl[at + 2] | acl[at + 3] << 8) & 7;
        if (tag == 0x01) owner = perm;
        if (tag == 0x04) group = perm;
        if (tag == 0x10) mask = perm;
        if (tag == 0x20) other = perm;
        has_mask = has_mask || tag == 0x10;
    }
    return 0666 & (owner << 6 | (has_mask ? mask : group) << 3 | other);
}

/// The tag a save's temporary carries from before it has a name: this save's, made in this
/// folder for this target, so that only it is ever taken for a leftover of this save.
int tag_temporary(int fd, const void* tag) {
    return dTagSaveFile(fd, *static_cast<const dSaveFileTag*>(tag));
}

/// Whether the new file open at `fd` would hand the replaced file (status `replaced`) to
/// another owner or group: a user who may write another user's file cannot give it back.
bool gives_away(const struct stat& replaced, int fd) {
    struct stat st;
    return ::fstat(fd, &st) != 0 || st.st_uid != replaced.st_uid || st.st_gid != replaced.st_gid;
}

/// The name through which the attributes of the file open (O_PATH) at `fd` are read: its
/// descriptor's entry in /proc, so that they are those of the file checked, or, without
/// /proc, its path.
std::string attribute_path(int fd, const std::string& path) {
    const std::string open_file = "/proc/self/fd/" + std::to_string(fd);
    return ::access(open_file.c_str(), F_OK) == 0 ? open_file : path;
}

/// Gives the file open at `fd`, whose status was `before`, the set-id bits it had then, where
/// only they changed since (the kernel cleared them) and it is still the same user's file.
void give_back_set_id_bits(int fd, const struct stat& before) {
    struct stat now;
    if (::fstat(fd, &now) != 0 || now.st_uid != before.st_uid || now.st_ino != before.st_ino ||
        (now.st_mode & 0777) != (before.st_mode & 0777) ||
        (now.st_mode & 07777) == (before.st_mode & 07777))
        return;
    ::fchmod(fd, before.st_mode & 07777);
}

dSaveId id_of(const uint64_t* words) {
    return dSaveId{words[0], words[1]};
}

} // namespace

dSafeSave::dSafeSave(const char* path) {
    dClearStateFolderError();
    dForgetLeftTorn();
    try {
        open_temporary(path);
    } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            descriptor_ = -1;
            remove_temporary();
        }
    }
}

void dSafeSave::open_temporary(const char* path) {
    if (!path || !*path) {
        error_ = ENOENT;
        return;
    }
    place_ = new dFilePlace;
    if ((error_ = dPlaceOf(path, place_)) != 0) return;
    const int folder = place_->folder.get();
    struct stat st;
    if (::fstat(folder, &st) != 0) {
        error_ = errno;
        return;
    }
    if ((error_ = write_refusal(folder, ".", st, W_OK | X_OK)) != 0) return;
    const dUniqueFd replaced(
        ::openat(folder, place_->name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (replaced && (::fstat(replaced.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
        error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return;
    }
    if (replaced && (error_ = write_refusal(folder, place_->name.c_str(), st, W_OK)) != 0) return;

    dRemoveStaleSaveFiles(*place_);
    dSaveFileTag tag{"temporary", {}, {}, {}};
    if ((error_ = dNewSaveId(&tag.save)) != 0) return;
    if ((error_ = dIdentityOf(place_->folder.get(), &tag.folder)) != 0) return;
    if (replaced && (error_ = dIdentityOf(replaced.get(), &tag.target)) != 0) return;
    found_file_ = bool(replaced);
    id_[0] = tag.save.high;
    id_[1] = tag.save.low;
    // Without a name until the commit, a temporary leaves nothing behind when the process
    // dies while it is written.
    dUniqueFd fd = dCreateUnnamedSaveFile(place_->folder.get(), tag_temporary, &tag, &error_);
    if (error_ != 0) return;
    if (fd) {
        descriptor_ = fd.release();
        return;
    }
    error_ = make_named_temporary(tag);
}

int dSafeSave::make_named_temporary(const dSaveFileTag& tag) {
    return take_temporary_name(place_->name, [&](const std::string& temporary) {
        int error = 0;
        dUniqueFd fd =
            dCreateSaveFile(place_->folder.get(), temporary, tag_temporary, &tag, &error);
        if (error != 0) return error;
        temporary_ = duplicate(temporary);
        descriptor_ = fd.release();
        return 0;
    });
}

int dSafeSave::name_temporary() {
    const int error = take_temporary_name(place_->name, [&](const std::string& temporary) {
        const int named = dNameSaveFile(descriptor_, place_->folder.get(), temporary);
        if (named == 0) temporary_ = duplicate(temporary);
        return named;
    });
    return error == ENOENT ? copy_to_named_temporary() : error;
}

int dSafeSave::copy_to_named_temporary() {
    dUniqueFd unnamed(descriptor_);
    descriptor_ = -1;
    dSaveFileTag tag;
    bool tagged = false;
    const int read = dReadSaveFileTag(unnamed.get(), &tag, &tagged);
    if (read != 0 && read != ENOTSUP) return read;
    if (!tagged) tag = dSaveFileTag{"temporary", id_of(id_), {}, {}};
    if (const int error = make_named_temporary(tag)) return error;
    return dCopyContents(unnamed.get(), descriptor_);
}

dSafeSave::~dSafeSave() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        remove_temporary();
    }
    std::free(temporary_);
    delete place_;
}

void dSafeSave::remove_temporary() {
    if (place_ && temporary_) ::unlinkat(place_->folder.get(), temporary_, 0);
}

int dSafeSave::commit() {
    if (descriptor_ < 0) return dErrWrite;
    try {
        if (!temporary_) error_ = name_temporary();
    } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
    }
    if (descriptor_ < 0) return dErrWrite;
    // The temporary's lock is held until the end, so no other save takes it for stale.
    dUniqueFd fd(descriptor_);
    descriptor_ = -1;
    dNewBytesFile left = dNewBytesFile::yours;
    try {
        if (error_ == 0) error_ = finish(fd.get(), &left);
    } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
    }
    if (fd.reset() != 0 && error_ == 0) error_ = errno;
    // An in-place write that left the file torn keeps the new bytes, which its mark names.
    if (left == dNewBytesFile::yours) remove_temporary();
    return error_ == 0 ? dOk : dErrWrite;
}

int dSafeSave::finish(int fd, dNewBytesFile* left) {
    if (::fsync(fd) != 0) return errno;
    struct stat st;
    const int folder = place_->folder.get();
    const bool taken = ::fstatat(folder, place_->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    // A save that found no file never writes into one that appeared since: whoever made it
    // there would get the new bytes.
    if (taken && !found_file_) return EEXIST;
    if (!taken || !S_ISREG(st.st_mode)) {
        if (::fchmod(fd, new_file_mode(folder)) != 0) return errno;
        return replace(fd, false, left);
    }
    if (st.st_nlink > 1) return write_in_place(fd, left);
    // The new file takes the replaced file's owner, attributes and mode, all but its set-id
    // bits, which it gets only once it is the file: no file a save makes carries them. The
    // attributes are read through a descriptor of the file just looked at.
    const dUniqueFd replaced(
        ::openat(folder, place_->name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened;
    if (!replaced || ::fstat(replaced.get(), &opened) != 0) return errno;
    if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) return EAGAIN;
    struct stat without_set_id = st;
    without_set_id.st_mode &= ~mode_t(S_ISUID | S_ISGID);
    const std::string attributes = attribute_path(replaced.get(), place_->path());
    if (const int error = dCopyFileMetadata(attributes.c_str(), without_set_id, fd)) return error;
    if (gives_away(st, fd)) {
        // Its new bytes are written into the file; this copy of them stays private.
        if (::fchmod(fd, 0600) != 0) return errno;
        return write_in_place(fd, left);
    }
    if (const int error = replace(fd, true, left)) return error;
    if ((st.st_mode & (S_ISUID | S_ISGID)) && ::fchmod(fd, st.st_mode & 07777) != 0) return errno;
    return 0;
}

int dSafeSave::write_in_place(int fd, dNewBytesFile* left) {
    const dUniqueFd target = dOpenLockedAt(place_->folder.get(), place_->name, O_RDWR);
    if (!target) return errno;
    dNewBytes source;
    source.fd = fd;
    if (const int error = temporary_name(&source.name)) return error;
    struct stat before;
    if (::fstat(target.get(), &before) != 0) return errno;
    const int error = dWriteInPlaceLocked(target.get(), *place_, source, left);
    // The kernel clears the set-id bits of a file another process writes. The user's own
    // file gets them back once it holds whole bytes again (never a torn one): the file, as
    // it was, carried them.
    if ((before.st_mode & (S_ISUID | S_ISGID)) && before.st_uid == ::geteuid() &&
        *left != dNewBytesFile::kept)
        give_back_set_id_bits(target.get(), before);
    return error;
}

int dSafeSave::temporary_name(dSaveFileName* name) const {
    name->save = id_of(id_);
    name->folder = place_->folder_path;
    name->name = temporary_;
    return dIdentityOf(place_->folder.get(), &name->folder_id);
}

int dSafeSave::replace(int fd, bool over_file, dNewBytesFile* left) {
    // A mark that a cut in-place save left on the file being replaced is settled first, so
    // that its versions are left to the user rather than lost with the file's inode, and a
    // mark kept in the state folder does not outlive it.
    // A file this user may write but not read is replaced unsettled: its mark cannot be read.
    // A new file settles nothing: whatever appeared at its name meanwhile is not its file.
    const dUniqueFd target =
        over_file ? dOpenLockedAt(place_->folder.get(), place_->name, O_RDONLY) : dUniqueFd();
    if (over_file && !target && errno != ENOENT && errno != EACCES) return errno;
    dSaveSurvey earlier;
    const bool carries = target && dSettleBeforeSave(target.get(), place_->path(), &earlier) == 0 &&
                         earlier.carries();
    const int folder = place_->folder.get();
    if (over_file) {
        if (::renameat(folder, temporary_, folder, place_->name.c_str()) != 0) return errno;
    } else if (const int error = dRenameSaveFile(folder, temporary_, place_->name)) {
        return error;
    }
    *left = dNewBytesFile::removed;
    // The saved file is no file of a save's any more.
    dUntagSaveFile(fd);
    if (carries) {
        // The replaced file's mark goes with it (from the state folder too); its versions are
        // the user's, named once at the new file's next opening.
        dRemoveSaveMark(target.get());
        name_at_next_opening(fd, earlier);
    }
    return ::fsync(folder) == 0 || errno == EINVAL ? 0 : errno;
}

void dSafeSave::name_at_next_opening(int fd, const dSaveSurvey& replaced) const {
    dSaveMark names;
    names.save = id_of(id_);
    if (dIdentityOf(fd, &names.file) != 0) return;
    if (temporary_name(&names.temporary) != 0) return;
    names.backup = names.temporary;
    names.earlier = dRetargetVersions(replaced, names.file);
    if (names.earlier.empty()) return;
    dKeepNewestEarlier(&names.earlier);
    dPutSaveMark(fd, names);
}
