#include "core/safe_save/save_mark.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/safe_save/file_identity.h"
#include "core/safe_save/folder_sync.h"
#include "core/safe_save/unique_fd.h"

namespace {

constexpr const char* kHeader = "quor105 save mark 1\n";
/// A mark holds a few numbers and at most twelve paths; anything longer is not one of ours.
constexpr size_t kMaxMark = 64 * 1024;

std::atomic<unsigned> part_counter{0};
thread_local int state_error = 0;
thread_local std::string state_error_folder;

/// Paths are kept one to a line: "%" and a line break are written as "%25" and "%0A".
std::string escaped(const std::string& path) {
    std::string text;
    for (const char c : path)
        text += c == '%' ? "%25" : c == '\n' ? "%0A" : std::string(1, c);
    return text;
}

bool unescaped(const std::string& text, std::string* path) {
    path->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *path += text[i];
            continue;
        }
        const std::string code = text.substr(i + 1, 2);
        if (code == "25")
            *path += '%';
        else if (code == "0A")
            *path += '\n';
        else
            return false;
        i += 2;
    }
    return !path->empty() && (*path)[0] == '/';
}

/// Takes "<key> <value>" off the front of `text`; false when the next line is another one.
bool take(std::string* text, const char* key, std::string* value) {
    const size_t end = text->find('\n');
    const size_t size = std::strlen(key);
    if (end == std::string::npos || text->compare(0, size, key) != 0 || end <= size ||
        (*text)[size] != ' ')
        return false;
    *value = text->substr(size + 1, end - size - 1);
    text->erase(0, end + 1);
    return true;
}

bool take_digest(std::string* text, const char* key, dContentDigest* digest) {
    std::string value;
    char rest = 0;
    return take(text, key, &value) && std::sscanf(value.c_str(), "%" SCNu64 " %" SCNx64 "%c",
                                                  &digest->size, &digest->hash, &rest) == 2;
}

bool take_path(std::string* text, const char* key, std::string* path) {
    std::string value;
    return take(text, key, &value) && unescaped(value, path);
}

bool no_user_attributes(int error) {
    // E2BIG and ENOSPC: the mark is longer than the file system keeps in an attribute.
    return error == ENOTSUP || error == E2BIG || error == ENOSPC;
}

int note_state_error(const std::string& folder, int error) {
    state_error = error;
    state_error_folder = folder;
    return error;
}

/// Makes `folder` and the folders above it that are missing, for this user only.
int make_folders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    // The folder must be this user's own: a record is trusted because nobody else can put
    // one there.
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) return EACCES;
    return 0;
}

std::string record_name(const dFileIdentity& file) {
    return std::to_string(file.device) + "-" + std::to_string(file.inode);
}

int write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += size_t(n);
    }
    return 0;
}

/// Writes the record of the file `file` whole under its name, synced; 0 or the errno value.
int put_record(const dFileIdentity& file, const dSaveMark& mark) {
    const std::string folder = dSaveStateFolder();
    if (folder.empty()) return note_state_error("~/.local/state/quor105/save-marks", ENOENT);
    if (const int error = make_folders(folder)) return note_state_error(folder, error);
    const std::string name = folder + "/" + record_name(file);
    const std::string part =
        name + "." + std::to_string(::getpid()) + "-" + std::to_string(part_counter++) + ".part";
    dUniqueFd fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return note_state_error(folder, errno);
    int error = write_all(fd.get(), dIdentityText(file) + dSaveMarkText(mark));
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    if (error == 0 && fd.reset() != 0) error = errno;
    if (error == 0 && ::rename(part.c_str(), name.c_str()) != 0) error = errno;
    if (error == 0) error = dSyncFolderOf(name);
    if (error != 0) {
        ::unlink(part.c_str());
        return note_state_error(folder, error);
    }
    return 0;
}

/// The record of `file`: 0 with `found`, or the errno value with which the folder could
/// not be read. A record of an earlier file with the same inode number tells nothing of
/// this one and goes.
int get_record(const dFileIdentity& file, dSaveMark* mark, bool* found) {
    *found = false;
    const std::string folder = dSaveStateFolder();
    if (folder.empty()) return 0;
    const std::string name = folder + "/" + record_name(file);
    dUniqueFd fd(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return errno == ENOENT ? 0 : note_state_error(folder, errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_size > off_t(kMaxMark))
        return 0;
    std::string text(size_t(st.st_size), '\0');
    if (::pread(fd.get(), text.data(), text.size(), 0) != ssize_t(text.size())) return 0;
    dFileIdentity recorded;
    if (!dParseIdentity(&text, &recorded) || !recorded.same_file(file) ||
        !dParseSaveMark(text, mark)) {
        ::unlink(name.c_str());
        return 0;
    }
    mark->in_state_folder = true;
    *found = true;
    return 0;
}

} // namespace

