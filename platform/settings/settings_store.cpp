/*
 * Reads, writes, lists and deletes typed settings in two layers. The u_local_machine_registry
 * methods and create_key turn failure codes into exceptions; the functions that take a key path or
 * section catch them, leave a line on stderr and go on with a default, an empty list or no change.
 * A write that is given up also sets write_dropped, which TakeSettingsFailure turns into a single
 * notice for the user until ForgetSettingsFailures starts afresh. The App functions place the
 * application's own key in front of a section, while ReadMachineSetting reads from the machine
 * root.
 */
#include "platform/settings/settings_store.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/files/install_prefix.h"
#include "platform/settings/application_title.h"

using platform::RegistryRoot;
using platform::RegistryType;
using platform::RegistryValue;

namespace {

/// Win32 enumerations read each name into a buffer of this many characters.
constexpr size_t kNameBufferChars = 260;
// Tries of one value in set_value, with retry_pause after each that fails but may yet succeed: at
// 500 ms, five such failures take 2.5 seconds.
constexpr int kWriteAttempts = 5;

/// Set when a write was dropped; `failure_told` once the user has heard of a failure.
bool write_dropped = false;
bool failure_told = false;

/// Failures that another attempt, soon after, cannot mend (a root another program keeps
/// locked has already been waited for).
bool is_lasting(uint32_t rc) {
    return rc == platform::ERROR_ACCESS_DENIED || rc == platform::ERROR_WRITE_PROTECT ||
           rc == platform::ERROR_DISK_FULL || rc == platform::ERROR_SHARING_VIOLATION;
}

/// Leaves one line on stderr for a settings failure that is dropped here (the program goes
/// on with a default or without the change), so that it can still be traced. A key or
/// value that is not there is the normal state of settings never written, and passes
/// silently.
void report_dropped(const char* action, const std::string& where, const std::exception& e) {
    // Only a win32_error carries a code. Others, such as the runtime_error for a value of the
    // wrong type, are printed by their text alone and are never taken for a missing value.
    const auto* win32 = dynamic_cast<const win32_error*>(&e);
    if (win32 && win32->code() == platform::ERROR_FILE_NOT_FOUND) return;
    if (win32)
        std::fprintf(stderr, "settings: cannot %s %s: %s %u\n", action, where.c_str(), e.what(),
                     unsigned(win32->code()));
    else
        std::fprintf(stderr, "settings: cannot %s %s: %s\n", action, where.c_str(), e.what());
}

// Bridges the two styles of failure: the platform calls return codes, and the callers here rely on
// exceptions to leave early.
void check(uint32_t rc) {
    if (rc != platform::ERROR_SUCCESS) throw win32_error(rc);
}

// Without a NUL, find gives npos and substr returns the whole text.
std::string up_to_nul(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

// An empty section means the application's key itself. It gets no backslash, since a trailing one
// would make an empty component, which SplitRegistryPath refuses.
std::string section_path(const std::string& section) {
    return section.empty() ? GetAppRegistryKey() : GetAppRegistryKey() + "\\" + section;
}

// Asks for index 0, 1, 2 and so on until the source answers ERROR_NO_MORE_ITEMS, the one code that
// ends the list normally. Another failure throws, and the names gathered so far are lost with it.
template <class Enum> std::vector<std::string> enumerate(Enum&& next) {
    std::vector<std::string> names;
    for (uint32_t i = 0;; ++i) {
        std::string name;
        uint32_t rc = next(i, name);
        if (rc == platform::ERROR_NO_MORE_ITEMS) return names;
        check(rc);
        names.push_back(std::move(name));
    }
}

/// Opens the key for reading and reads one value; on any failure, stores the default when
/// asked to and gives it back.
template <class T, class Query, class Store>
T read_or_default(const std::string& key_path, const T& default_value, bool create_if_missing,
                  Query&& query, Store&& store) {
    // Covers a missing key, a missing value and a value of the wrong type alike: the opening and
    // the query both report by throwing.
    try {
        u_local_machine_registry key;
        key.open(RegistryRoot::CurrentUser, key_path, platform::KEY_READ);
        return query(key);
    } catch (const std::exception& e) {
        report_dropped("read", key_path, e);
    }
    // Since a wrong type also leads here, a caller that asks for creation has such a value
    // replaced by the default.
    if (create_if_missing) {
        try {
            // The key path may not exist yet, so it is created before it is opened for writing.
            create_key(key_path, RegistryRoot::CurrentUser, platform::KEY_ALL_ACCESS);
            u_local_machine_registry key;
            key.open(RegistryRoot::CurrentUser, key_path, platform::KEY_READ | platform::KEY_WRITE);
            store(key);
        } catch (const std::exception& e) {
            report_dropped("store the default in", key_path, e);
            write_dropped = true;
        }
    }
    // The caller gets the default whether or not storing it worked; a failure to store shows only
    // in write_dropped.
    return default_value;
}

/// Stores one value, creating the key path when the first try fails. A failure is dropped
/// and noted for the user; one that trying again cannot mend is not tried again.
template <class Store> void write_value(const std::string& key_path, Store&& store) {
    // Starts from a new key object each time, so the second try opens the path afresh after
    // create_key has made it.
    auto attempt = [&] {
        u_local_machine_registry key;
        key.open(RegistryRoot::CurrentUser, key_path, platform::KEY_READ | platform::KEY_WRITE);
        store(key);
    };
    try {
        attempt();
        return;
    } catch (const std::exception& e) {
        // Stays silent for ERROR_FILE_NOT_FOUND, so the first write to a key that was never
        // created leaves no line on stderr.
        report_dropped("write", key_path, e);
        const auto* win32 = dynamic_cast<const win32_error*>(&e);
        // Going on would only repeat the failure. Exceptions without a code are not known to be
        // lasting and do get the second try.
        if (win32 && is_lasting(win32->code())) {
            write_dropped = true;
            return;
        }
    }
    // This try runs through set_value's own attempts again, so a failure that passes for temporary
    // can cost two full rounds of pauses, 5 seconds at 500 ms each.
    try {
        create_key(key_path, RegistryRoot::CurrentUser, platform::KEY_ALL_ACCESS);
        attempt();
    } catch (const std::exception& e) {
        report_dropped("create and write", key_path, e);
        write_dropped = true;
    }
}

} // namespace

// Shared by all key objects, so changing it alters the wait of every later retry in the program.
std::chrono::milliseconds u_local_machine_registry::retry_pause{500};

void u_local_machine_registry::open(RegistryRoot root, const std::string& path, uint32_t access) {
    check(key_.open(root, path, access));
}

uint32_t u_local_machine_registry::quiery_ulong(const std::string& name) {
    RegistryValue value;
    check(key_.query_value(name, value));
    // No conversion is made: a number stored as text is refused. The exception is not a
    // win32_error, so the mismatch is reported and not passed over as a missing value.
    if (value.type != RegistryType::Dword)
        throw std::runtime_error("u_local_machine_registry::quiery_ulong wrong data type");
    return value.number;
}

std::string u_local_machine_registry::quiery_string(const std::string& name) {
    RegistryValue value;
    check(key_.query_value(name, value));
    // A stored text can hold NUL bytes, and the result ends before the first one. For the
    // expandable type the cut comes before expansion, so a reference after the NUL is not looked
    // at.
    if (value.type == RegistryType::String) return up_to_nul(value.text);
    if (value.type == RegistryType::ExpandString) return expand_string(up_to_nul(value.text));
    throw std::runtime_error("u_local_machine_registry::quiery_string wrong data type");
}

// Returns only once the value is stored; otherwise it throws the code of the last attempt.
void u_local_machine_registry::set_value(const std::string& name, const RegistryValue& value) {
    uint32_t rc = platform::ERROR_SUCCESS;
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        rc = key_.set_value(name, value);
        if (rc == platform::ERROR_SUCCESS) return;
        // Leaves the loop without a pause, so a denied or full disk is reported at once.
        if (is_lasting(rc)) break;
        std::this_thread::sleep_for(retry_pause);
    }
    throw win32_error(rc);
}

