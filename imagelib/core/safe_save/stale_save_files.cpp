#include "core/safe_save/stale_save_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

#include "core/safe_save/in_place_write.h"
#include "core/safe_save/path_parts.h"
#include "core/safe_save/save_mark.h"
#include "core/safe_save/unique_fd.h"

namespace {

bool is_stale_save_file(const char* entry, const std::string& name) {
    if (dIsSaveFileOf(entry, name.c_str(), dSaveTemporaryMark)) return true;
    const size_t size = std::strlen(entry);
    const size_t suffix = std::strlen(dInPlaceBackupPartSuffix);
    if (size <= suffix || std::strcmp(entry + size - suffix, dInPlaceBackupPartSuffix) != 0)
        return false;
    const std::string stem(entry, size - suffix);
    return dIsSaveFileOf(stem.c_str(), name.c_str(), dInPlaceBackupMark);
}

} // namespace

bool dIsSaveFileOf(const char* entry, const char* name, const char* mark, long* pid) {
    const size_t name_size = std::strlen(name);
    const size_t mark_size = std::strlen(mark);
    if (std::strncmp(entry, name, name_size) != 0 ||
        std::strncmp(entry + name_size, mark, mark_size) != 0)
        return false;
    const char* p = entry + name_size + mark_size;
    long number = 0;
    int dashes = 0;
    bool digit_before = false;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            // A number too long for a pid is no name of ours.
            if (dashes == 0 && (number = number * 10 + (*p - '0')) > 999999999) return false;
            digit_before = true;
        } else if (*p == '-' && digit_before && dashes == 0) {
            ++dashes;
            digit_before = false;
        } else {
            return false;
        }
    }
    if (dashes != 1 || !digit_before) return false;
    if (pid) *pid = number;
    return true;
}

namespace {

/// Removes `name` in the folder open at `dir_fd` when it is a leftover of a save: marked as
/// a temporary or a backup part, of this user or of `owner`, and held by no running save.
void remove_if_stale(int dir_fd, const char* name, uid_t owner) {
    const dUniqueFd fd(::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    char kind[16] = {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_uid != ::geteuid() && st.st_uid != owner) ||
        ::fgetxattr(fd.get(), dSaveFileAttribute, kind, sizeof kind - 1) < 0)
        return;
    if ((std::strcmp(kind, "temporary") == 0 || std::strcmp(kind, "part") == 0) &&
        ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
        ::unlinkat(dir_fd, name, 0);
}

} // namespace

void dRemoveStaleSaveFiles(const std::string& target) {
    const std::string name = dNameOf(target);
    struct stat st;
    const uid_t owner = ::stat(target.c_str(), &st) == 0 ? st.st_uid : ::geteuid();
    DIR* dir = ::opendir(dFolderOf(target).c_str());
    if (!dir) return;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (is_stale_save_file(entry->d_name, name)) remove_if_stale(dir_fd, entry->d_name, owner);
    }
    ::closedir(dir);
}
