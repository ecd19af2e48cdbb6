/*
 * Keeps the records that tie a save's backup or temporary file to the file being saved, one small
 * text file per record in a per-user state folder. A record is named after the device and inode of
 * its file, so a scan finds candidates by name and then checks the identity inside. The text is
 * built and parsed as a pair, and a change to one needs the same change in the other. Ownership is
 * shown by a flock on the record's descriptor: the writer returns it locked, and a scan leaves
 * alone what it cannot lock. Failures to write a record are remembered per thread for a later
 * question.
 */
#include "core/io/save_backup_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/io/folder_sync.h"

namespace {

// The first format lacks the generation, prefixes and kept lines. It is still parsed, but new text
// is written with kHeader.
constexpr const char* kHeaderFirst = "quor105 save backup 1";
constexpr const char* kHeader = "quor105 save backup 2";
constexpr const char* kTemporaryHeader = "quor105 save temporary 1";
// Marks a record that is still being written. A scan that can lock such a file removes it without
// reading it.
constexpr const char* kPartSuffix = ".part";
/// A record holds a few numbers, the prefixes' digests and one path; anything longer is not
/// one of ours.
constexpr size_t kMaxRecord = 64 * 1024;

// Shared by all threads, so that two saves in one process get different record names; the pid in
// the name separates processes.
std::atomic<unsigned> record_counter{0};
// Per thread, so that a save on one thread does not report the failure of another. A later success
// does not reset it; dClearStateFolderError does.
thread_local int state_error = 0;
thread_local std::string state_error_folder;

// A false result means that this call took the lock, and the descriptor now holds it. The lock
// belongs to the open file, so it lasts until the descriptor and every dup of it are closed. Any
// other flock failure also counts as locked, which makes the scan leave the record alone.
bool locked_by_another(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) != 0;
}

bool ends_with(const std::string& text, const char* suffix) {
    const size_t size = std::strlen(suffix);
    return text.size() >= size && text.compare(text.size() - size, size, suffix) == 0;
}

/// Makes `folder` and the folders above it that are missing, readable by this user only.
bool make_folders(const std::string& folder) {
    // The search starts after the leading slash, so "/a/b" makes "/a" and then "/a/b"; the last
    // round finds no slash and takes the whole path. On failure errno is still that of mkdir,
    // which the caller reports.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// The closing dash keeps inode 12 from matching the records of inode 123.
std::string prefix_of(const dFileIdentity& file) {
    return std::to_string(file.device) + "-" + std::to_string(file.inode) + "-";
}

std::string identity_text(const dFileIdentity& file) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "device %" PRIu64 "\ninode %" PRIu64 "\nbirth %" PRId64 " %" PRId64 "\n",
                  file.device, file.inode, file.birth_seconds, file.birth_nanoseconds);
    std::string result = text;
    // A dash records that the generation is unknown, which is not the same as generation 0.
    result += file.has_generation ? "generation " + std::to_string(file.generation) + "\n"
                                  : std::string("generation -\n");
    return result;
}

/// Reads "<key> <values>" from the next line; false when the line is another one.
bool take_line(std::istringstream& in, const char* key, std::string* values) {
    std::string line;
    if (!std::getline(in, line)) return false;
    const size_t size = std::strlen(key);
    // The space right after the key is required, so a longer word that merely begins with the key
    // is refused. The line is consumed even when it does not match.
    if (line.compare(0, size, key) != 0 || line.size() <= size || line[size] != ' ') return false;
    *values = line.substr(size + 1);
    return true;
}

bool parse_identity(std::istringstream& in, dFileIdentity* file, bool with_generation) {
    std::string values;
    // Takes the first stray character after the numbers: "12" makes sscanf return 1, but "12x"
    // returns 2 and is refused.
    char end = 0;
    if (!take_line(in, "device", &values) ||
        std::sscanf(values.c_str(), "%" SCNu64 "%c", &file->device, &end) != 1 ||
        !take_line(in, "inode", &values) ||
        std::sscanf(values.c_str(), "%" SCNu64 "%c", &file->inode, &end) != 1 ||
        !take_line(in, "birth", &values) ||
        std::sscanf(values.c_str(), "%" SCNd64 " %" SCNd64 "%c", &file->birth_seconds,
                    &file->birth_nanoseconds, &end) != 2)
        return false;
    if (!with_generation) return true;
    if (!take_line(in, "generation", &values)) return false;
    if (values == "-") return true;
    file->has_generation =
        std::sscanf(values.c_str(), "%" SCNu32 "%c", &file->generation, &end) == 1;
    return file->has_generation;
}

