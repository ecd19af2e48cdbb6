#pragma once
// The definitions behind support/libc_faults.h. Include this in exactly one source file of
// a test program: it defines the C library calls for the whole program.

#include "core/safe_save/safe_save.h"
#include "support/libc_faults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "support/libc_interposition.h"

bool recording = false;
std::vector<std::string> events;
ino_t failing_inode = 0;
int writes_before_failure = 0;
bool disk_stays_full = false;
ino_t unreservable_inode = 0;
ino_t paced_inode = 0;
bool slow_first = false;
int paced_writes = 0;
int arrived = -1;
int go = -1;
ino_t held_inode = 0;
int held_arrived = -1;
int held_go = -1;
ino_t killing_inode = 0;
int writes_before_kill = 0;
int backup_writes_before_kill = -1;
int save_file_locks_before_kill = -1;
bool unnamed_files_stay_unnamed = false;
int noreplace_refusal = 0;
int link_refusal = 0;
bool kill_at_backup_removal = false;
ino_t truncate_kill_inode = 0;
bool marks_unsupported = false;
// The attribute that carries the mark of an in-place save (dSaveMarkAttribute).
constexpr const char* kSaveMarkAttribute = "user.quor105.save-mark";
// The attribute that carries the tag of a save's file (dSaveFileAttribute).
constexpr const char* kSaveFileAttribute = "user.quor105.save-file";
std::string failing_step;
int mode_at_first_fchown = -1;
int mode_at_rename = -1;
std::atomic<int> refused_locks{0};
ino_t lock_hook_inode = 0;
void (*lock_hook)() = nullptr;
int fixed_name_draws = 0;
uint64_t fixed_name_word = 0;
std::string stat_hook_name;
void (*stat_hook)() = nullptr;
void (*name_hook)() = nullptr;
int tag_writes_before_failure = -1;
int tag_writes = 0;
int calls_before_kill = -1;
int calls_before_failure = -1;
int call_failure = EIO;
bool failures_persist = false;
int calls_made = 0;
int mark_writes_before_failure = -1;
int mark_failure = EIO;
bool marks_full = false;
bool tags_unsupported = false;

#if QUOR_INTERPOSE_LIBC

namespace libc_faults {

/// The name of the file open at `fd` into `path` (PATH_MAX bytes); false without one. A
/// file made without a name and named since still shows its first, "#<n> (deleted)": its
/// name is then found in its folder by its inode.
bool path_of(int fd, char* path) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, PATH_MAX - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    constexpr const char kDeleted[] = " (deleted)";
    const size_t suffix = sizeof kDeleted - 1;
    if (size_t(n) <= suffix || std::strcmp(path + n - suffix, kDeleted) != 0) return true;
    struct stat st {};
    char* slash = std::strrchr(path, '/');
    if (!slash || ::fstat(fd, &st) != 0 || st.st_nlink == 0) return false;
    *slash = '\0';
    DIR* dir = ::opendir(path);
    bool found = false;
    while (dir && !found)
        if (const dirent* entry = ::readdir(dir)) {
            found = entry->d_ino == st.st_ino;
            if (found)
                std::snprintf(slash, size_t(PATH_MAX - (slash - path)), "/%s", entry->d_name);
        } else {
            break;
        }
    if (dir) ::closedir(dir);
    return found;
}

/// Counts a call that changes what is on disk (one that takes space where `grows`), and kills
/// the process at the one it was told; whether the call is to fail (with errno set): the one
/// told to, and where failures persist, every one after it (a full disk fails only those that
/// take space).
bool changing_call(bool grows) {
    ++calls_made;
    if (calls_before_kill >= 0 && calls_before_kill-- == 0) ::raise(SIGKILL);
    if (calls_before_failure < 0) return false;
    if (calls_before_failure > 0) {
        --calls_before_failure;
        return false;
    }
    if (!failures_persist) calls_before_failure = -1;
    if (call_failure == ENOSPC && !grows) return false;
    errno = call_failure;
    return true;
}

/// Whether the file open at `fd` lies in (or was made without a name in) a state folder.
bool in_state_folder(int fd) {
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return std::strstr(path, "/save-marks/") != nullptr;
}

/// Whether an attribute by this name is kept by no file system here, as the knobs say.
bool unsupported_attribute(const char* name) {
    return (marks_unsupported && std::strcmp(name, kSaveMarkAttribute) == 0) ||
           (tags_unsupported && std::strcmp(name, kSaveFileAttribute) == 0);
}

