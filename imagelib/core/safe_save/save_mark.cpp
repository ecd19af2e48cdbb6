#include "core/safe_save/save_mark.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/safe_save/file_identity.h"
#include "core/safe_save/keyed_lines.h"
#include "core/safe_save/path_parts.h"
#include "core/safe_save/save_file_creation.h"
#include "core/safe_save/save_folder.h"
#include "core/safe_save/unique_fd.h"

namespace {

constexpr const char* kHeader = "quor105 save mark 2\n";
/// A mark holds a few numbers and at most seventy names, each with its folder; anything
/// longer is not one of ours. An attribute holds at most what the kernel lets one hold.
constexpr size_t kMaxMark = 1024 * 1024;
constexpr size_t kMaxAttribute = 64 * 1024;

std::atomic<unsigned> part_counter{0};
thread_local int state_error = 0;
thread_local std::string state_error_folder;

/// Names and folders are kept in one line, parted by spaces: "%" and every byte up to the
/// space are written as "%" and two hexadecimal digits.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > ' ' && c != '%') {
            out += c;
            continue;
        }
        char code[4];
        std::snprintf(code, sizeof code, "%%%02X", byte);
        out += code;
    }
    return out;
}

int hex_digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

bool unescaped(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
        const int low = high >= 0 ? hex_digit(text[i + 2]) : -1;
        if (low < 0) return false;
        *out += char(high << 4 | low);
        i += 2;
    }
    return !out->empty();
}

bool take_flag(std::string* text, const char* key, bool* flag) {
    std::string value;
    if (!dTakeKeyedLine(text, key, &value) || (value != "0" && value != "1")) return false;
    *flag = value == "1";
    return true;
}

bool take_save(std::string* text, const char* key, dSaveId* save) {
    std::string value;
    return dTakeKeyedLine(text, key, &value) && dParseSaveId(value, save);
}

std::string name_text(const char* key, const dSaveFileName& file) {
    return std::string(key) + " " + dSaveIdText(file.save) + " " +
           std::to_string(file.folder_id.device) + " " + std::to_string(file.folder_id.inode) +
           " " + escaped(file.name) + " " + escaped(file.folder) + "\n";
}

const char* role_word(dVersionRole role) {
    return role == dVersionRole::old_bytes ? "old" : "new";
}

/// An earlier version's line, and after it, where its tag told, what it holds.
std::string earlier_text(const dSaveFileName& version) {
    std::string text = name_text("earlier", version);
    if (version.role == dVersionRole::unknown) return text;
    char holds[128];
    std::snprintf(holds, sizeof holds,
                  "earlier-holds %s %" PRIu64 " %016" PRIx64 " %" PRIu64 " %016" PRIx64 "\n",
                  role_word(version.role), version.bytes.size, version.bytes.hash,
                  version.writes.size, version.writes.hash);
    return text + holds;
}

/// What the earlier version `version` holds, where the next line tells; false for a line
/// that says it badly.
bool take_holds(std::string* text, dSaveFileName* version) {
    std::string value;
    if (!dTakeKeyedLine(text, "earlier-holds", &value)) return true;
    char role[4] = {}, rest = 0;
    if (std::sscanf(value.c_str(), "%3s %" SCNu64 " %" SCNx64 " %" SCNu64 " %" SCNx64 "%c", role,
                    &version->bytes.size, &version->bytes.hash, &version->writes.size,
                    &version->writes.hash, &rest) != 5)
        return false;
    const std::string word = role;
    version->role = word == "old"   ? dVersionRole::old_bytes
                    : word == "new" ? dVersionRole::new_bytes
                                    : dVersionRole::unknown;
    return version->role != dVersionRole::unknown;
}

