#pragma once
// The program's one way to its settings: a key class over the settings store that reports
// every failure as an exception, and the settings functions built on it, which never throw:
// a read yields the stored value or the caller's default, a failed write is dropped. What
// went wrong is kept for the program to tell the user once (`TakeSettingsFailure`).

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/settings/registry.h"

/// The per-user suite root, below which each program keeps its own key (its title).
inline constexpr const char* kUserSuiteRoot = "Software\\Norvane\\Vesk4W";
/// The machine suite root, which holds "Top", the installation folder.
inline constexpr const char* kMachineSuiteRoot = "Software\\Norvane\\Vesk4W";
/// The key that start-up hands to the application profile.
inline constexpr const char* kProfileRegistryKey = "Norvane\\Vesk4W";

/// A failure of the settings store; what() is "win32 error".
class win32_error : public std::runtime_error {
  public:
    explicit win32_error(uint32_t code) : std::runtime_error("win32 error"), code_(code) {}
    /// The Win32 error code that caused it.
    uint32_t code() const { return code_; }

  private:
    uint32_t code_;
};

/// One open key of either root. Every operation throws `win32_error` with the store's code,
/// except the type checks of the two readers, which throw a plain `std::runtime_error`.
/// The key is closed by `close` and, should a caller forget, by the destructor.
class u_local_machine_registry {
  public:
    u_local_machine_registry() = default;
    u_local_machine_registry(const u_local_machine_registry&) = delete;
    u_local_machine_registry& operator=(const u_local_machine_registry&) = delete;
    ~u_local_machine_registry() { close(); }

    void open(platform::RegistryRoot root, const std::string& path, uint32_t access);
    void close() { key_.close(); }

    /// A DWORD value.
    uint32_t quiery_ulong(const std::string& name);
    /// A string value up to its first NUL; an expandable string comes back expanded.
    std::string quiery_string(const std::string& name);
    /// Stores a DWORD or a string, trying up to five times with a pause after each failure;
    /// a failure that trying again cannot mend (no permission, a read-only file system, a
    /// full disk, settings another program keeps locked) gives up at once.
    void set_ulong(const std::string& name, uint32_t value);
    void set_string(const std::string& name, const std::string& text);
    /// The names of the subkeys or values in the store's order, each at most 259 characters.
    std::vector<std::string> enum_subkeys();
    std::vector<std::string> enum_values();

    /// The pause after a failed write attempt (500 ms); tests shorten it.
    static std::chrono::milliseconds retry_pause;

  private:
    void set_value(const std::string& name, const platform::RegistryValue& value);

    platform::RegistryKey key_;
};

/// Creates the key with every missing key above it; throws `win32_error`.
void create_key(const std::string& path, platform::RegistryRoot root, uint32_t access);
/// Deletes a key without subkeys; failures are ignored.
void delete_key(const std::string& path, platform::RegistryRoot root);
/// Deletes one value of a key; failures are ignored.
void delete_value(const std::string& path, const std::string& name, platform::RegistryRoot root);
/// Replaces each %NAME% by the value of that environment variable; a name that is not set
/// stays as written.
std::string expand_string(const std::string& text);

/// The program's own key: the user suite root, a backslash and the application title.
std::string GetAppRegistryKey();

std::string ReadRegistryString(const std::string& key_path, const std::string& name,
                               const std::string& default_text, bool create_if_missing);
uint32_t ReadRegistryDword(const std::string& key_path, const std::string& name,
                           uint32_t default_number, bool create_if_missing);
void WriteRegistryString(const std::string& key_path, const std::string& name,
                         const std::string& text);
void WriteRegistryDword(const std::string& key_path, const std::string& name, uint32_t number);

/// The same below the program's own key: an empty section is the key itself, otherwise a
/// backslash and the section (which may hold further backslashes) are appended.
std::string ReadAppRegistryString(const std::string& section, const std::string& name,
                                  const std::string& default_text, bool create_if_missing);
uint32_t ReadAppRegistryDword(const std::string& section, const std::string& name,
                              uint32_t default_number, bool create_if_missing);
void WriteAppRegistryDword(const std::string& section, const std::string& name, uint32_t number);
std::vector<std::string> EnumAppRegistrySubkeys(const std::string& section);
std::vector<std::string> EnumAppRegistryValues(const std::string& section);
/// Deletes the section with everything below it, deepest first.
void DeleteAppRegistryKey(const std::string& section);
void DeleteAppRegistryValue(const std::string& section, const std::string& name);

/// What went wrong with the settings that the user should hear about.
enum class SettingsFailure {
    none,
    unreadable, ///< the user's settings file exists but cannot be read; it is left alone
    unsaved,    ///< a setting could not be written and was dropped
};

/// The first failure of the run, given once: every later call answers `none`. A settings
/// file that cannot be read comes first, since it also makes every write fail.
SettingsFailure TakeSettingsFailure();
/// Forgets the failures seen and told so far, as at the start of a run.
void ForgetSettingsFailures();

/// A string below the machine suite root (and the section, when not empty); the default on
/// any failure. Nothing stored for "Top" directly under the root reads as the install prefix.
std::string ReadMachineSetting(const std::string& section, const std::string& name,
                               const std::string& default_text);
/// The installation's top folder: the machine setting "Top", empty when nothing can be read.
std::string GetTopFolder();