bool names_backup_part(int fd) {
    char path[PATH_MAX];
    if (!path_of(fd, path)) return false;
    const size_t n = std::strlen(path);
    return std::strstr(path, ".backup-") && n > 5 && std::strcmp(path + n - 5, ".part") == 0;
}

/// What kind of file of a save `path` names, for the recorded events.
const char* kind_of(const char* path) {
    if (std::strstr(path, "/save-marks/")) return "record";
    if (std::strstr(path, ".backup-")) return "backup";
    if (std::strstr(path, ".save-")) return "temporary";
    return "file";
}

/// A file without a name is a save's temporary being written: it gets its name at the commit.
std::string fd_kind(int fd) {
    char path[PATH_MAX];
    if (path_of(fd, path)) return kind_of(path);
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0 ? "temporary" : "file";
}

/// Whether the file open at `fd` is one a save made: named as its temporary or its backup,
/// or without a name yet.
bool is_save_file(int fd) {
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    struct stat st {};
    if (::readlink(link, path, sizeof path) > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_nlink == 0)
        return true;
    const std::string kind = fd_kind(fd);
    return kind == "temporary" || kind == "backup";
}

bool is_inode(int fd, ino_t inode) {
    struct stat st {};
    return inode != 0 && ::fstat(fd, &st) == 0 && st.st_ino == inode;
}

} // namespace libc_faults

extern "C" ssize_t write(int fd, const void* buffer, size_t n) {
    static auto real =
        reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(::dlsym(RTLD_NEXT, "write"));
    if (libc_faults::is_inode(fd, paced_inode)) {
        if (paced_writes == 0 && real(arrived, "+", 1) == 1) {
            pollfd wait = {go, POLLIN, 0};
            ::poll(&wait, 1, 2000);
        }
        if ((paced_writes++ < 4) == slow_first) ::usleep(4000);
    }
    if (libc_faults::is_inode(fd, held_inode)) {
        held_inode = 0;
        if (real(held_arrived, "+", 1) == 1) {
            pollfd wait = {held_go, POLLIN, 0};
            while (::poll(&wait, 1, -1) < 0 && errno == EINTR) {
            }
        }
    }
    if (fd > STDERR_FILENO && libc_faults::changing_call(true)) return -1;
    if (marks_full && libc_faults::in_state_folder(fd)) {
        errno = ENOSPC;
        return -1;
    }
    if (recording && libc_faults::fd_kind(fd) == "file") events.push_back("write file");
    if (libc_faults::is_inode(fd, killing_inode) && writes_before_kill-- == 0) ::raise(SIGKILL);
    if (backup_writes_before_kill >= 0 && libc_faults::names_backup_part(fd) &&
        backup_writes_before_kill-- == 0)
        ::raise(SIGKILL);
    if (libc_faults::is_inode(fd, failing_inode) && writes_before_failure-- <= 0) {
        if (!disk_stays_full) failing_inode = 0;
        errno = ENOSPC;
        return -1;
    }
    return real(fd, buffer, n);
}

extern "C" int fallocate(int fd, int mode, off_t offset, off_t length) noexcept {
    static auto real =
        reinterpret_cast<int (*)(int, int, off_t, off_t)>(::dlsym(RTLD_NEXT, "fallocate"));
    if (libc_faults::is_inode(fd, unreservable_inode)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, mode, offset, length);
}

extern "C" int ftruncate(int fd, off_t length) noexcept {
    static auto real = reinterpret_cast<int (*)(int, off_t)>(::dlsym(RTLD_NEXT, "ftruncate"));
    if (libc_faults::changing_call(true)) return -1;
    if (libc_faults::is_inode(fd, truncate_kill_inode)) ::raise(SIGKILL);
    return real(fd, length);
}