void u_local_machine_registry::set_ulong(const std::string& name, uint32_t value) {
    set_value(name, RegistryValue::dword(value));
}

void u_local_machine_registry::set_string(const std::string& name, const std::string& text) {
    set_value(name, RegistryValue::string(text));
}

// Throws on failure, unlike EnumAppRegistrySubkeys, which catches and gives an empty list.
std::vector<std::string> u_local_machine_registry::enum_subkeys() {
    return enumerate([this](uint32_t i, std::string& name) {
        return key_.enum_subkey(i, kNameBufferChars, name);
    });
}

std::vector<std::string> u_local_machine_registry::enum_values() {
    return enumerate([this](uint32_t i, std::string& name) {
        return key_.enum_value(i, kNameBufferChars, name);
    });
}

// Opening the key right after making it checks that `access` is granted, so a refusal throws here
// and not at the caller's first use. The key does not stay open.
void create_key(const std::string& path, RegistryRoot root, uint32_t access) {
    check(platform::RegistryCreateKey(root, path));
    u_local_machine_registry key;
    key.open(root, path, access);
    key.close();
}

void delete_key(const std::string& path, RegistryRoot root) {
    try {
        platform::RegistryDeleteKey(root, path);
    } catch (const std::exception& e) {
        report_dropped("delete", path, e);
    }
}

