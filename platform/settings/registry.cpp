#include "platform/settings/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "platform/files/install_prefix.h"
#include "platform/save/replace_file.h"
#include "platform/settings/folder_lock_wait.h"
#include "platform/settings/registry_file.h"

namespace platform {

namespace {

/// One root's tree as last read from or written to its file. Every operation first compares
/// the file's stamp and reads the file again only when it changed since; the store's own
/// writes keep the tree and take the new file's stamp.
struct LoadedRoot {
    bool valid = false;
    std::filesystem::path file;
    RegistryNode tree;
    RegistryFileRead read;
};

/// Guards both loaded roots; the settings are used from the UI thread, but nothing here
/// depends on that.
std::mutex loaded_mutex;

LoadedRoot& loaded_root(RegistryRoot root) {
    static LoadedRoot roots[2];
    return roots[root == RegistryRoot::CurrentUser ? 0 : 1];
}

/// The root brought up to date with its file; the caller holds `loaded_mutex`.
LoadedRoot& current(RegistryRoot root) {
    LoadedRoot& loaded = loaded_root(root);
    auto file = RegistryRootFile(root);
    if (loaded.valid && loaded.file == file && loaded.read.stamp == StampRegistryFile(file))
        return loaded;
    loaded.tree = RegistryNode();
    loaded.read = LoadRegistryFile(file, loaded.tree);
    loaded.file = std::move(file);
    loaded.valid = true;
    return loaded;
}

/// Runs `use` on the root's current tree.
template <class Use> auto with_tree(RegistryRoot root, Use&& use) {
    std::lock_guard lock(loaded_mutex);
    return use(current(root).tree);
}

/// How long a write waits for another program that holds a root's folder without writing
/// its file: as long as a save waits for its file (the safe save's dLockWaitMilliseconds).
constexpr auto kFolderLockWait = std::chrono::milliseconds(2000);

/// Makes the folder of a root and the folders above it that are missing. Anyone who may
/// open the folder may lock it, so the user's folders are made for this user only, and the
/// user's root folder, when it is this user's, is made so (an earlier version made it
/// readable by everyone). The machine's folder is everyone's to read.
void make_root_folder(RegistryRoot root, const std::filesystem::path& folder) {
    std::error_code ec;
    if (root != RegistryRoot::CurrentUser) {
        std::filesystem::create_directories(folder, ec);
        return;
    }
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        ::mkdir(made.c_str(), 0700);
    }
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(folder.c_str(), st.st_mode & 07700);
}

/// Holds an exclusive lock on a root's folder while its file is read, changed and replaced.
/// Anyone who may open the folder may lock it: a lock held without writing is waited for as
/// long as a save waits for its file's, no longer.
class FolderLock {
  public:
    explicit FolderLock(RegistryRoot root)
        : fd_(::open(RegistryRootFolder(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        error_ = fd_ < 0 ? errno
                         : LockFolderWhileFileChanges(fd_, RegistryRootFile(root), kFolderLockWait);
        if (fd_ >= 0 && error_ != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }
    /// Why the lock is not held: the errno value of the open or the lock.
    int error() const { return error_; }

  private:
    int fd_;
    int error_ = 0;
};

/// The root folders another program kept locked past the wait (or whose file it kept
/// locked past the save's wait). They are not waited for again in this run: a program
/// writes many settings at its exit and would wait for each.
std::mutex busy_mutex;
std::filesystem::path busy_folders[2];

std::filesystem::path& busy_folder(RegistryRoot root) {
    return busy_folders[root == RegistryRoot::CurrentUser ? 0 : 1];
}

bool found_busy(RegistryRoot root, const std::filesystem::path& folder) {
    std::lock_guard lock(busy_mutex);
    return busy_folder(root) == folder;
}

void note_busy(RegistryRoot root, const std::filesystem::path& folder) {
    std::lock_guard lock(busy_mutex);
    busy_folder(root) = folder;
}

uint32_t write_error_code(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EBUSY:
        return ERROR_SHARING_VIOLATION;
    default:
        return ERROR_CANTWRITE;
    }
}

/// Writes the changed tree of `loaded`; a damaged file is first kept beside it, since the
/// new file holds only what could be read from it.
uint32_t save(LoadedRoot& loaded) {
    int error = 0;
    if (loaded.read.state == RegistryFileState::damaged) {
        const std::string& text = loaded.read.damaged_text;
        if (!ReplaceFileContents(
                loaded.file.string() + kDamagedFileSuffix,
                std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), &error))
            return write_error_code(error);
    }
    if (!SaveRegistryFile(loaded.file, loaded.tree, &error)) return write_error_code(error);
    loaded.read = RegistryFileRead{RegistryFileState::read, 0, {}, StampRegistryFile(loaded.file)};
    return ERROR_SUCCESS;
}

/// Brings the root's tree up to date, applies `change` and, when it succeeds and changed
/// something, saves the tree. `change` returns an error code and sets `changed`; it changes
/// nothing when it fails. A file that cannot be read is never replaced.
template <class Change> uint32_t modify(RegistryRoot root, Change&& change) {
    const auto folder = RegistryRootFolder(root);
    if (found_busy(root, folder)) return ERROR_SHARING_VIOLATION;
    make_root_folder(root, folder);
    FolderLock lock(root);
    if (!lock.held()) {
        if (lock.error() != EBUSY) return ERROR_CANTWRITE;
        note_busy(root, folder);
        return ERROR_SHARING_VIOLATION;
    }
    std::lock_guard guard(loaded_mutex);
    LoadedRoot& loaded = current(root);
    if (loaded.read.state == RegistryFileState::unreadable) return ERROR_ACCESS_DENIED;
    bool changed = false;
    if (uint32_t rc = change(loaded.tree, changed)) return rc;
    if (!changed) return ERROR_SUCCESS;
    const uint32_t rc = save(loaded);
    // The tree holds a change the file does not: read the file again next time.
    if (rc != ERROR_SUCCESS) loaded.valid = false;
    if (rc == ERROR_SHARING_VIOLATION) note_busy(root, folder);
    return rc;
}

std::filesystem::path home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

} // namespace

std::filesystem::path RegistryRootFolder(RegistryRoot root) {
    const bool user = root == RegistryRoot::CurrentUser;
    if (const char* base = std::getenv(kSettingsRootVariable); base && *base)
        return std::filesystem::path(base) / (user ? "user" : "machine");
    if (!user) return std::filesystem::path(InstallPrefix()) / "etc";
    // XDG base directories ignore a relative $XDG_CONFIG_HOME, as desktops do.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::filesystem::path(config) / "tramlight4";
    return home_folder() / ".config" / "tramlight4";
}

std::filesystem::path RegistryRootFile(RegistryRoot root) {
    return RegistryRootFolder(root) / "settings.tree";
}

int RegistryRootReadError(RegistryRoot root) {
    std::lock_guard lock(loaded_mutex);
    const RegistryFileRead& read = current(root).read;
    return read.state == RegistryFileState::unreadable ? read.error : 0;
}

uint32_t RegistryKey::open(RegistryRoot root, std::string_view path, uint32_t access) {
    open_ = false;
    auto parts = SplitRegistryPath(path);
    if (!parts) return ERROR_INVALID_PARAMETER;
    if (!with_tree(root, [&](RegistryNode& tree) { return tree.find_path(*parts) != nullptr; }))
        return ERROR_FILE_NOT_FOUND;
    root_ = root;
    path_ = std::move(*parts);
    access_ = access;
    open_ = true;
    return ERROR_SUCCESS;
}

uint32_t RegistryKey::check(uint32_t needed_access) const {
    if (!open_) return ERROR_INVALID_HANDLE;
    return (access_ & needed_access) == needed_access ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

uint32_t RegistryKey::query_value(std::string_view name, RegistryValue& value) const {
    if (uint32_t rc = check(KEY_QUERY_VALUE)) return rc;
    return with_tree(root_, [&](RegistryNode& tree) {
        const RegistryNode* key = tree.find_path(path_);
        if (!key) return ERROR_KEY_DELETED;
        const RegistryValue* found = key->find_value(name);
        if (!found) return ERROR_FILE_NOT_FOUND;
        value = *found;
        return ERROR_SUCCESS;
    });
}

uint32_t RegistryKey::set_value(std::string_view name, const RegistryValue& value) const {
    if (uint32_t rc = check(KEY_SET_VALUE)) return rc;
    if (name.size() > kMaxValueNameLength || value.text.size() > kMaxStringLength)
        return ERROR_INVALID_PARAMETER;
    return modify(root_, [&](RegistryNode& tree, bool& changed) {
        RegistryNode* key = tree.find_path(path_);
        if (!key) return ERROR_KEY_DELETED;
        key->set_value(name, value);
        changed = true;
        return ERROR_SUCCESS;
    });
}

uint32_t RegistryKey::delete_value(std::string_view name) const {
    if (uint32_t rc = check(KEY_SET_VALUE)) return rc;
    return modify(root_, [&](RegistryNode& tree, bool& changed) {
        RegistryNode* key = tree.find_path(path_);
        if (!key) return ERROR_KEY_DELETED;
        changed = key->remove_value(name);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

uint32_t RegistryKey::enum_subkey(uint32_t index, size_t buffer_chars, std::string& name) const {
    if (uint32_t rc = check(KEY_ENUMERATE_SUB_KEYS)) return rc;
    return with_tree(root_, [&](RegistryNode& tree) {
        const RegistryNode* key = tree.find_path(path_);
        if (!key) return ERROR_KEY_DELETED;
        if (index >= key->children().size()) return ERROR_NO_MORE_ITEMS;
        const std::string& found = key->children()[index]->name();
        if (found.size() + 1 > buffer_chars) return ERROR_MORE_DATA;
        name = found;
        return ERROR_SUCCESS;
    });
}

uint32_t RegistryKey::enum_value(uint32_t index, size_t buffer_chars, std::string& name) const {
    if (uint32_t rc = check(KEY_QUERY_VALUE)) return rc;
    return with_tree(root_, [&](RegistryNode& tree) {
        const RegistryNode* key = tree.find_path(path_);
        if (!key) return ERROR_KEY_DELETED;
        if (index >= key->values().size()) return ERROR_NO_MORE_ITEMS;
        const std::string& found = key->values()[index].name;
        if (found.size() + 1 > buffer_chars) return ERROR_MORE_DATA;
        name = found;
        return ERROR_SUCCESS;
    });
}

uint32_t RegistryCreateKey(RegistryRoot root, std::string_view path) {
    auto parts = SplitRegistryPath(path);
    if (!parts) return ERROR_INVALID_PARAMETER;
    if (with_tree(root, [&](RegistryNode& tree) { return tree.find_path(*parts) != nullptr; }))
        return ERROR_SUCCESS;
    return modify(root, [&](RegistryNode& tree, bool& changed) {
        RegistryNode* node = &tree;
        for (auto& part : *parts)
            node = &node->child(part);
        changed = true;
        return ERROR_SUCCESS;
    });
}

uint32_t RegistryDeleteKey(RegistryRoot root, std::string_view path) {
    auto parts = SplitRegistryPath(path);
    if (!parts || parts->empty()) return ERROR_INVALID_PARAMETER;
    return modify(root, [&](RegistryNode& tree, bool& changed) {
        std::string name = parts->back();
        parts->pop_back();
        RegistryNode* parent = tree.find_path(*parts);
        RegistryNode* key = parent ? parent->find_child(name) : nullptr;
        if (!key) return ERROR_FILE_NOT_FOUND;
        if (!key->children().empty()) return ERROR_ACCESS_DENIED;
        changed = parent->remove_child(name);
        return ERROR_SUCCESS;
    });
}

} // namespace platform