bool parse_digest(std::istringstream& in, const char* key, dContentDigest* digest) {
    std::string values;
    char end = 0;
    return take_line(in, key, &values) && std::sscanf(values.c_str(), "%" SCNu64 " %" SCNx64 "%c",
                                                      &digest->size, &digest->hash, &end) == 2;
}

bool parse_prefixes(std::istringstream& in, dSaveBackupRecord* record) {
    std::string values;
    if (!take_line(in, "prefixes", &values)) return false;
    std::istringstream numbers(values);
    // A step of 0 is refused because the size is divided by it below.
    if (!(numbers >> record->step) || record->step == 0) return false;
    std::string hex;
    while (numbers >> hex) {
        char* end = nullptr;
        const uint64_t value = std::strtoull(hex.c_str(), &end, 16);
        // At most 16 hex digits fit in 64 bits, so strtoull cannot overflow here.
        if (hex.size() > 16 || *end != '\0') return false;
        record->new_prefixes.push_back(value);
    }
    // One digest for each whole step of the new bytes.
    return record->new_prefixes.size() == record->new_bytes.size / record->step;
}

/// The absolute path on the last line, "<key> <path>\n" up to the text's end.
bool parse_path(std::istringstream& in, const std::string& text, const char* key,
                std::string* path) {
    const std::string start = std::string(key) + " ";
    // tellg fails when the line before ended without a newline, and the test of in.fail() must
    // come first, since compare would throw on the position that a failed tellg gives. Requiring
    // the final newline refuses a text cut off within the path. For "backup /a\n" on its own, 10 -
    // 0 - 7 - 1 leaves the 2 characters "/a".
    const auto at = size_t(in.tellg());
    if (in.fail() || text.compare(at, start.size(), start) != 0 || !ends_with(text, "\n"))
        return false;
    *path = text.substr(at + start.size(), text.size() - at - start.size() - 1);
    // A path with a newline is refused, so a record written with one cannot be read back.
    return !path->empty() && (*path)[0] == '/' && path->find('\0') == std::string::npos &&
           path->find('\n') == std::string::npos;
}

bool read_record(int fd, dSaveBackupRecord* record) {
    std::string text;
    char block[4096];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        text.append(block, size_t(n));
        // Checked after each block, so an oversized file is given up early instead of being read
        // whole.
        if (text.size() > kMaxRecord) return false;
    }
    return dParseSaveBackupRecord(text, record);
}

// Goes on after a short write from where it stopped, and starts again after a signal.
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

// Hands the error back so that callers can assign it to errno last, after the string copy here,
// which may change errno.
int note_state_error(const std::string& folder, int error) {
    state_error = error;
    state_error_folder = folder;
    return error;
}

} // namespace

std::string dSaveBackupRecordText(const dSaveBackupRecord& record) {
    // A temporary path makes this a temporary record: digests, prefixes, the kept mark and the
    // backup path are then not written.
    if (!record.temporary.empty())
        return std::string(kTemporaryHeader) + "\n" + identity_text(record.file) + "temporary " +
               record.temporary + "\n";
    char digests[160];
    std::snprintf(digests, sizeof digests,
                  "old %" PRIu64 " %016" PRIx64 "\nnew %" PRIu64 " %016" PRIx64
                  "\nprefixes %" PRIu64,
                  record.old_bytes.size, record.old_bytes.hash, record.new_bytes.size,
                  record.new_bytes.hash, record.step);
    // The digests end in the prefixes line without a newline, so each prefix is appended to that
    // line and the kept line brings the newline that ends it.
    std::string text = std::string(kHeader) + "\n" + identity_text(record.file) + digests;
    char hex[24];
    for (const uint64_t prefix : record.new_prefixes) {
        std::snprintf(hex, sizeof hex, " %016" PRIx64, prefix);
        text += hex;
    }
    text += record.kept ? "\nkept 1\n" : "\nkept 0\n";
    return text + "backup " + record.backup + "\n";
}

