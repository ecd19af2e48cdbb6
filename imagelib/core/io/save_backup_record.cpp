#include "core/io/save_backup_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/io/folder_sync.h"

namespace {

constexpr const char* kHeader = "quor105 save backup 1";
constexpr const char* kPartSuffix = ".part";
/// A record holds a few numbers and one path; anything longer is not one of ours.
constexpr size_t kMaxRecord = 16 * 1024;

std::atomic<unsigned> record_counter{0};

bool locked_by_another(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) != 0;
}

bool ends_with(const std::string& text, const char* suffix) {
    const size_t size = std::strlen(suffix);
    return text.size() >= size && text.compare(text.size() - size, size, suffix) == 0;
}

/// Makes `folder` and the folders above it that are missing, readable by this user only.
bool make_folders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

std::string prefix_of(const dFileIdentity& file) {
    return std::to_string(file.device) + "-" + std::to_string(file.inode) + "-";
}

std::string text_of(const dSaveBackupRecord& record) {
    char numbers[512];
    std::snprintf(numbers, sizeof numbers,
                  "%s\ndevice %" PRIu64 "\ninode %" PRIu64 "\nbirth %" PRId64 " %" PRId64
                  "\nold %" PRIu64 " %016" PRIx64 "\nnew %" PRIu64 " %016" PRIx64 "\nbackup ",
                  kHeader, record.file.device, record.file.inode, record.file.birth_seconds,
                  record.file.birth_nanoseconds, record.old_bytes.size, record.old_bytes.hash,
                  record.new_bytes.size, record.new_bytes.hash);
    return numbers + record.backup + "\n";
}

bool parse(const std::string& text, dSaveBackupRecord* record) {
    const size_t at = text.find("\nbackup ");
    if (at == std::string::npos || !ends_with(text, "\n")) return false;
    const std::string numbers = text.substr(0, at);
    char header[32] = {};
    dSaveBackupRecord parsed;
    int consumed = 0;
    const int fields =
        std::sscanf(numbers.c_str(),
                    "%31[^\n]\ndevice %" SCNu64 "\ninode %" SCNu64 "\nbirth %" SCNd64 " %" SCNd64
                    "\nold %" SCNu64 " %" SCNx64 "\nnew %" SCNu64 " %" SCNx64 "%n",
                    header, &parsed.file.device, &parsed.file.inode, &parsed.file.birth_seconds,
                    &parsed.file.birth_nanoseconds, &parsed.old_bytes.size, &parsed.old_bytes.hash,
                    &parsed.new_bytes.size, &parsed.new_bytes.hash, &consumed);
    if (fields != 9 || size_t(consumed) != numbers.size() || std::strcmp(header, kHeader) != 0)
        return false;
    parsed.backup = text.substr(at + 8, text.size() - at - 9);
    if (parsed.backup.empty() || parsed.backup[0] != '/' ||
        parsed.backup.find('\0') != std::string::npos)
        return false;
    *record = std::move(parsed);
    return true;
}

bool read_record(int fd, dSaveBackupRecord* record) {
    std::string text;
    char block[4096];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        text.append(block, size_t(n));
        if (text.size() > kMaxRecord) return false;
    }
    return parse(text, record);
}

bool write_text(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

bool dFileIdentity::same_file(const dFileIdentity& other) const {
    if (device != other.device || inode != other.inode) return false;
    const bool both_born = (birth_seconds | birth_nanoseconds) != 0 &&
                           (other.birth_seconds | other.birth_nanoseconds) != 0;
    return !both_born ||
           (birth_seconds == other.birth_seconds && birth_nanoseconds == other.birth_nanoseconds);
}

namespace {

int identity_at(int dir_fd, const char* path, int flags, dFileIdentity* identity) {
    struct statx st;
    if (::statx(dir_fd, path, flags, STATX_INO | STATX_BTIME, &st) != 0) return errno;
    identity->device = (uint64_t(st.stx_dev_major) << 32) | st.stx_dev_minor;
    identity->inode = st.stx_ino;
    identity->birth_seconds = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : 0;
    identity->birth_nanoseconds = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_nsec : 0;
    return 0;
}

} // namespace

int dIdentityOf(int fd, dFileIdentity* identity) {
    return identity_at(fd, "", AT_EMPTY_PATH, identity);
}

int dIdentityOfPath(const char* path, dFileIdentity* identity) {
    return identity_at(AT_FDCWD, path, 0, identity);
}

std::string dSaveBackupRecordFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/quor105/save-backups";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = ::getpwuid(::geteuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/.local/state/quor105/save-backups";
}

int dWriteSaveBackupRecord(const dSaveBackupRecord& record, std::string* path) {
    const std::string folder = dSaveBackupRecordFolder();
    if (folder.empty()) {
        errno = ENOENT;
        return -1;
    }
    if (!make_folders(folder)) return -1;
    const std::string text = text_of(record);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + "/" + prefix_of(record.file) +
                                 std::to_string(::getpid()) + "-" +
                                 std::to_string(record_counter++);
        const std::string part = name + kPartSuffix;
        const int fd = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        int error = ::flock(fd, LOCK_EX) == 0 ? 0 : errno;
        // Another process may have taken the half-written record for one a crash left
        // before it was locked, and removed it: a new one is made then.
        struct stat st;
        if (error == 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        if (error == 0 && (!write_text(fd, text) || ::fsync(fd) != 0)) error = errno ? errno : EIO;
        if (error == 0 && ::rename(part.c_str(), name.c_str()) != 0) error = errno;
        if (error == 0) error = dSyncFolderOf(name);
        if (error == 0) {
            *path = name;
            return fd;
        }
        ::unlink(part.c_str());
        ::unlink(name.c_str());
        ::close(fd);
        errno = error;
        return -1;
    }
    errno = EEXIST;
    return -1;
}

void dDropSaveBackupRecord(const std::string& path, int fd) {
    ::unlink(path.c_str());
    if (fd >= 0) ::close(fd);
}

void dForEachSaveBackupRecord(
    const dFileIdentity& file,
    const std::function<void(const std::string& path, const dSaveBackupRecord& record)>& visit) {
    const std::string folder = dSaveBackupRecordFolder();
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = prefix_of(file);
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        dSaveBackupRecord record;
        struct stat st;
        if (locked_by_another(fd) || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        // Nobody holds it. A half-written record or one that is not ours was left by a crash
        // and tells nothing; one of an earlier file that had this inode number speaks of a
        // file that is gone.
        if (ends_with(name, kPartSuffix) || !S_ISREG(st.st_mode) || !read_record(fd, &record) ||
            !record.file.same_file(file))
            ::unlinkat(dir_fd, entry->d_name, 0);
        else
            visit(folder + "/" + name, record);
        ::close(fd);
    }
    ::closedir(dir);
}

bool dBackupIsWhole(const dSaveBackupRecord& record) {
    const int fd = ::open(record.backup.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    dContentDigest digest;
    const bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       uint64_t(st.st_size) == record.old_bytes.size &&
                       dDigestOfFile(fd, &digest) == 0 && digest == record.old_bytes;
    ::close(fd);
    return whole;
}

void dDiscardSaveBackups(const dFileIdentity& file) {
    dForEachSaveBackupRecord(file, [](const std::string& path, const dSaveBackupRecord& record) {
        if (dBackupIsWhole(record)) ::unlink(record.backup.c_str());
        ::unlink(path.c_str());
    });
}
