#pragma once
// The settings store that stands in for the registry: two roots (the user's and the
// machine's), each a tree of keys with typed values kept in one file. The tree of a root is
// read once per change of its file (its stamp is checked at each operation) and every change
// is written back atomically under a lock on the root's folder, so two programs sharing a
// root never lose each other's writes. The lock is waited for about two seconds at most:
// another program (another user's, when the folder lets it in) that holds it longer makes
// the write fail with ERROR_SHARING_VIOLATION, and the later writes of that run fail so at
// once. The user's folders are made for this user only.
//
// A file that exists but cannot be read (no permission, a read error, not a regular file,
// too large) reads as empty and is never replaced: every change is refused. A damaged file
// gives every key and value that could be read; before it is first replaced, its bytes are
// kept beside it as "settings.tree.bad".
//
// Results are Win32 error codes, so that the layer above can report them as it would the
// registry's.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/registry_tree.h"

namespace platform {

/// The roots, in place of HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
enum class RegistryRoot { CurrentUser, LocalMachine };

/// Error codes, numbered as Win32 numbers them.
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
/// Another program held the root for longer than a write waits for it.
inline constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
inline constexpr uint32_t ERROR_WRITE_PROTECT = 19;
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t ERROR_DISK_FULL = 112;
inline constexpr uint32_t ERROR_MORE_DATA = 234;
inline constexpr uint32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr uint32_t ERROR_CANTWRITE = 1013;
inline constexpr uint32_t ERROR_KEY_DELETED = 1018;

/// Access rights, numbered as the registry numbers them.
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

/// The environment variable that moves both roots below one folder ("user" and "machine"),
/// so that tests never touch the real settings.
inline constexpr const char* kSettingsRootVariable = "TRAMLIGHT_SETTINGS_ROOT";

/// The folder of a root: below $TRAMLIGHT_SETTINGS_ROOT when set; otherwise the user's in
/// $XDG_CONFIG_HOME (or ~/.config) and the machine's in the installation's "etc"
/// (install_prefix.h).
std::filesystem::path RegistryRootFolder(RegistryRoot root);

/// The file of a root inside its folder.
std::filesystem::path RegistryRootFile(RegistryRoot root);

/// What is appended to the name of a damaged root file for the copy kept beside it.
inline constexpr const char* kDamagedFileSuffix = ".bad";

/// 0 when the root's file was read or does not exist yet; otherwise the errno value that
/// says why it cannot be read (EINVAL for what is not a regular file, EFBIG for a file
/// over the size limit). Such a file is never replaced.
int RegistryRootReadError(RegistryRoot root);

/// An open key: the root, the key's path and the access it was opened with. Opening checks
/// that the key exists; each operation then finds it again in the current tree (a key
/// deleted since gives ERROR_KEY_DELETED). Writes fail with ERROR_ACCESS_DENIED,
/// ERROR_WRITE_PROTECT or ERROR_DISK_FULL when the file cannot be replaced for a reason
/// that trying again cannot mend, and with ERROR_CANTWRITE for any other failure. Copying a handle
/// copies the key reference.
class RegistryKey {
  public:
    /// Opens an existing key; the empty path is the root itself.
    uint32_t open(RegistryRoot root, std::string_view path, uint32_t access);
    void close() { open_ = false; }
    bool is_open() const { return open_; }

    uint32_t query_value(std::string_view name, RegistryValue& value) const;
    uint32_t set_value(std::string_view name, const RegistryValue& value) const;
    uint32_t delete_value(std::string_view name) const;

    /// The name of the subkey or value at `index` (insertion order); ERROR_NO_MORE_ITEMS past
    /// the last, ERROR_MORE_DATA when the name and its terminator need more than
    /// `buffer_chars` characters.
    uint32_t enum_subkey(uint32_t index, size_t buffer_chars, std::string& name) const;
    uint32_t enum_value(uint32_t index, size_t buffer_chars, std::string& name) const;

  private:
    uint32_t check(uint32_t needed_access) const;

    bool open_ = false;
    RegistryRoot root_ = RegistryRoot::CurrentUser;
    std::vector<std::string> path_;
    uint32_t access_ = 0;
};

/// Creates the key and every missing key above it.
uint32_t RegistryCreateKey(RegistryRoot root, std::string_view path);

/// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some).
uint32_t RegistryDeleteKey(RegistryRoot root, std::string_view path);

} // namespace platform