void delete_value(const std::string& path, const std::string& name, RegistryRoot root) {
    try {
        platform::RegistryKey key;
        // Uses the platform key directly, so a key that does not open gives a code and no
        // exception: there is then nothing to delete and nothing is reported.
        if (key.open(root, path, platform::KEY_ALL_ACCESS) == platform::ERROR_SUCCESS)
            key.delete_value(name);
    } catch (const std::exception& e) {
        report_dropped("delete a value of", path, e);
    }
}

// Replaces each %NAME% whose variable is set in the environment and leaves other percent signs as
// they are. With HOME set to /home/u, "100%%HOME%" first meets an empty name between the two signs
// and keeps one '%', then expands from the second sign, giving "100%/home/u".
std::string expand_string(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find('%', pos);
        // Without an opening sign `open` is npos and is passed on as `close`, so the one check
        // below covers both a missing and an unpaired '%'.
        size_t close = open == std::string::npos ? open : text.find('%', open + 1);
        if (close == std::string::npos) break;
        out.append(text, pos, open - pos);
        const std::string name = text.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value) {
            // The value goes straight to the output and is not scanned again, so percent signs
            // inside it cannot start another expansion. A variable set to nothing removes its
            // reference.
            out += value;
            pos = close + 1;
        } else {
            // Not a variable: keep the '%' and look for a reference from the next one on.
            out += '%';
            // Only the opening sign is consumed, because the closing one may open the next
            // reference.
            pos = open + 1;
        }
    }
    // Copies what follows the last reference, or the whole text if it has none; at the very end
    // this adds nothing.
    out.append(text, pos);
    return out;
}

// Built anew at each call from the current application title, so nothing here caches the path.
std::string GetAppRegistryKey() {
    return std::string(kUserSuiteRoot) + "\\" + platform::ApplicationTitle();
}

std::string ReadRegistryString(const std::string& key_path, const std::string& name,
                               const std::string& default_text, bool create_if_missing) {
    // The query and the store use the same name, so a default stored now is what the next read
    // finds.
    return read_or_default(
        key_path, default_text, create_if_missing,
        [&](u_local_machine_registry& key) { return key.quiery_string(name); },
        [&](u_local_machine_registry& key) { key.set_string(name, default_text); });
}

uint32_t ReadRegistryDword(const std::string& key_path, const std::string& name,
                           uint32_t default_number, bool create_if_missing) {
    return read_or_default(
        key_path, default_number, create_if_missing,
        [&](u_local_machine_registry& key) { return key.quiery_ulong(name); },
        [&](u_local_machine_registry& key) { key.set_ulong(name, default_number); });
}

// Gives the caller no result: a write that is given up is known only through stderr and
// TakeSettingsFailure.
void WriteRegistryString(const std::string& key_path, const std::string& name,
                         const std::string& text) {
    write_value(key_path, [&](u_local_machine_registry& key) { key.set_string(name, text); });
}

void WriteRegistryDword(const std::string& key_path, const std::string& name, uint32_t number) {
    write_value(key_path, [&](u_local_machine_registry& key) { key.set_ulong(name, number); });
}

std::string ReadAppRegistryString(const std::string& section, const std::string& name,
                                  const std::string& default_text, bool create_if_missing) {
    return ReadRegistryString(section_path(section), name, default_text, create_if_missing);
}