// Fills a local record and moves it out at the end, so the caller's record is unchanged when the
// text is refused.
bool dParseSaveBackupRecord(const std::string& text, dSaveBackupRecord* record) {
    std::istringstream in(text);
    std::string header;
    if (!std::getline(in, header)) return false;
    dSaveBackupRecord parsed;
    if (header == kTemporaryHeader) {
        if (!parse_identity(in, &parsed.file, true) ||
            !parse_path(in, text, "temporary", &parsed.temporary))
            return false;
    } else if (header == kHeader || header == kHeaderFirst) {
        const bool first = header == kHeaderFirst;
        std::string kept;
        if (!parse_identity(in, &parsed.file, !first) ||
            !parse_digest(in, "old", &parsed.old_bytes) ||
            !parse_digest(in, "new", &parsed.new_bytes) ||
            (!first && (!parse_prefixes(in, &parsed) || !take_line(in, "kept", &kept) ||
                        (kept != "0" && kept != "1"))) ||
            !parse_path(in, text, "backup", &parsed.backup))
            return false;
        // A record of the first format leaves `kept` empty here and so counts as not kept.
        parsed.kept = kept == "1";
    } else {
        return false;
    }
    *record = std::move(parsed);
    return true;
}

// Refuses only on a known difference: a birth time or generation that either side lacks says
// nothing against a match. Two zeros stand for an unknown birth time.
bool dFileIdentity::same_file(const dFileIdentity& other) const {
    if (device != other.device || inode != other.inode) return false;
    const bool both_born = (birth_seconds | birth_nanoseconds) != 0 &&
                           (other.birth_seconds | other.birth_nanoseconds) != 0;
    if (both_born &&
        (birth_seconds != other.birth_seconds || birth_nanoseconds != other.birth_nanoseconds))
        return false;
    return !(has_generation && other.has_generation && generation != other.generation);
}

// Stricter than same_file, since inode numbers are reused: a birth time or a generation must be
// known on both sides as well as equal. With only device and inode to go by, same_file is true and
// this is false, and Settlement::settle then keeps a superseded backup.
bool dFileIdentity::proven_same(const dFileIdentity& other) const {
    const bool both_born = (birth_seconds | birth_nanoseconds) != 0 &&
                           (other.birth_seconds | other.birth_nanoseconds) != 0;
    return same_file(other) && (both_born || (has_generation && other.has_generation));
}

namespace {

int identity_at(int dir_fd, const char* path, int flags, dFileIdentity* identity) {
    struct statx st;
    if (::statx(dir_fd, path, flags, STATX_INO | STATX_BTIME, &st) != 0) return errno;
    // Major in the upper half, minor in the lower: device 8:1 becomes 34359738369. Record names
    // and texts hold this number, so a different packing would no longer match existing records.
    identity->device = (uint64_t(st.stx_dev_major) << 32) | st.stx_dev_minor;
    identity->inode = st.stx_ino;
    // The file system may not report a birth time; the mask tells, and zeros then stand for
    // unknown.
    identity->birth_seconds = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : 0;
    identity->birth_nanoseconds = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_nsec : 0;
    return 0;
}

/// The inode's generation, where the file system tells it.
void add_generation(int fd, dFileIdentity* identity) {
    int generation = 0;
    identity->has_generation = ::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0;
    identity->generation = identity->has_generation ? uint32_t(generation) : 0;
}

} // namespace

// Takes both parts through one descriptor, so they describe the same inode even if its name is
// replaced in between. Returns 0 or an errno value.
int dIdentityOf(int fd, dFileIdentity* identity) {
    if (const int error = identity_at(fd, "", AT_EMPTY_PATH, identity)) return error;
    add_generation(fd, identity);
    return 0;
}

int dIdentityOfPath(const char* path, dFileIdentity* identity) {
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO without a writer.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        const int error = dIdentityOf(fd, identity);
        ::close(fd);
        return error;
    }
    // A file that cannot be opened for reading can still be identified by its path, but the
    // generation fields then keep whatever the caller had in them.
    return identity_at(AT_FDCWD, path, 0, identity);
}

// Relative values of either variable are ignored, and the password entry of the effective user is
// the last resort. An empty result means that there is no folder: writing a record then fails with
// ENOENT, and a scan finds nothing.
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

int dLastStateFolderError(std::string* folder) {
    if (folder) *folder = state_error_folder;
    return state_error;
}

void dClearStateFolderError() {
    state_error = 0;
    state_error_folder.clear();
}

