#include "core/safe_save/save_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "core/safe_save/path_walk.h"
#include "core/safe_save/save_file_tag.h"

namespace {

/// Whether a failure to open a named file says it is not there (rather than that it could
/// not be opened just now: too many open files, no permission, an I/O error).
bool not_there(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG;
}

bool same_inode(const dFileIdentity& one, const dFileIdentity& other) {
    return one.device == other.device && one.inode == other.inode;
}

bool is_folder(int fd, const dFileIdentity& expected) {
    dFileIdentity folder;
    return dIdentityOf(fd, &folder) == 0 && same_inode(folder, expected);
}

/// Whether the file open at `fd` (O_PATH will do) could be a file a save of this user's made:
/// regular, this user's and private. Another name somebody gave it elsewhere (where hard links
/// to others' files are allowed) keeps it from being removed, not from counting.
bool private_file(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

/// The file `name` in `folder`, opened for reading, when it is a private regular file of this
/// user's. Anything else at the name (another user's file or folder, a socket, a file leased
/// or locked by its owner) is looked at without opening it, and taken for no file of a save's:
/// empty, with errno ENOENT. Empty with another errno value where this user's own file could
/// not be opened just now.
dUniqueFd open_private(int folder, const std::string& name) {
    const dUniqueFd looked(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!looked) return {};
    if (!private_file(looked.get())) {
        errno = ENOENT;
        return {};
    }
    char open_file[64];
    std::snprintf(open_file, sizeof open_file, "/proc/self/fd/%d", looked.get());
    dUniqueFd fd(::open(open_file, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // Without /proc the name is opened again, and must still name the file looked at.
    if (!fd && errno == ENOENT)
        fd = dUniqueFd(
            ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd && !dNameNamesFile(folder, name, fd.get())) {
        errno = ENOENT;
        return {};
    }
    return fd;
}

/// Whether the file open at `fd` is one of this save's own: a private file of this user's,
/// not the target itself, and tagged by the save with this target. Its tag goes to `found`.
bool proven(int fd, const dSaveFileName& named, const dFileIdentity& target,
            bool mark_in_state_folder, dSaveFileFound* found) {
    dFileIdentity file;
    if (!private_file(fd) || dIdentityOf(fd, &file) != 0 || same_inode(file, target)) return false;
    const int error = dReadSaveFileTag(fd, &found->tag, &found->tagged);
    if (error == ENOTSUP) return mark_in_state_folder;
    const dSaveFileTag& tag = found->tag;
    return error == 0 && found->tagged && tag.save == named.save && tag.target.same_file(target) &&
           same_inode(tag.folder, named.folder_id);
}

} // namespace

dUniqueFd dOpenSaveFolder(const dSaveFileName& named, const std::string& opened_path) {
    int failure = ENOENT;
    dUniqueFd folder = dOpenWalkedFolder(named.folder);
    if (folder && is_folder(folder.get(), named.folder_id)) return folder;
    if (!folder && !not_there(errno)) failure = errno;
    dFilePlace opened;
    const int placed = dPlaceOf(opened_path.c_str(), &opened);
    if (placed == 0 && is_folder(opened.folder.get(), named.folder_id))
        return std::move(opened.folder);
    if (placed != 0 && !not_there(placed)) failure = placed;
    errno = failure;
    return {};
}

dSaveFileFound dOpenSaveFile(const dSaveFileName& named, const dFileIdentity& target,
                             const std::string& opened_path, bool mark_in_state_folder,
                             int* failure) {
    dSaveFileFound found;
    if (named.empty()) return found;
    found.folder = dOpenSaveFolder(named, opened_path);
    if (!found.folder) {
        if (failure && !not_there(errno)) *failure = errno;
        return found;
    }
    found.fd = open_private(found.folder.get(), named.name);
    if (!found.fd) {
        if (failure && !not_there(errno)) *failure = errno;
        return found;
    }
    if (!proven(found.fd.get(), named, target, mark_in_state_folder, &found)) {
        found.fd.reset();
        return found;
    }
    found.name = named.name;
    char folder_path[64], resolved[PATH_MAX];
    std::snprintf(folder_path, sizeof folder_path, "/proc/self/fd/%d", found.folder.get());
    const ssize_t size = ::readlink(folder_path, resolved, sizeof resolved - 1);
    const std::string where = size > 0 ? std::string(resolved, size_t(size)) : named.folder;
    found.path = where == "/" ? "/" + named.name : where + "/" + named.name;
    return found;
}

bool dNameNamesFile(int folder, const std::string& name, int fd) {
    struct stat named, open;
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool dLinkedElsewhere(int fd) {
    struct stat st;
    return ::fstat(fd, &st) != 0 || st.st_nlink > 1;
}

bool dRemoveSaveFile(int folder, const std::string& name, int fd) {
    if (dLinkedElsewhere(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        !dNameNamesFile(folder, name, fd))
        return false;
    return ::unlinkat(folder, name.c_str(), 0) == 0;
}

bool dRemoveSaveFile(const dSaveFileFound& found) {
    return found && dRemoveSaveFile(found.folder.get(), found.name, found.fd.get());
}

int dPlaceOf(const char* path, dFilePlace* place) {
    if (!path) return ENOENT;
    if (const int error = dWalkPath(path, &place->folder, &place->folder_path, &place->name))
        return error;
    return place->name.empty() ? EISDIR : 0;
}
