#include "core/io/save_backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/io/in_place_write.h"
#include "core/io/path_parts.h"

namespace {

/// Whether a process holds the file open at `fd` locked: the save that made it runs still.
bool locked(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
    return false;
}

/// Whether the process `pid` runs (another one than this, which holds no lock it forgot).
bool running(long pid) {
    if (pid == long(::getpid())) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

/// Calls `visit(dir_fd, entry name, descriptor, status, pid)` for every backup of `path`
/// that is a regular file; the descriptor is open for reading, -1 when the user may not
/// read the backup.
template <class Visit> void for_each_backup(const char* path, Visit&& visit) {
    const std::string target = path;
    const std::string name = dNameOf(target);
    DIR* dir = ::opendir(dFolderOf(target).c_str());
    if (!dir) return;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        long pid = 0;
        if (!dIsSaveFileOf(entry->d_name, name.c_str(), dInPlaceBackupMark, &pid)) continue;
        struct stat st;
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const int fd =
            ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        visit(dir_fd, entry->d_name, fd, st, pid);
        if (fd >= 0) ::close(fd);
    }
    ::closedir(dir);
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

bool dFindSaveBackup(const char* path, char* backup, size_t capacity) {
    if (!path || !backup || capacity == 0) return false;
    std::string newest;
    struct timespec newest_time {};
    for_each_backup(path, [&](int, const char* entry, int fd, const struct stat& st, long pid) {
        // A backup this user may not read is judged by its writer's pid alone.
        if (fd >= 0 ? locked(fd) : running(pid)) return;
        const struct timespec time = st.st_mtim;
        if (newest.empty() || time.tv_sec > newest_time.tv_sec ||
            (time.tv_sec == newest_time.tv_sec && time.tv_nsec > newest_time.tv_nsec)) {
            newest = dFolderOf(path) + "/" + entry;
            newest_time = time;
        }
    });
    if (newest.empty() || newest.size() >= capacity) return false;
    std::memcpy(backup, newest.c_str(), newest.size() + 1);
    return true;
}

int dRestoreSaveBackup(const char* path, const char* backup) {
    if (!path || !backup) return EINVAL;
    if (const int error = dWriteInPlace(path, backup)) return error;
    return ::unlink(backup) == 0 ? 0 : errno;
}

void dRemoveStaleSaveBackups(const char* path) {
    for_each_backup(path,
                    [&](int dir_fd, const char* entry, int fd, const struct stat& st, long pid) {
                        // Only this user's own backups, of a save whose process is gone and holds
                        // no lock.
                        if (fd < 0 || st.st_uid != ::geteuid() || locked(fd) || running(pid))
                            return;
                        ::unlinkat(dir_fd, entry, 0);
                    });
}