/// A name within a folder: no folder part of its own, and none of the folder's own names.
bool plain_name(const std::string& name) {
    return name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool take_name(std::string* text, const char* key, dSaveFileName* file) {
    std::string value;
    if (!dTakeKeyedLine(text, key, &value)) return false;
    char save[33] = {}, name[4096] = {}, folder[4096] = {}, rest = 0;
    dSaveFileName parsed;
    if (value.size() >= sizeof name ||
        std::sscanf(value.c_str(), "%32s %" SCNu64 " %" SCNu64 " %4095s %4095s %c", save,
                    &parsed.folder_id.device, &parsed.folder_id.inode, name, folder, &rest) != 5)
        return false;
    return dParseSaveId(save, &parsed.save) && unescaped(name, &parsed.name) &&
           plain_name(parsed.name) && unescaped(folder, &parsed.folder) &&
           parsed.folder[0] == '/' && (*file = std::move(parsed), true);
}

bool no_user_attributes(int error) {
    // E2BIG and ENOSPC: the mark is longer than the file system keeps in an attribute (or,
    // for ENOSPC, the disk is full: the record then fails too, and says which).
    return error == ENOTSUP || error == E2BIG || error == ENOSPC;
}

bool full_disk(int error) {
    return error == ENOSPC || error == EDQUOT;
}

int note_state_error(const std::string& folder, int error) {
    state_error = error;
    state_error_folder = folder;
    return error;
}

/// Whether a folder on the way to the state folder, with status `st`, keeps others out: root's
/// or this user's, and writable by nobody else but in root's sticky folders (/tmp), where
/// nobody may move what another user made.
bool keeps_others_out(const struct stat& st) {
    if (!S_ISDIR(st.st_mode) || (st.st_uid != 0 && st.st_uid != ::geteuid())) return false;
    return (st.st_mode & 022) == 0 || (st.st_uid == 0 && (st.st_mode & S_ISVTX));
}

/// Puts the names of `path` on `rest`, the first on top (rest is taken from its back).
void push_state_names(const std::string& path, std::vector<std::string>* rest) {
    const std::vector<std::string> names = dPathNames(path);
    rest->insert(rest->end(), names.rbegin(), names.rend());
}

/// The state folder `folder`, opened for reading through descriptors from "/": every folder
/// on the way keeps others out, a link on the way is followed only where it is root's or this
/// user's, and the folder itself is this user's alone, for a record is trusted because nobody
/// else can put one there. Missing folders are made, for this user only, where `make`. 0 or
/// the errno value (ENOENT for a folder missing and not made, EACCES for one others reach).
int open_state_folder(const std::string& folder, bool make, dUniqueFd* opened) {
    dUniqueFd at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!at || ::fstat(at.get(), &st) != 0) return errno;
    std::vector<std::string> rest;
    push_state_names(folder, &rest);
    for (int links = 0; !rest.empty();) {
        const std::string name = std::move(rest.back());
        rest.pop_back();
        if (!keeps_others_out(st)) return EACCES;
        dUniqueFd next(::openat(at.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next && errno == ENOENT && make) {
            if (::mkdirat(at.get(), name.c_str(), 0700) != 0 && errno != EEXIST) return errno;
            next = dUniqueFd(::openat(at.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        struct stat found;
        if (!next || ::fstat(next.get(), &found) != 0) return errno;
        if (S_ISLNK(found.st_mode)) {
            char target[PATH_MAX];
            const ssize_t size = ::readlinkat(next.get(), "", target, sizeof target);
            if ((found.st_uid != 0 && found.st_uid != ::geteuid()) || ++links > 40) return EACCES;
            if (size <= 0 || size_t(size) == sizeof target) return size < 0 ? errno : ENOENT;
            if (target[0] == '/') {
                at = dUniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!at || ::fstat(at.get(), &st) != 0) return errno;
            }
            push_state_names(std::string(target, size_t(size)), &rest);
            continue;
        }
        if (!S_ISDIR(found.st_mode)) return ENOTDIR;
        at = std::move(next);
        st = found;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) return EACCES;
    *opened = dUniqueFd(::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return *opened ? 0 : errno;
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

/// Whether `entry` is the name of a record being written: "<device>-<inode>.<n>-<n>.part".
bool is_record_part(const char* entry) {
    const size_t size = std::strlen(entry);
    constexpr size_t suffix = 5;
    if (size <= suffix || std::strcmp(entry + size - suffix, ".part") != 0) return false;
    for (size_t i = 0; i < size - suffix; ++i)
        if (!((entry[i] >= '0' && entry[i] <= '9') || entry[i] == '-' || entry[i] == '.'))
            return false;
    return true;
}

/// Removes the records being written that a process killed in the middle left in the state
/// folder open at `folder`: each is locked while it is written, so one nobody holds is a
/// leftover.
void remove_record_parts(int folder) {
    dUniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(listing ? ::fdopendir(listing.get()) : nullptr,
                                                  ::closedir);
    if (!dir) return;
    listing.release();
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!is_record_part(entry->d_name)) continue;
        const dUniqueFd fd(
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            dRemoveSaveFile(folder, entry->d_name, fd.get());
    }
}

int write_record(int fd, const void* text) {
    return write_all(fd, *static_cast<const std::string*>(text));
}

/// Writes the record of the file `file` whole under its name, synced; 0 or the errno value.
/// It is written under a name of its own, locked from before it has that name, and renamed.
int put_record(const dFileIdentity& file, const dSaveMark& mark) {
    const std::string path = dSaveStateFolder();
    if (path.empty()) return note_state_error("~/.local/state/quor105/save-marks", ENOENT);
    dUniqueFd folder;
    if (const int error = open_state_folder(path, true, &folder))
        return note_state_error(path, error);
    remove_record_parts(folder.get());
    const std::string name = record_name(file);
    const std::string part =
        name + "." + std::to_string(::getpid()) + "-" + std::to_string(part_counter++) + ".part";
    const std::string text = dIdentityText(file) + dSaveMarkText(mark);
    int error = 0;
    dUniqueFd fd = dCreateSaveFile(folder.get(), part, write_record, &text, &error);
    if (!fd) return note_state_error(path, error);
    if (::fsync(fd.get()) != 0) error = errno;
    if (error == 0 && ::renameat(folder.get(), part.c_str(), folder.get(), name.c_str()) != 0)
        error = errno;
    if (error == 0 && ::fsync(folder.get()) != 0 && errno != EINVAL) error = errno;
    if (error != 0) {
        ::unlinkat(folder.get(), part.c_str(), 0);
        return note_state_error(path, error);
    }
    return 0;
}

/// The record of `file`: 0 with `found`, or the errno value with which the folder could
/// not be read. A record of an earlier file with the same inode number tells nothing of
/// this one and goes.
int get_record(const dFileIdentity& file, dSaveMark* mark, bool* found) {
    *found = false;
    const std::string path = dSaveStateFolder();
    if (path.empty()) return 0;
    dUniqueFd folder;
    if (const int error = open_state_folder(path, false, &folder))
        return error == ENOENT ? 0 : note_state_error(path, error);
    const std::string name = record_name(file);
    dUniqueFd fd(
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return errno == ENOENT ? 0 : note_state_error(path, errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_size > off_t(kMaxMark))
        return 0;
    std::string text(size_t(st.st_size), '\0');
    if (::pread(fd.get(), text.data(), text.size(), 0) != ssize_t(text.size())) return 0;
    dFileIdentity recorded;
    if (!dParseIdentity(&text, &recorded) || !recorded.same_file(file) ||
        !dParseSaveMark(text, mark)) {
        if (dNameNamesFile(folder.get(), name, fd.get())) ::unlinkat(folder.get(), name.c_str(), 0);
        return 0;
    }
    mark->in_state_folder = true;
    *found = true;
    return 0;
}

} // namespace

void dKeepNewestEarlier(std::vector<dSaveFileName>* earlier) {
    if (earlier->size() > dMaxEarlierVersions) earlier->resize(dMaxEarlierVersions);
}

std::string dSaveMarkText(const dSaveMark& mark) {
    char digests[160];
    std::snprintf(digests, sizeof digests,
                  "writing %d\nrestore %d\nold %" PRIu64 " %016" PRIx64 "\nnew %" PRIu64
                  " %016" PRIx64 "\n",
                  mark.writing ? 1 : 0, mark.restore ? 1 : 0, mark.old_bytes.size,
                  mark.old_bytes.hash, mark.new_bytes.size, mark.new_bytes.hash);
    std::string text = std::string(kHeader) + "save " + dSaveIdText(mark.save) + "\n" +
                       dIdentityText(mark.file) + digests + name_text("temporary", mark.temporary) +
                       name_text("backup", mark.backup);
    if (mark.has_cut()) {
        std::snprintf(digests, sizeof digests,
                      "cut-old %" PRIu64 " %016" PRIx64 "\ncut-new %" PRIu64 " %016" PRIx64 "\n",
                      mark.cut_old_bytes.size, mark.cut_old_bytes.hash, mark.cut_new_bytes.size,
                      mark.cut_new_bytes.hash);
        text += "cut-save " + dSaveIdText(mark.cut_save) + "\n" + digests +
                name_text("cut-temporary", mark.cut_temporary) +
                name_text("cut-backup", mark.cut_backup);
    }
    for (const dSaveFileName& version : mark.earlier)
        text += earlier_text(version);
    return text;
}

bool dParseSaveMark(std::string text, dSaveMark* mark) {
    const size_t header = std::strlen(kHeader);
    if (text.size() > kMaxMark || text.compare(0, header, kHeader) != 0) return false;
    text.erase(0, header);
    dSaveMark parsed;
    if (!take_save(&text, "save", &parsed.save) || !dParseIdentity(&text, &parsed.file) ||
        !take_flag(&text, "writing", &parsed.writing) ||
        !take_flag(&text, "restore", &parsed.restore) ||
        !dTakeDigestLine(&text, "old", &parsed.old_bytes) ||
        !dTakeDigestLine(&text, "new", &parsed.new_bytes) ||
        !take_name(&text, "temporary", &parsed.temporary) ||
        !take_name(&text, "backup", &parsed.backup))
        return false;
    if (text.compare(0, 9, "cut-save ") == 0 &&
        (!take_save(&text, "cut-save", &parsed.cut_save) ||
         !dTakeDigestLine(&text, "cut-old", &parsed.cut_old_bytes) ||
         !dTakeDigestLine(&text, "cut-new", &parsed.cut_new_bytes) ||
         !take_name(&text, "cut-temporary", &parsed.cut_temporary) ||
         !take_name(&text, "cut-backup", &parsed.cut_backup)))
        return false;
    while (!text.empty()) {
        dSaveFileName version;
        if (parsed.earlier.size() == dMaxEarlierVersions ||
            !take_name(&text, "earlier", &version) || !take_holds(&text, &version))
            return false;
        parsed.earlier.push_back(std::move(version));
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
    if (const int identity = dIdentityOf(fd, &file)) return identity;
    // The record is down and synced before the attribute it replaces goes: a failure on the
    // way leaves the file the mark it had. A record the full disk refused too says the disk
    // is full, not that the state folder is unusable.
    if (const int recorded = put_record(file, mark)) {
        if (error == ENOSPC && full_disk(recorded)) dClearStateFolderError();
        return recorded;
    }
    if (::fremovexattr(fd, dSaveMarkAttribute) == 0 && ::fsync(fd) != 0) return errno;
    return 0;
}

int dGetSaveMark(int fd, dSaveMark* mark, bool* found) {
    *found = false;
    std::string text(kMaxAttribute, '\0');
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
    const std::string path = dSaveStateFolder();
    dUniqueFd folder;
    if (path.empty() || dIdentityOf(fd, &file) != 0) return error;
    // A state folder that cannot be opened as this user's own holds no record of ours.
    if (open_state_folder(path, false, &folder) != 0) return error;
    if (::unlinkat(folder.get(), record_name(file).c_str(), 0) != 0 && errno != ENOENT &&
        error == 0)
        error = errno;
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

bool dAlreadyTold(const dFileIdentity& file, const dSaveId& save) {
    const std::string path = dSaveStateFolder();
    dUniqueFd folder;
    if (path.empty() || open_state_folder(path, true, &folder) != 0) return false;
    const std::string name = record_name(file) + ".told";
    const std::string text = dIdentityText(file) + dSaveIdText(save) + "\n";
    dUniqueFd fd(
        ::openat(folder.get(), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    std::string held(text.size() + 1, '\0');
    const ssize_t size = ::pread(fd.get(), held.data(), held.size(), 0);
    if (size == ssize_t(text.size()) && held.compare(0, text.size(), text) == 0) return true;
    if (::ftruncate(fd.get(), 0) == 0) (void)::pwrite(fd.get(), text.data(), text.size(), 0);
    return false;
}