extern "C" int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    if (libc_faults::changing_call(true)) return -1;
    struct stat st {};
    if (recording && ::fstat(fd, &st) == 0)
        events.push_back(S_ISDIR(st.st_mode) ? "sync folder" : "sync " + libc_faults::fd_kind(fd));
    if (!failing_step.empty() && failing_step == "sync " + libc_faults::fd_kind(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

namespace libc_faults {

/// The path of the name `name` in the folder open at `folder` into `path` (PATH_MAX bytes),
/// for its kind: a name taken relative to a folder's descriptor is known by that folder's
/// path. Allocates nothing: the calls it serves may not throw.
const char* at_path(int folder, const char* name, char* path) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t n =
        name[0] == '/' || folder == AT_FDCWD ? -1 : ::readlink(link, path, PATH_MAX - 1);
    if (n <= 0) return name;
    std::snprintf(path + n, size_t(PATH_MAX - n), "/%s", name);
    return path;
}

/// Records a rename and answers whether the step is the one to fail.
bool renaming_fails(const char* from) {
    if (changing_call(false)) return true;
    if (recording) events.push_back(std::string("rename ") + kind_of(from));
    if (failing_step.empty() || failing_step != std::string("rename ") + kind_of(from))
        return false;
    errno = EIO;
    return true;
}

/// Records a removal and kills the process where a backup's removal is the moment to die;
/// whether the removal is to fail.
bool removing(const char* path) {
    if (changing_call(false)) return true;
    const size_t size = std::strlen(path);
    if (recording) events.push_back(std::string("remove ") + kind_of(path));
    if (kill_at_backup_removal && std::strstr(path, ".backup-") &&
        !(size > 5 && std::strcmp(path + size - 5, ".part") == 0))
        ::raise(SIGKILL);
    return false;
}

} // namespace libc_faults

extern "C" int rename(const char* from, const char* to) noexcept {
    static auto real =
        reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    return libc_faults::renaming_fails(from) ? -1 : real(from, to);
}

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) noexcept {
    static auto real = reinterpret_cast<int (*)(int, const char*, int, const char*)>(
        ::dlsym(RTLD_NEXT, "renameat"));
    struct stat st {};
    if (::fstatat(from_folder, from, &st, AT_SYMLINK_NOFOLLOW) == 0)
        mode_at_rename = int(st.st_mode & 07777);
    char path[PATH_MAX];
    return libc_faults::renaming_fails(libc_faults::at_path(from_folder, from, path))
               ? -1
               : real(from_folder, from, to_folder, to);
}

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to,
                         unsigned flags) noexcept {
    static auto real = reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(
        ::dlsym(RTLD_NEXT, "renameat2"));
    if (noreplace_refusal != 0 && (flags & RENAME_NOREPLACE)) {
        errno = noreplace_refusal;
        return -1;
    }
    char path[PATH_MAX];
    return libc_faults::renaming_fails(libc_faults::at_path(from_folder, from, path))
               ? -1
               : real(from_folder, from, to_folder, to, flags);
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept {
    static auto real = reinterpret_cast<int (*)(int, uid_t, gid_t)>(::dlsym(RTLD_NEXT, "fchown"));
    struct stat st {};
    if (mode_at_first_fchown < 0 && ::fstat(fd, &st) == 0)
        mode_at_first_fchown = st.st_mode & 07777;
    return real(fd, owner, group);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size,
                         int flags) noexcept {
    static auto real = reinterpret_cast<int (*)(int, const char*, const void*, size_t, int)>(
        ::dlsym(RTLD_NEXT, "fsetxattr"));
    if (libc_faults::changing_call(true)) return -1;
    if (libc_faults::unsupported_attribute(name)) {
        errno = ENOTSUP;
        return -1;
    }
    if (std::strcmp(name, kSaveMarkAttribute) == 0 &&
        (marks_full || (mark_writes_before_failure >= 0 && mark_writes_before_failure-- == 0))) {
        errno = marks_full ? ENOSPC : mark_failure;
        return -1;
    }
    if (std::strcmp(name, kSaveFileAttribute) == 0) {
        ++tag_writes;
        if (tag_writes_before_failure >= 0 && tag_writes_before_failure-- == 0) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd, name, value, size, flags);
}

extern "C" ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
    static auto real = reinterpret_cast<ssize_t (*)(int, const char*, void*, size_t)>(
        ::dlsym(RTLD_NEXT, "fgetxattr"));
    if (libc_faults::unsupported_attribute(name)) {
        errno = ENOTSUP;
        return -1;
    }
    return real(fd, name, value, size);
}

extern "C" int fremovexattr(int fd, const char* name) noexcept {
    static auto real =
        reinterpret_cast<int (*)(int, const char*)>(::dlsym(RTLD_NEXT, "fremovexattr"));
    if (libc_faults::changing_call(false)) return -1;
    if (libc_faults::unsupported_attribute(name)) {
        errno = ENOTSUP;
        return -1;
    }
    return real(fd, name);
}

