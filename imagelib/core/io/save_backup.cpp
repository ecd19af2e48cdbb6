#include "core/io/save_backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/io/content_digest.h"
#include "core/io/in_place_write.h"
#include "core/io/path_parts.h"
#include "core/io/save_backup_record.h"
#include "core/io/stale_save_files.h"
#include "core/io/torn_file.h"

namespace {

/// The end of `path`'s symbolic links, where the saves of it put their files.
std::string real_path(const char* path) {
    char resolved[PATH_MAX];
    return ::realpath(path, resolved) ? std::string(resolved) : std::string(path);
}

bool copy_out(const std::string& text, char* out, size_t capacity) {
    if (!out || text.size() >= capacity) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

/// The record an extended attribute of the file open at `fd` carries.
bool attribute_record(int fd, dSaveBackupRecord* record) {
    char text[8192];
    const ssize_t size = ::fgetxattr(fd, dBackupRecordAttribute, text, sizeof text);
    return size > 0 && dParseSaveBackupRecord(std::string(text, size_t(size)), record) &&
           record->temporary.empty();
}

/// One backup of the file's cut saves, found through its record or beside a name of the
/// file. Its descriptors hold the locks of the backup and of its record while the file is
/// settled, so that no other process settles them at the same time.
struct Found {
    dSaveBackupRecord record; // record.backup: where the backup lies now
    std::string record_path;  // empty when the backup was found beside a name alone
    int record_fd = -1;
    int backup_fd = -1;
    struct stat backup_status {};
    enum State { whole_file, torn, superseded } state = superseded;
    /// The cut save whose torn bytes this backup holds.
    Found* earlier = nullptr;

    Found() = default;
    Found(const Found&) = delete;
    Found& operator=(const Found&) = delete;
    ~Found() {
        if (backup_fd >= 0) ::close(backup_fd);
        if (record_fd >= 0) ::close(record_fd);
    }
    /// Removes the backup and then its record, so that a backup never lies without one.
    void remove() const {
        ::unlink(record.backup.c_str());
        if (!record_path.empty()) ::unlink(record_path.c_str());
    }
    bool is(const struct stat& st) const {
        return backup_status.st_dev == st.st_dev && backup_status.st_ino == st.st_ino;
    }
};

/// What interrupted saves left of one file: its backups, what the file holds beside each,
/// and which backup holds its last whole version.
class Settlement {
  public:
    explicit Settlement(const char* path, int flags) : path_(path) {
        fd_ = ::open(path, flags | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd_ >= 0 &&
            (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || dIdentityOf(fd_, &identity_) != 0)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    Settlement(const Settlement&) = delete;
    Settlement& operator=(const Settlement&) = delete;
    ~Settlement() {
        if (fd_ >= 0) ::close(fd_);
    }

    int fd() const { return fd_; }
    int state_error() const { return state_error_; }
    bool changed(const struct stat& backup) const {
        for (const struct stat& st : changed_)
            if (st.st_dev == backup.st_dev && st.st_ino == backup.st_ino) return true;
        return false;
    }

    /// Finds the backups and tells what the file holds beside each; false when the file's
    /// bytes could not be read.
    bool survey() {
        state_error_ = dForEachSaveBackupRecord(
            identity_, [this](const std::string& path, const dSaveBackupRecord& record, int fd) {
                from_record(path, record, fd);
            });
        beside(path_);
        if (const std::string real = real_path(path_); real != path_) beside(real);
        if (found_.empty()) return true;
        dContentDigest now;
        if (dDigestOfFile(fd_, &now) != 0) return false;
        for (const auto& found : found_) {
            const dSaveBackupRecord& record = found->record;
            if (now == record.old_bytes || (now == record.new_bytes && !record.kept))
                found->state = Found::whole_file;
            else if (now != record.new_bytes && dTornBy(record, fd_, found->backup_fd))
                found->state = Found::torn;
        }
        // A backup that holds the torn bytes of an earlier cut save leads to that save's.
        for (const auto& found : found_)
            for (const auto& other : found_)
                if (other != found && other->earlier != found.get() &&
                    other->record.old_bytes != found->record.old_bytes &&
                    dTornBy(other->record, found->backup_fd, other->backup_fd)) {
                    found->earlier = other.get();
                    break;
                }
        for (const auto& found : found_)
            if (found->state == Found::torn &&
                (!head_ || newer(found->backup_status, head_->backup_status)))
                head_ = found.get();
        return true;
    }

    /// The newest cut save that left the file as it is, nullptr when the file is not torn.
    Found* head() const { return head_; }
    /// The cut saves from the newest back to the one whose backup holds the last whole
    /// version; no longer than the backups found, whatever their records say.
    std::vector<Found*> chain() const {
        std::vector<Found*> saves;
        for (Found* at = head_; at && saves.size() < found_.size(); at = at->earlier)
            saves.push_back(at);
        return saves;
    }
    /// The backup that holds the last whole version, and how many cut saves lead to it.
    Found* whole_version(int* cut_saves = nullptr) const {
        const std::vector<Found*> saves = chain();
        if (cut_saves) *cut_saves = int(saves.size());
        return saves.empty() ? nullptr : saves.back();
    }

    /// Removes the backups whose file holds their bytes or was saved whole since (unless the
    /// user kept them, or the file is not proven to be the one they belong to).
    void settle() const {
        for (const auto& found : found_) {
            if (found->state == Found::whole_file)
                found->remove();
            else if (found->state == Found::superseded && !head_ && !found->record.kept &&
                     found->record.file.proven_same(identity_))
                found->remove();
        }
    }

  private:
    static bool newer(const struct stat& a, const struct stat& b) {
        return a.st_ctim.tv_sec != b.st_ctim.tv_sec ? a.st_ctim.tv_sec > b.st_ctim.tv_sec
                                                    : a.st_ctim.tv_nsec > b.st_ctim.tv_nsec;
    }

    bool known(const struct stat& st) const {
        for (const auto& found : found_)
            if (found->is(st)) return true;
        return false;
    }

    /// Opens and locks the backup at `path` for `record`; -1 when it is held, gone or not
    /// a regular file.
    int open_backup(const std::string& path, const dSaveBackupRecord& record, struct stat* st) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || known(*st) ||
            ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        // A backup that changed since it was made is somebody's work: it tells nothing of
        // the file, and stays.
        if (!dBackupFileIsWhole(fd, record)) {
            changed_.push_back(*st);
            ::close(fd);
            errno = ESTALE;
            return -1;
        }
        return fd;
    }

    void from_record(const std::string& path, const dSaveBackupRecord& record, int record_fd) {
        if (!record.temporary.empty()) {
            dRemoveIfStaleSaveFile(AT_FDCWD, record.temporary.c_str());
            ::unlink(path.c_str());
            return;
        }
        struct stat st;
        const int fd = open_backup(record.backup, record, &st);
        if (fd < 0) {
            // Gone or changed: the record tells nothing any more. A backup whose folder was
            // moved is found beside the file's name by its own record.
            if (errno == ENOENT || errno == ENOTDIR || errno == ESTALE) ::unlink(path.c_str());
            return;
        }
        auto found = std::make_unique<Found>();
        found->record = record;
        found->record_path = path;
        found->record_fd = ::dup(record_fd);
        found->backup_fd = fd;
        found->backup_status = st;
        found_.push_back(std::move(found));
    }

    /// The backups beside `name` that carry a record of this file.
    void beside(const std::string& name) {
        const std::string folder = real_path(dFolderOf(name).c_str());
        const std::string base = dNameOf(name);
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return;
        while (const dirent* entry = ::readdir(dir)) {
            if (!dIsSaveFileOf(entry->d_name, base.c_str(), dInPlaceBackupMark)) continue;
            const std::string path = folder + "/" + entry->d_name;
            const int probe = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (probe < 0) continue;
            dSaveBackupRecord record;
            const bool ours = attribute_record(probe, &record) && record.file.same_file(identity_);
            ::close(probe);
            struct stat st;
            const int fd = ours ? open_backup(path, record, &st) : -1;
            if (fd < 0) continue;
            auto found = std::make_unique<Found>();
            record.backup = path;
            found->record = std::move(record);
            found->backup_fd = fd;
            found->backup_status = st;
            found_.push_back(std::move(found));
        }
        ::closedir(dir);
    }

    const char* path_;
    int fd_ = -1;
    dFileIdentity identity_;
    int state_error_ = 0;
    std::vector<std::unique_ptr<Found>> found_;
    std::vector<struct stat> changed_;
    Found* head_ = nullptr;
};

/// Marks `found` kept, in its record and on the backup; whether either took the mark.
bool keep(Found* found) {
    found->record.kept = true;
    const std::string text = dSaveBackupRecordText(found->record);
    bool marked =
        ::fsetxattr(found->backup_fd, dBackupRecordAttribute, text.data(), text.size(), 0) == 0;
    if (!found->record_path.empty() &&
        dRewriteSaveBackupRecord(found->record, found->record_path) == 0)
        marked = true;
    return marked;
}

} // namespace

bool dSettleSaveBackupsOf(const char* path, dTornFileReport* report) {
    if (report) {
        report->backup[0] = report->newest[0] = report->state_folder[0] = '\0';
        report->cut_saves = 0;
        report->state_error = 0;
    }
    if (!path || !*path) return false;
    dRemoveStaleSaveFiles(real_path(path));
    Settlement settlement(path, O_RDONLY);
    if (settlement.fd() < 0 || !settlement.survey()) return false;
    settlement.settle();
    if (report && settlement.state_error() != 0) {
        report->state_error = settlement.state_error();
        copy_out(dSaveBackupRecordFolder(), report->state_folder, sizeof report->state_folder);
    }
    int cut_saves = 0;
    const Found* whole = settlement.whole_version(&cut_saves);
    if (!whole || !report) return whole != nullptr;
    report->cut_saves = cut_saves;
    return copy_out(whole->record.backup, report->backup, sizeof report->backup) &&
           copy_out(settlement.head()->record.backup, report->newest, sizeof report->newest);
}

bool dSettleSaveBackups(const char* path, char* backup, size_t capacity) {
    auto report = std::make_unique<dTornFileReport>();
    return dSettleSaveBackupsOf(path, report.get()) && copy_out(report->backup, backup, capacity);
}

int dKeepSaveBackup(const char* path, const char* backup) {
    if (!path || !backup) return EINVAL;
    Settlement settlement(path, O_RDONLY);
    if (settlement.fd() < 0) return errno ? errno : EINVAL;
    if (!settlement.survey()) return EIO;
    struct stat st;
    Found* whole = settlement.whole_version();
    if (!whole || ::stat(backup, &st) != 0 || !whole->is(st)) return ENOENT;
    bool marked = false;
    for (Found* at : settlement.chain())
        marked = keep(at) || marked;
    return marked ? 0 : EPERM;
}

int dRestoreSaveBackup(const char* path, const char* backup) {
    if (!path || !backup) return EINVAL;
    struct stat asked;
    if (::stat(backup, &asked) != 0) return ENOENT;
    Settlement settlement(path, O_RDWR);
    if (settlement.fd() < 0) return errno ? errno : EINVAL;
    // The file first: a save of it that runs ends before the file is looked at, and none
    // starts until the old bytes are back.
    while (::flock(settlement.fd(), LOCK_EX) != 0)
        if (errno != EINTR) return errno;
    if (!settlement.survey()) return EIO;
    if (settlement.changed(asked)) return ESTALE;
    Found* whole = settlement.whole_version();
    if (!whole || !whole->is(asked)) return settlement.head() ? ENOENT : EAGAIN;
    // Put back as a save would be: behind a backup of the torn bytes, so that a restore
    // cut short leaves a file torn by it, whose last whole version is still this backup,
    // and one that fails leaves the torn bytes as they were.
    if (const int error = dWriteInPlaceLocked(settlement.fd(), path, whole->backup_fd))
        return error;
    dContentDigest now;
    if (dDigestOfFile(settlement.fd(), &now) != 0 || now != whole->record.old_bytes) return ESTALE;
    for (Found* at : settlement.chain())
        at->remove();
    return 0;
}

int dSaveStateFolderError(char* folder, size_t capacity) {
    std::string name;
    const int error = dLastStateFolderError(&name);
    if (name.empty()) name = dSaveBackupRecordFolder();
    copy_out(name, folder, capacity);
    return error;
}