// Returns the record's descriptor, open and locked, and the caller keeps it for as long as the
// save runs; closing it earlier would let a scan take the record for one left by a crash. On
// failure it returns -1 with errno set.
int dWriteSaveBackupRecord(const dSaveBackupRecord& record, std::string* path) {
    const std::string folder = dSaveBackupRecordFolder();
    if (folder.empty()) {
        errno = note_state_error("~/.local/state/quor105/save-backups", ENOENT);
        return -1;
    }
    if (!make_folders(folder)) {
        errno = note_state_error(folder, errno);
        return -1;
    }
    const std::string text = dSaveBackupRecordText(record);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + "/" + prefix_of(record.file) +
                                 std::to_string(::getpid()) + "-" +
                                 std::to_string(record_counter++);
        const std::string part = name + kPartSuffix;
        const int fd = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Each attempt takes a new counter value, so a leftover of the same name is stepped over,
        // not overwritten.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            errno = note_state_error(folder, errno);
            return -1;
        }
        // Waits for the lock instead of giving up, because a scan may hold it for a moment.
        int error = ::flock(fd, LOCK_EX) == 0 ? 0 : errno;
        // Another process may have taken the half-written record for one a crash left
        // before it was locked, and removed it: a new one is made then.
        struct stat st;
        if (error == 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        // The bytes are synced before the rename, so that a power loss cannot leave the final name
        // on a half-written record.
        if (error == 0 && (!write_text(fd, text) || ::fsync(fd) != 0)) error = errno ? errno : EIO;
        // The lock stays with the open file across the rename, so the record is already locked
        // when its final name appears.
        if (error == 0 && ::rename(part.c_str(), name.c_str()) != 0) error = errno;
        if (error == 0) error = dSyncFolderOf(name);
        if (error == 0) {
            *path = name;
            return fd;
        }
        ::unlink(part.c_str());
        ::unlink(name.c_str());
        ::close(fd);
        // Set after the clean-up, whose unlink and close calls may change errno.
        errno = note_state_error(folder, error);
        return -1;
    }
    errno = EEXIST;
    return -1;
}

int dRewriteSaveBackupRecord(const dSaveBackupRecord& record, const std::string& path) {
    // The name keeps the record's prefix and ends in the part suffix, so a later scan of the same
    // file clears away what a crash leaves here.
    const std::string part = path + ".rewrite" + kPartSuffix;
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int error = write_text(fd, dSaveBackupRecordText(record)) && ::fsync(fd) == 0 ? 0 : EIO;
    // Some write errors are reported only by close, and the old record must not be replaced then.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(part.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(part.c_str());
    return error;
}

void dDropSaveBackupRecord(const std::string& path, int fd) {
    ::unlink(path.c_str());
    // Closed after the unlink: the lock holds until the name is gone, so no scan finds the record
    // unlocked in between.
    if (fd >= 0) ::close(fd);
}

int dForEachSaveBackupRecord(
    const dFileIdentity& file,
    const std::function<void(const std::string& path, const dSaveBackupRecord& record, int fd)>&
        visit) {
    const std::string folder = dSaveBackupRecordFolder();
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    // A missing folder means that no record was written there, which is no error; any other
    // failure is returned, since records may have been missed.
    if (!dir) return folder.empty() || errno == ENOENT ? 0 : errno;
    const std::string prefix = prefix_of(file);
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        dSaveBackupRecord record;
        struct stat st;
        // The link count is read after the lock is taken, because the last holder may have removed
        // the record between the open here and the lock.
        if (locked_by_another(fd) || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        // Nobody holds it. A half-written record or one that is not ours was left by a crash
        // and tells nothing; one of an earlier file that had this inode number speaks of a
        // file that is gone (its backup stays: it is the only copy of that file's bytes).
        if (ends_with(name, kPartSuffix) || !S_ISREG(st.st_mode) || !read_record(fd, &record) ||
            !record.file.same_file(file))
            ::unlinkat(dir_fd, entry->d_name, 0);
        else
            visit(folder + "/" + name, record, fd);
        ::close(fd);
    }
    ::closedir(dir);
    return 0;
}

// Compares the size first, so that a file of another length is refused without reading it. A read
// error gives false too, and callers cannot tell it from changed bytes.
bool dBackupFileIsWhole(int fd, const dSaveBackupRecord& record) {
    struct stat st;
    dContentDigest digest;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
           uint64_t(st.st_size) == record.old_bytes.size && dDigestOfFile(fd, &digest) == 0 &&
           digest == record.old_bytes;
}