extern "C" int flock(int fd, int operation) noexcept {
    static auto real = reinterpret_cast<int (*)(int, int)>(::dlsym(RTLD_NEXT, "flock"));
    // A lock that waits: the one a save takes on a file it made (the removal of leftovers
    // only tries).
    if (save_file_locks_before_kill >= 0 && operation == LOCK_EX && libc_faults::is_save_file(fd) &&
        save_file_locks_before_kill-- == 0)
        ::raise(SIGKILL);
    if ((operation & LOCK_NB) && lock_hook && libc_faults::is_inode(fd, lock_hook_inode)) {
        lock_hook_inode = 0;
        lock_hook();
    }
    const int result = real(fd, operation);
    if (result != 0 && errno == EWOULDBLOCK) ++refused_locks;
    return result;
}

extern "C" ssize_t getrandom(void* buffer, size_t size, unsigned flags) {
    static auto real =
        reinterpret_cast<ssize_t (*)(void*, size_t, unsigned)>(::dlsym(RTLD_NEXT, "getrandom"));
    if (size == sizeof fixed_name_word && fixed_name_draws > 0) {
        --fixed_name_draws;
        std::memcpy(buffer, &fixed_name_word, size);
        return ssize_t(size);
    }
    return real(buffer, size, flags);
}

extern "C" int fstatat(int folder, const char* path, struct stat* st, int flags) noexcept {
    static auto real = reinterpret_cast<int (*)(int, const char*, struct stat*, int)>(
        ::dlsym(RTLD_NEXT, "fstatat"));
    const int result = real(folder, path, st, flags);
    if (stat_hook && (flags & AT_SYMLINK_NOFOLLOW) && stat_hook_name == path) {
        void (*hook)() = stat_hook;
        stat_hook = nullptr;
        const int error = errno;
        hook();
        errno = error;
    }
    return result;
}

extern "C" int linkat(int from_folder, const char* from, int to_folder, const char* to,
                      int flags) noexcept {
    static auto real = reinterpret_cast<int (*)(int, const char*, int, const char*, int)>(
        ::dlsym(RTLD_NEXT, "linkat"));
    const bool naming = std::strncmp(from, "/proc/self/fd/", 14) == 0;
    if (link_refusal != 0 && !naming) {
        errno = link_refusal;
        return -1;
    }
    if (libc_faults::changing_call(true)) return -1;
    if (unnamed_files_stay_unnamed && naming) {
        errno = ENOENT;
        return -1;
    }
    const int result = real(from_folder, from, to_folder, to, flags);
    if (naming && name_hook) {
        void (*hook)() = name_hook;
        name_hook = nullptr;
        const int error = errno;
        hook();
        errno = error;
    }
    return result;
}

extern "C" int unlink(const char* path) noexcept {
    static auto real = reinterpret_cast<int (*)(const char*)>(::dlsym(RTLD_NEXT, "unlink"));
    return libc_faults::removing(path) ? -1 : real(path);
}

extern "C" int unlinkat(int folder, const char* path, int flags) noexcept {
    static auto real =
        reinterpret_cast<int (*)(int, const char*, int)>(::dlsym(RTLD_NEXT, "unlinkat"));
    char full[PATH_MAX];
    return libc_faults::removing(libc_faults::at_path(folder, path, full))
               ? -1
               : real(folder, path, flags);
}

#endif

namespace libc_faults {
bool KilledSave(const std::string& path, const std::string& bytes, void (*arm)(ino_t inode)) {
    if (!QUOR_INTERPOSE_LIBC) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        arm(st.st_ino);
        dSafeSave save(path.c_str());
        if (::write(save.descriptor(), bytes.data(), bytes.size()) == ssize_t(bytes.size()))
            save.commit();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
} // namespace libc_faults

bool TearBeforeTheCut(const std::string& path, const std::string& bytes) {
    return libc_faults::KilledSave(path, bytes, [](ino_t inode) { truncate_kill_inode = inode; });
}

bool TearByAKilledSave(const std::string& path, size_t size, char mark) {
    return libc_faults::KilledSave(path, std::string(size, mark), [](ino_t inode) {
        killing_inode = inode;
        writes_before_kill = 2;
    });
}
