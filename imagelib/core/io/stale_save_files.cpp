/*
 * Deletes what interrupted saves left in a target's folder. Each directory entry is first matched
 * by name against the shapes a save gives its files; a match is then opened and unlinked only if
 * it is a regular file, its lock is free and it carries the save attribute. Failures are silent:
 * an entry that cannot be opened or locked stays.
 */
#include "core/io/stale_save_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

#include "core/io/in_place_write.h"
#include "core/io/path_parts.h"
#include "core/io/save_backup_record.h"

namespace {

// A backup name counts only with the part suffix at its end, which is cut off before matching;
// without the suffix it is refused and that backup stays.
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

// After name and mark come two runs of digits with one dash between: "12-7" gives pid 12, while
// "12", "-7", "12-" and "1-2-3" fail. A null pid is allowed, and it is written only on a match.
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

void dRemoveStaleSaveFiles(const std::string& target) {
    const std::string name = dNameOf(target);
    DIR* dir = ::opendir(dFolderOf(target).c_str());
    if (!dir) return;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (is_stale_save_file(entry->d_name, name)) dRemoveIfStaleSaveFile(dir_fd, entry->d_name);
    }
    ::closedir(dir);
}

void dRemoveIfStaleSaveFile(int dir_fd, const char* name) {
    // O_NOFOLLOW makes a symbolic link fail here, and O_NONBLOCK keeps a FIFO without a writer
    // from blocking the open.
    const int fd = ::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    // Only a file that a save of ours marked as its own is taken for a leftover: a file of
    // the user's may have a name of the same shape.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fgetxattr(fd, dSaveFileAttribute, nullptr, 0) >= 0)
        ::unlinkat(dir_fd, name, 0);
    ::close(fd);
}
