/*
 * Offers registry-style keys and values on top of one settings file per root. A RegistryKey holds
 * no tree, only its root, path and access bits, and each operation reads the file afresh, so
 * changes by other processes are seen. Reads take no lock and rely on the file being replaced by a
 * rename. Writes go through modify, which locks the root's folder, loads, changes and saves.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/registry_file.h"

namespace platform {

namespace {

RegistryNode load(RegistryRoot root) {
    RegistryNode tree;
    LoadRegistryFile(RegistryRootFile(root), tree);
    return tree;
}

/// Holds an exclusive lock on a root's folder while its file is read, changed and replaced.
class FolderLock {
  public:
    // The lock is on the folder, not the settings file: a save renames a new file into place, and
    // a lock on the old file would not hold off a process that opens the new one.
    explicit FolderLock(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // This waits until another holder lets go. Closing the descriptor in the destructor
        // releases the lock.
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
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

  private:
    int fd_;
};

/// Loads the root's tree, applies `change` and, when it succeeds and changed something,
/// saves the tree. `change` returns an error code and sets `changed`.
template <class Change> uint32_t modify(RegistryRoot root, Change&& change) {
    const auto folder = RegistryRootFolder(root);
    std::error_code ec;
    // The folder must exist before it can be opened for locking. The error code is not looked at,
    // because a folder that could not be made fails the lock just below.
    std::filesystem::create_directories(folder, ec);
    FolderLock lock(folder);
    if (!lock.held()) return ERROR_CANTWRITE;
    // Loading comes after locking; a tree read earlier could miss another writer's change, and
    // saving it would undo that change.
    RegistryNode tree = load(root);
    bool changed = false;
    // An error from the change leaves without saving, so a tree altered halfway never reaches the
    // file.
    if (uint32_t rc = change(tree, changed)) return rc;
    if (changed && !SaveRegistryFile(RegistryRootFile(root), tree)) return ERROR_CANTWRITE;
    return ERROR_SUCCESS;
}

// An unset or empty HOME falls back to the password database, and then to the file system's root.
std::filesystem::path home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

} // namespace

std::string InstallPrefix() {
    return TRAMLIGHT_INSTALL_PREFIX;
}

// The override variable wins for both roots: with the value /tmp/t they become /tmp/t/user and
// /tmp/t/machine. Otherwise the machine root lies under the install prefix, and the user root
// follows the XDG rules.
std::filesystem::path RegistryRootFolder(RegistryRoot root) {
    const bool user = root == RegistryRoot::CurrentUser;
    if (const char* base = std::getenv(kSettingsRootVariable); base && *base)
        return std::filesystem::path(base) / (user ? "user" : "machine");
    if (!user) return std::filesystem::path(InstallPrefix()) / "etc";
    // The base directory specification ignores a relative $XDG_CONFIG_HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::filesystem::path(config) / "tramlight4";
    return home_folder() / ".config" / "tramlight4";
}

std::filesystem::path RegistryRootFile(RegistryRoot root) {
    return RegistryRootFolder(root) / "settings.tree";
}

uint32_t RegistryKey::open(RegistryRoot root, std::string_view path, uint32_t access) {
    // Cleared first, so a failed open leaves the key closed even if it was open before.
    open_ = false;
    auto parts = SplitRegistryPath(path);
    if (!parts) return ERROR_INVALID_PARAMETER;
    if (!load(root).find_path(*parts)) return ERROR_FILE_NOT_FOUND;
    root_ = root;
    path_ = std::move(*parts);
    access_ = access;
    open_ = true;
    return ERROR_SUCCESS;
}

uint32_t RegistryKey::check(uint32_t needed_access) const {
    if (!open_) return ERROR_INVALID_HANDLE;
    // All the needed bits must be granted; having some of them is not enough.
    return (access_ & needed_access) == needed_access ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

uint32_t RegistryKey::query_value(std::string_view name, RegistryValue& value) const {
    if (uint32_t rc = check(KEY_QUERY_VALUE)) return rc;
    RegistryNode tree = load(root_);
    const RegistryNode* key = tree.find_path(path_);
    // The key was there when it was opened, so a path no longer found means it was deleted since.
    if (!key) return ERROR_KEY_DELETED;
    const RegistryValue* found = key->find_value(name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    value = *found;
    return ERROR_SUCCESS;
}

uint32_t RegistryKey::set_value(std::string_view name, const RegistryValue& value) const {
    if (uint32_t rc = check(KEY_SET_VALUE)) return rc;
    if (name.size() > kMaxValueNameLength || value.text.size() > kMaxStringLength)
        return ERROR_INVALID_PARAMETER;
    return modify(root_, [&](RegistryNode& tree, bool& changed) {
        RegistryNode* key = tree.find_path(path_);
        if (!key) return ERROR_KEY_DELETED;
        key->set_value(name, value);
        // Set even when the new value equals the old one, so each successful call rewrites the
        // file.
        changed = true;
        return ERROR_SUCCESS;
    });
}

uint32_t RegistryKey::delete_value(std::string_view name) const {
    if (uint32_t rc = check(KEY_SET_VALUE)) return rc;
    return modify(root_, [&](RegistryNode& tree, bool& changed) {
        RegistryNode* key = tree.find_path(path_);
        if (!key) return ERROR_KEY_DELETED;
        // A missing name returns an error, and modify then skips the save.
        changed = key->remove_value(name);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// Indexes count the children in their present order in a freshly loaded tree, so deleting a subkey
// between two calls shifts the later ones down.
uint32_t RegistryKey::enum_subkey(uint32_t index, size_t buffer_chars, std::string& name) const {
    if (uint32_t rc = check(KEY_ENUMERATE_SUB_KEYS)) return rc;
    RegistryNode tree = load(root_);
    const RegistryNode* key = tree.find_path(path_);
    if (!key) return ERROR_KEY_DELETED;
    if (index >= key->children().size()) return ERROR_NO_MORE_ITEMS;
    const std::string& found = key->children()[index]->name();
    // The size counts a terminating null: a name of 5 characters needs a buffer of 6. When it does
    // not fit, `name` stays untouched.
    if (found.size() + 1 > buffer_chars) return ERROR_MORE_DATA;
    name = found;
    return ERROR_SUCCESS;
}

uint32_t RegistryKey::enum_value(uint32_t index, size_t buffer_chars, std::string& name) const {
    // Listing values needs the right to query values, not the one to enumerate subkeys.
    if (uint32_t rc = check(KEY_QUERY_VALUE)) return rc;
    RegistryNode tree = load(root_);
    const RegistryNode* key = tree.find_path(path_);
    if (!key) return ERROR_KEY_DELETED;
    if (index >= key->values().size()) return ERROR_NO_MORE_ITEMS;
    const std::string& found = key->values()[index].name;
    if (found.size() + 1 > buffer_chars) return ERROR_MORE_DATA;
    name = found;
    return ERROR_SUCCESS;
}

uint32_t RegistryCreateKey(RegistryRoot root, std::string_view path) {
    auto parts = SplitRegistryPath(path);
    if (!parts) return ERROR_INVALID_PARAMETER;
    // An existing key succeeds here without the lock, so it works even where the root's folder
    // cannot be written. The empty path names the root itself and always ends here.
    if (load(root).find_path(*parts)) return ERROR_SUCCESS;
    return modify(root, [&](RegistryNode& tree, bool& changed) {
        RegistryNode* node = &tree;
        // Each step finds or adds one level, so missing parents are created on the way.
        for (auto& part : *parts)
            node = &node->child(part);
        changed = true;
        return ERROR_SUCCESS;
    });
}

uint32_t RegistryDeleteKey(RegistryRoot root, std::string_view path) {
    auto parts = SplitRegistryPath(path);
    // The empty path is refused because the root has no parent to be removed from.
    if (!parts || parts->empty()) return ERROR_INVALID_PARAMETER;
    return modify(root, [&](RegistryNode& tree, bool& changed) {
        // The last part is split off to reach the parent: for A\B\C the name is C and the parent's
        // path is A\B.
        std::string name = parts->back();
        parts->pop_back();
        RegistryNode* parent = tree.find_path(*parts);
        RegistryNode* key = parent ? parent->find_child(name) : nullptr;
        if (!key) return ERROR_FILE_NOT_FOUND;
        // Only a key without subkeys can be deleted; its values go with it.
        if (!key->children().empty()) return ERROR_ACCESS_DENIED;
        changed = parent->remove_child(name);
        return ERROR_SUCCESS;
    });
}

} // namespace platform