std::string dSaveMarkText(const dSaveMark& mark) {
    char digests[128];
    std::snprintf(digests, sizeof digests,
                  "writing %d\nold %" PRIu64 " %016" PRIx64 "\nnew %" PRIu64 " %016" PRIx64 "\n",
                  mark.writing ? 1 : 0, mark.old_bytes.size, mark.old_bytes.hash,
                  mark.new_bytes.size, mark.new_bytes.hash);
    std::string text = std::string(kHeader) + digests + "temporary " + escaped(mark.temporary) +
                       "\nbackup " + escaped(mark.backup) + "\n";
    if (!mark.cut_temporary.empty()) {
        std::snprintf(digests, sizeof digests,
                      "cut-old %" PRIu64 " %016" PRIx64 "\ncut-new %" PRIu64 " %016" PRIx64 "\n",
                      mark.cut_old_bytes.size, mark.cut_old_bytes.hash, mark.cut_new_bytes.size,
                      mark.cut_new_bytes.hash);
        text += digests + ("cut-temporary " + escaped(mark.cut_temporary)) + "\ncut-backup " +
                escaped(mark.cut_backup) + "\n";
    }
    for (const std::string& path : mark.earlier)
        text += "earlier " + escaped(path) + "\n";
    return text;
}

bool dParseSaveMark(std::string text, dSaveMark* mark) {
    const size_t header = std::strlen(kHeader);
    if (text.size() > kMaxMark || text.compare(0, header, kHeader) != 0) return false;
    text.erase(0, header);
    dSaveMark parsed;
    std::string writing;
    if (!take(&text, "writing", &writing) || (writing != "0" && writing != "1") ||
        !take_digest(&text, "old", &parsed.old_bytes) ||
        !take_digest(&text, "new", &parsed.new_bytes) ||
        !take_path(&text, "temporary", &parsed.temporary) ||
        !take_path(&text, "backup", &parsed.backup))
        return false;
    parsed.writing = writing == "1";
    if (text.compare(0, 8, "cut-old ") == 0 &&
        (!take_digest(&text, "cut-old", &parsed.cut_old_bytes) ||
         !take_digest(&text, "cut-new", &parsed.cut_new_bytes) ||
         !take_path(&text, "cut-temporary", &parsed.cut_temporary) ||
         !take_path(&text, "cut-backup", &parsed.cut_backup)))
        return false;
    for (std::string path; !text.empty();) {
        if (parsed.earlier.size() == dMaxEarlierVersions || !take_path(&text, "earlier", &path))
            return false;
        parsed.earlier.push_back(path);
    }
    *mark = std::move(parsed);
    return true;
}

int dPutSaveMark(int fd, const dSaveMark& mark) {
    const std::string text = dSaveMarkText(mark);
    int error = ::fsetxattr(fd, dSaveMarkAttribute, text.data(), text.size(), 0) == 0 ? 0 : errno;
    if (error == 0 && mark.writing && ::fsync(fd) != 0) error = errno;
    if (error == 0 || !no_user_attributes(error)) return error;
    dFileIdentity file;
    if ((error = dIdentityOf(fd, &file)) != 0) return error;
    ::fremovexattr(fd, dSaveMarkAttribute);
    return put_record(file, mark);
}

int dGetSaveMark(int fd, dSaveMark* mark, bool* found) {
    *found = false;
    std::string text(kMaxMark, '\0');
    const ssize_t size = ::fgetxattr(fd, dSaveMarkAttribute, text.data(), text.size());
    if (size >= 0) {
        // A mark that is no mark of ours tells nothing; it stays for whoever wrote it.
        text.resize(size_t(size));
        *found = dParseSaveMark(std::move(text), mark);
        return 0;
    }
    // A file system with attributes keeps its marks on the files: the state folder holds
    // only the rare mark too long for an attribute, and cannot hide one by failing.
    const bool attributes = errno != ENOTSUP;
    dFileIdentity file;
    if (const int error = dIdentityOf(fd, &file)) return attributes ? 0 : error;
    const int error = get_record(file, mark, found);
    return attributes ? 0 : error;
}

int dRemoveSaveMark(int fd) {
    int error = ::fremovexattr(fd, dSaveMarkAttribute) == 0 ? 0 : errno;
    if (error == ENODATA || error == ENOTSUP) error = 0;
    dFileIdentity file;
    const std::string folder = dSaveStateFolder();
    if (!folder.empty() && dIdentityOf(fd, &file) == 0) {
        const std::string name = folder + "/" + record_name(file);
        if (::unlink(name.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR && error == 0)
            error = errno;
    }
    return error;
}

std::string dSaveStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/quor105/save-marks";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = ::getpwuid(::geteuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/.local/state/quor105/save-marks";
}

int dLastStateFolderError(std::string* folder) {
    if (folder) *folder = state_error_folder;
    return state_error;
}

void dClearStateFolderError() {
    state_error = 0;
    state_error_folder.clear();
}
