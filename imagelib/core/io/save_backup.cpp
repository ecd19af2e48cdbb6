#include "core/io/save_backup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/io/content_digest.h"
#include "core/io/file_copy.h"
#include "core/io/save_backup_record.h"
#include "core/io/stale_save_files.h"

namespace {

/// The file at `path`, open for reading, and its identity; fd -1 when it cannot be read.
struct OpenFile {
    int fd = -1;
    dFileIdentity identity;

    explicit OpenFile(const char* path, int flags = O_RDONLY) {
        fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 &&
            (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || dIdentityOf(fd, &identity) != 0)) {
            ::close(fd);
            fd = -1;
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

/// The end of `path`'s symbolic links, where the saves of it put their files.
std::string real_path(const char* path) {
    char resolved[PATH_MAX];
    return ::realpath(path, resolved) ? std::string(resolved) : std::string(path);
}

} // namespace

bool dSettleSaveBackups(const char* path, char* backup, size_t capacity) {
    if (!path || !*path) return false;
    dRemoveStaleSaveFiles(real_path(path));
    OpenFile file(path);
    if (file.fd < 0) return false;
    std::optional<dContentDigest> now; // read once, and only when a record asks
    std::string torn;
    struct timespec torn_time {};
    dForEachSaveBackupRecord(
        file.identity, [&](const std::string& record_path, const dSaveBackupRecord& record) {
            // A backup that is gone or changed since it was made tells nothing of the file.
            if (!dBackupIsWhole(record)) {
                ::unlink(record_path.c_str());
                return;
            }
            if (!now) {
                dContentDigest digest;
                if (dDigestOfFile(file.fd, &digest) != 0) return;
                now = digest;
            }
            if (*now == record.old_bytes || *now == record.new_bytes) {
                ::unlink(record.backup.c_str());
                ::unlink(record_path.c_str());
                return;
            }
            struct stat st;
            if (::stat(record_path.c_str(), &st) != 0) return;
            if (torn.empty() || st.st_mtim.tv_sec > torn_time.tv_sec ||
                (st.st_mtim.tv_sec == torn_time.tv_sec && st.st_mtim.tv_nsec > torn_time.tv_nsec)) {
                torn = record.backup;
                torn_time = st.st_mtim;
            }
        });
    if (torn.empty() || !backup || torn.size() >= capacity) return false;
    std::memcpy(backup, torn.c_str(), torn.size() + 1);
    return true;
}

int dRestoreSaveBackup(const char* path, const char* backup) {
    if (!path || !backup) return EINVAL;
    OpenFile file(path, O_RDWR);
    if (file.fd < 0) return errno ? errno : EINVAL;
    int result = ENOENT;
    dForEachSaveBackupRecord(
        file.identity, [&](const std::string& record_path, const dSaveBackupRecord& record) {
            if (record.backup != backup && real_path(record.backup.c_str()) != real_path(backup))
                return;
            const int from = ::open(record.backup.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (from < 0 || !dBackupIsWhole(record)) {
                result = ESTALE;
                if (from >= 0) ::close(from);
                return;
            }
            // Saves of the file wait while its old bytes go back.
            while (::flock(file.fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            dContentDigest copied;
            result = dCopyContents(from, file.fd, &copied);
            if (result == 0 && !(copied == record.old_bytes)) result = ESTALE;
            ::close(from);
            if (result != 0) return;
            ::unlink(record.backup.c_str());
            ::unlink(record_path.c_str());
        });
    return result;
}