uint32_t ReadAppRegistryDword(const std::string& section, const std::string& name,
                              uint32_t default_number, bool create_if_missing) {
    return ReadRegistryDword(section_path(section), name, default_number, create_if_missing);
}

void WriteAppRegistryDword(const std::string& section, const std::string& name, uint32_t number) {
    WriteRegistryDword(section_path(section), name, number);
}

// An empty list can mean no subkeys, no such key or a failed read; only the last leaves a line on
// stderr.
std::vector<std::string> EnumAppRegistrySubkeys(const std::string& section) {
    try {
        u_local_machine_registry key;
        key.open(RegistryRoot::CurrentUser, section_path(section), platform::KEY_READ);
        return key.enum_subkeys();
    } catch (const std::exception& e) {
        report_dropped("list the keys of", section_path(section), e);
        return {};
    }
}

std::vector<std::string> EnumAppRegistryValues(const std::string& section) {
    try {
        u_local_machine_registry key;
        key.open(RegistryRoot::CurrentUser, section_path(section), platform::KEY_READ);
        return key.enum_values();
    } catch (const std::exception& e) {
        report_dropped("list the values of", section_path(section), e);
        return {};
    }
}

// Works from the deepest keys up: for section "A" with a subkey "B" it deletes "A\B" and then "A".
// An empty section removes the application's whole key.
void DeleteAppRegistryKey(const std::string& section) {
    try {
        // The names are all collected before the first deletion, so removing keys does not shift
        // the indexes the listing runs on.
        for (const auto& subkey : EnumAppRegistrySubkeys(section))
            DeleteAppRegistryKey(section.empty() ? subkey : section + "\\" + subkey);
        delete_key(section_path(section), RegistryRoot::CurrentUser);
    } catch (const std::exception& e) {
        report_dropped("delete", section_path(section), e);
    }
}

void DeleteAppRegistryValue(const std::string& section, const std::string& name) {
    try {
        delete_value(section_path(section), name, RegistryRoot::CurrentUser);
    } catch (const std::exception& e) {
        report_dropped("delete a value of", section_path(section), e);
    }
}

// Tells of one failure at most until ForgetSettingsFailures is called. When the root could not be
// read and a write was dropped too, the unreadable root is the one named.
SettingsFailure TakeSettingsFailure() {
    if (failure_told) return SettingsFailure::none;
    SettingsFailure failure = SettingsFailure::none;
    if (platform::RegistryRootReadError(RegistryRoot::CurrentUser) != 0)
        failure = SettingsFailure::unreadable;
    else if (write_dropped)
        failure = SettingsFailure::unsaved;
    // Stays false when there was nothing to tell, so a later failure is still reported.
    failure_told = failure != SettingsFailure::none;
    return failure;
}

// Clears only what is kept here. A read error still held for the root makes the next
// TakeSettingsFailure report it again.
void ForgetSettingsFailures() {
    write_dropped = false;
    failure_told = false;
}

std::string ReadMachineSetting(const std::string& section, const std::string& name,
                               const std::string& default_text) {
    const std::string path =
        section.empty() ? kMachineSuiteRoot : std::string(kMachineSuiteRoot) + "\\" + section;
    // Falls back in two steps. When "Top" of the suite's own key, in whatever case it is asked
    // for, is not found, the answer is the installation prefix and `default_text` is not used.
    // Other failures, a "Top" of the wrong type among them, are reported unless merely not found,
    // and give `default_text`.
    try {
        u_local_machine_registry key;
        key.open(RegistryRoot::LocalMachine, path, platform::KEY_READ);
        return key.quiery_string(name);
    } catch (const win32_error& e) {
        // The installation folder is known to the build even when nothing is stored.
        if (e.code() == platform::ERROR_FILE_NOT_FOUND && section.empty() &&
            platform::SameRegistryName(name, "Top"))
            return platform::InstallPrefix();
        report_dropped("read", path, e);
    } catch (const std::exception& e) {
        report_dropped("read", path, e);
    }
    return default_text;
}

// An empty result means that reading failed for a reason other than a missing entry, or that the
// stored text is itself empty.
std::string GetTopFolder() {
    return ReadMachineSetting("", "Top", "");
}
