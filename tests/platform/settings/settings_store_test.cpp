/*
 * Runs the settings functions and the u_local_machine_registry key class against a store in a
 * sandbox, from plain round trips to misses, wrong types, damaged files and failing writes. The
 * Settings fixture sets the application title, which decides the key that the App functions work
 * under. The helpers store and stored go through platform::RegistryKey instead, so a test can
 * plant or inspect a typed value without relying on the functions it checks. Failed writes raise
 * no error in the free functions: they leave a notice that TakeSettingsFailure hands out and
 * clears, so tests that look at it call ForgetSettingsFailures first.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings/settings_store.h"
#include <sys/stat.h>

#include "platform/files/install_prefix.h"
#include "platform/save/replace_file.h"
#include "platform/settings/application_title.h"
#include "support/settings_sandbox.h"
#include <cerrno>

using platform::RegistryRoot;
using platform::RegistryValue;

namespace {

// The last component must equal the title given in SetUp, because GetAppRegistryKey is expected to
// return exactly this path.
constexpr const char* kAppKey = "Software\\Norvane\\Vesk4W\\Glyphon Designer";

/// Stores a value of any type straight into the store, as another program might have.
void store(RegistryRoot root, const std::string& path, const std::string& name,
           const RegistryValue& value) {
    // The key is created first so that the open below cannot fail for a missing path. A failed
    // ASSERT returns from this helper only, and the calling test carries on.
    ASSERT_EQ(platform::RegistryCreateKey(root, path), platform::ERROR_SUCCESS);
    platform::RegistryKey key;
    ASSERT_EQ(key.open(root, path, platform::KEY_ALL_ACCESS), platform::ERROR_SUCCESS);
    ASSERT_EQ(key.set_value(name, value), platform::ERROR_SUCCESS);
}

// A missing key and a missing value both come back as nullopt, so a caller that must tell them
// apart has to open the key itself.
std::optional<RegistryValue> stored(RegistryRoot root, const std::string& path,
                                    const std::string& name) {
    platform::RegistryKey key;
    RegistryValue value;
    // Both calls return a status whose success value is zero, so the first failure ends the
    // condition and no query runs on a key that did not open.
    if (key.open(root, path, platform::KEY_READ) || key.query_value(name, value))
        return std::nullopt;
    return value;
}

// GoogleTest builds a new fixture object for each test, and the sandbox member is constructed
// before SetUp runs.
class Settings : public testing::Test {
  protected:
    void SetUp() override {
        platform::SetApplicationTitle("Glyphon Designer");
        // Some failing writes are tried up to ten times, so a pause between attempts would only
        // slow the suite. The member is static, so the setting also holds for tests that run later
        // in the process.
        u_local_machine_registry::retry_pause = std::chrono::milliseconds(0);
    }
    SettingsSandbox sandbox;
};

} // namespace

TEST_F(Settings, WritesCreateTheSectionPathAndReadBack) {
    EXPECT_EQ(GetAppRegistryKey(), kAppKey);
    // Neither level of this section exists yet, so the write has to create both. The read below
    // uses 5 as its default, so a lost write cannot pass for the stored 3.
    WriteAppRegistryDword("Window\\Bar State", "ShowCmd", 3);
    EXPECT_EQ(ReadAppRegistryDword("Window\\Bar State", "ShowCmd", 5, false), 3u);
    EXPECT_EQ(
        stored(RegistryRoot::CurrentUser, std::string(kAppKey) + "\\Window\\Bar State", "ShowCmd"),
        RegistryValue::dword(3));

    const std::string file_key = GetAppRegistryKey() + "\\File";
    // The empty text is a stored value and not a miss: it must read back as empty instead of
    // giving "default".
    for (const std::string text : {"/home/user/pictures", ""}) {
        WriteRegistryString(file_key, "Open Directory", text);
        EXPECT_EQ(ReadAppRegistryString("File", "Open Directory", "default", false), text);
        EXPECT_EQ(ReadRegistryString(file_key, "Open Directory", "default", false), text);
    }

    WriteAppRegistryDword("", "Top Level", 9); // the empty section is the application key
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, kAppKey, "Top Level"), RegistryValue::dword(9));
    EXPECT_EQ(ReadAppRegistryDword("", "Top Level", 0, false), 9u);
}

TEST_F(Settings, MissesAndWrongTypesReadTheDefault) {
    const std::string key = GetAppRegistryKey() + "\\Mixed";
    store(RegistryRoot::CurrentUser, key, "Text", RegistryValue::string("12"));
    store(RegistryRoot::CurrentUser, key, "Number", RegistryValue::dword(12));

    // Types are not converted: the string "12" does not read as the number 12, and the number does
    // not read as text.
    EXPECT_EQ(ReadRegistryDword(key, "Text", 7, false), 7u);
    EXPECT_EQ(ReadRegistryString(key, "Number", "dflt", false), "dflt");
    EXPECT_EQ(ReadRegistryDword(key, "Missing", 8, false), 8u);
    EXPECT_EQ(ReadRegistryDword(key + "\\Nowhere", "Missing", 8, false), 8u);
    // With the create flag off nothing was written.
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, key, "Text"), RegistryValue::string("12"));
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, key, "Missing"), std::nullopt);
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, key + "\\Nowhere", "Missing"), std::nullopt);

    // With it on, the default is stored in place of whatever was missing or mistyped.
    EXPECT_EQ(ReadRegistryDword(key + "\\New", "Count", 4, true), 4u);
    // The key New did not exist either, so storing the default also creates the key that holds it.
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, key + "\\New", "Count"), RegistryValue::dword(4));
    EXPECT_EQ(ReadRegistryString(key, "Number", "dflt", true), "dflt");
    // The replacement changes the type as well: the dword 12 is gone and a string stands under the
    // same name.
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, key, "Number"), RegistryValue::string("dflt"));
}

TEST_F(Settings, ExpandableStringsAreExpanded) {
    ::setenv("TRAMLIGHT_TEST_FOLDER", "/data/pics", 1);
    ::unsetenv("TRAMLIGHT_TEST_UNSET");
    const std::string key = GetAppRegistryKey() + "\\File";
    // The variable's name is what gets stored; its value is put in when the string is read.
    store(RegistryRoot::CurrentUser, key, "Dir",
          RegistryValue::expand_string("%TRAMLIGHT_TEST_FOLDER%/sub"));
    EXPECT_EQ(ReadRegistryString(key, "Dir", "", false), "/data/pics/sub");

    // A name between two percent signs is replaced only if that variable is set. Otherwise the
    // first sign and the name stay as text and the second sign may open a new name. In the third
    // row UNSET is kept that way, then its closing sign pairs with the last one around FOLDER,
    // which gives /data/pics.
    for (auto [text, expanded] : std::vector<std::pair<std::string, std::string>>{
             {"%TRAMLIGHT_TEST_FOLDER%", "/data/pics"},
             {"a%TRAMLIGHT_TEST_UNSET%b", "a%TRAMLIGHT_TEST_UNSET%b"},
             {"%TRAMLIGHT_TEST_UNSET%TRAMLIGHT_TEST_FOLDER%", "%TRAMLIGHT_TEST_UNSET/data/pics"},
             {"100% and %%", "100% and %%"},
             {"%", "%"},
         })
        EXPECT_EQ(expand_string(text), expanded) << text;
}

TEST_F(Settings, StringsStopAtTheirFirstNul) {
    const std::string key = GetAppRegistryKey() + "\\File";
    // The length 5 is needed because a string built from the bare literal would end at the NUL.
    // All five characters are handed to the store, and the read returns the two before the NUL.
    store(RegistryRoot::CurrentUser, key, "Name", RegistryValue::string(std::string("ab\0cd", 5)));
    EXPECT_EQ(ReadRegistryString(key, "Name", "", false), "ab");
}

TEST_F(Settings, EnumerationKeepsOrderAndFailsWhole) {
    // Names are written in reverse alphabetical order, so a listing that sorted them would fail
    // the checks below.
    WriteAppRegistryDword("Gallery\\Zulu", "z", 1);
    WriteAppRegistryDword("Gallery\\Alpha", "a", 1);
    WriteAppRegistryDword("Gallery", "second", 2);
    WriteAppRegistryDword("Gallery", "first", 1);
    EXPECT_EQ(EnumAppRegistrySubkeys("Gallery"), (std::vector<std::string>{"Zulu", "Alpha"}));
    EXPECT_EQ(EnumAppRegistryValues("Gallery"), (std::vector<std::string>{"second", "first"}));
    // Only direct subkeys are listed, so Zulu and Alpha do not appear. The exact match also needs
    // an application key that held no other subkeys before this test.
    EXPECT_EQ(EnumAppRegistrySubkeys(""), (std::vector<std::string>{"Gallery"}));
    EXPECT_TRUE(EnumAppRegistrySubkeys("Nothing").empty());
    EXPECT_TRUE(EnumAppRegistryValues("Nothing").empty());

    WriteAppRegistryDword("Gallery", std::string(259, 'v'), 3);
    EXPECT_EQ(EnumAppRegistryValues("Gallery").size(), 3u);
    // 259 characters is the longest value name a listing accepts. One more empties the whole
    // result, including the three names listed just before, so a caller cannot tell this from a
    // key without values.
    WriteAppRegistryDword("Gallery", std::string(260, 'v'), 4);
    EXPECT_TRUE(EnumAppRegistryValues("Gallery").empty());
}

TEST_F(Settings, DeletionRemovesWholeSubtrees) {
    WriteAppRegistryDword("Settings\\Contents Mgr\\Bookmarks\\One", "x", 1);
    WriteAppRegistryDword("Settings\\Contents Mgr\\History", "x", 1);
    WriteAppRegistryDword("Settings\\Contents Mgr", "Keep", 1);
    WriteAppRegistryDword("Settings\\Contents Mgr", "Drop", 1);
    WriteAppRegistryDword("Settings", "Other", 1);

    DeleteAppRegistryValue("Settings\\Contents Mgr", "Drop");
    DeleteAppRegistryValue("Settings\\Contents Mgr", "Never There");
    EXPECT_EQ(EnumAppRegistryValues("Settings\\Contents Mgr"), (std::vector<std::string>{"Keep"}));

    // Contents Mgr still holds the value Keep and the nested keys Bookmarks\One and History; all
    // go in one call, while the parent's value Other stays.
    DeleteAppRegistryKey("Settings\\Contents Mgr");
    EXPECT_TRUE(EnumAppRegistrySubkeys("Settings").empty());
    EXPECT_EQ(ReadAppRegistryDword("Settings", "Other", 0, false), 1u);
    DeleteAppRegistryKey("Settings\\Contents Mgr"); // already gone: nothing happens

    // An empty section is the application key itself, subkeys first.
    DeleteAppRegistryKey("");
    EXPECT_EQ(stored(RegistryRoot::CurrentUser, kAppKey, "x"), std::nullopt);
    platform::RegistryKey suite;
    // Deleting the application key must leave the suite's key in place, so one opens and the other
    // is not found.
    EXPECT_EQ(suite.open(RegistryRoot::CurrentUser, kUserSuiteRoot, platform::KEY_READ),
              platform::ERROR_SUCCESS);
    EXPECT_EQ(suite.open(RegistryRoot::CurrentUser, kAppKey, platform::KEY_READ),
              platform::ERROR_FILE_NOT_FOUND);
}

TEST_F(Settings, MachineSettingsAndTheInstallFolder) {
    // Nothing is stored yet, so Top gives the install prefix although the default passed is empty.
    // Other names, such as Other below, get the caller's default.
    EXPECT_EQ(ReadMachineSetting("", "Top", ""), platform::InstallPrefix());
    EXPECT_EQ(GetTopFolder(), platform::InstallPrefix());
    EXPECT_EQ(ReadMachineSetting("", "Other", "dflt"), "dflt");

    store(RegistryRoot::LocalMachine, kMachineSuiteRoot, "Top", RegistryValue::string("/srv/t4"));
    store(RegistryRoot::LocalMachine, kMachineSuiteRoot, "Count", RegistryValue::dword(1));
    store(RegistryRoot::LocalMachine, std::string(kMachineSuiteRoot) + "\\Paths", "Gallery",
          RegistryValue::string("/srv/gallery"));
    EXPECT_EQ(ReadMachineSetting("", "Top", ""), "/srv/t4");
    EXPECT_EQ(GetTopFolder(), "/srv/t4");
    EXPECT_EQ(ReadMachineSetting("", "Count", "dflt"), "dflt");
    EXPECT_EQ(ReadMachineSetting("Paths", "Gallery", ""), "/srv/gallery");
    EXPECT_EQ(ReadMachineSetting("Absent", "Gallery", "dflt"), "dflt");
    // The machine root is never written by a read, and the user root is another tree.
    EXPECT_EQ(ReadAppRegistryString("", "Top", "user", false), "user");
}

TEST_F(Settings, FailedWritesAreDroppedAndKeepTheOldValue) {
    const std::string key = GetAppRegistryKey() + "\\File";
    WriteRegistryString(key, "Name", "old");
    // One character over the limit makes the store refuse the whole string; it is not cut to fit,
    // and "old" survives.
    WriteRegistryString(key, "Name", std::string(platform::kMaxStringLength + 1, 'x'));
    EXPECT_EQ(ReadRegistryString(key, "Name", "", false), "old");

    std::filesystem::remove_all(sandbox.folder() / "user");
    // A plain file now stands where the store's folder belongs, so nothing can be created below
    // it. The temporary stream closes at the end of the statement, before the next write.
    std::ofstream(sandbox.folder() / "user") << "not a folder";
    WriteAppRegistryDword("Window", "ShowCmd", 1);
    // The create flag makes this read try to store 5. That attempt fails too, yet the caller still
    // gets the default.
    EXPECT_EQ(ReadAppRegistryDword("Window", "ShowCmd", 5, true), 5u);
}

TEST_F(Settings, ACorruptStoreIsKeptBesideItsReplacement) {
    WriteAppRegistryDword("Window", "ShowCmd", 3);
    const auto file = platform::RegistryRootFile(RegistryRoot::CurrentUser);
    std::ofstream(file, std::ios::trunc) << "\x89PNG garbage";
    EXPECT_EQ(ReadAppRegistryDword("Window", "ShowCmd", 5, false), 5u);
    // The damaged content counts as an empty store, so this write starts a new one holding ShowCmd
    // alone, and the old bytes must turn up unchanged in the .bad file.
    WriteAppRegistryDword("Window", "ShowCmd", 2);
    EXPECT_EQ(ReadAppRegistryDword("Window", "ShowCmd", 5, false), 2u);
    EXPECT_EQ(EnumAppRegistryValues("Window"), (std::vector<std::string>{"ShowCmd"}));
    std::ifstream bad(file.string() + ".bad");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), "\x89PNG garbage");
}

TEST_F(Settings, WritesThatCannotSucceedGiveUpAtOnceAndAreToldOnce) {
    WriteAppRegistryDword("Window", "ShowCmd", 3);
    // Static variables can be used in the writer's lambda without a capture.
    static int writes;
    static int failure;
    // Removes the failing writer however the test ends, since it would otherwise break the writes
    // of later tests.
    struct WriterGuard {
        ~WriterGuard() { platform::SetReplaceFileWriter(nullptr); }
    } guard;
    platform::SetReplaceFileWriter([](int, std::span<const uint8_t>) {
        ++writes;
        return failure;
    });
    // The notice outlives a single test, so one left by earlier failed writes would upset the
    // checks at the end.
    ForgetSettingsFailures();
    // A full disk, a read-only file system or no permission: one attempt. Anything else
    // is tried five times, then five more after making sure the key exists.
    for (auto [error, attempts] : {std::pair{ENOSPC, 1}, {EROFS, 1}, {EACCES, 1}, {EIO, 10}}) {
        writes = 0;
        failure = error;
        WriteAppRegistryDword("Window", "ShowCmd", 1);
        EXPECT_EQ(writes, attempts) << error;
    }
    platform::SetReplaceFileWriter(nullptr);
    EXPECT_EQ(ReadAppRegistryDword("Window", "ShowCmd", 5, false), 3u);
    // Thirteen failed attempts in four writes leave one notice: the first call returns and clears
    // it, the second finds none.
    EXPECT_EQ(TakeSettingsFailure(), SettingsFailure::unsaved);
    EXPECT_EQ(TakeSettingsFailure(), SettingsFailure::none);
}

TEST_F(Settings, AStoreThatCannotBeReadGivesDefaultsAndIsLeftAlone) {
    const auto file = platform::RegistryRootFile(RegistryRoot::CurrentUser);
    std::filesystem::create_directories(file.parent_path());
    // A FIFO exists but is no regular file, and a plain blocking open for reading would wait for a
    // writer. The store has to notice this before it reads, or the test hangs.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    ForgetSettingsFailures();
    EXPECT_EQ(ReadAppRegistryDword("Window", "ShowCmd", 5, true), 5u);
    WriteAppRegistryDword("Window", "ShowCmd", 2);
    EXPECT_EQ(ReadAppRegistryDword("Window", "ShowCmd", 5, false), 5u);
    EXPECT_TRUE(std::filesystem::is_fifo(file));
    // A write was refused as well, but the single notice names the unreadable store and not the
    // unsaved value.
    EXPECT_EQ(TakeSettingsFailure(), SettingsFailure::unreadable);
    EXPECT_EQ(TakeSettingsFailure(), SettingsFailure::none);
}

TEST_F(Settings, KeyClassReportsFailuresAsExceptions) {
    u_local_machine_registry key;
    try {
        key.open(RegistryRoot::CurrentUser, "Missing", platform::KEY_READ);
        FAIL() << "no exception";
    } catch (const win32_error& e) {
        EXPECT_STREQ(e.what(), "win32 error");
        EXPECT_EQ(e.code(), platform::ERROR_FILE_NOT_FOUND);
    }
    create_key("K", RegistryRoot::CurrentUser, platform::KEY_ALL_ACCESS);
    key.open(RegistryRoot::CurrentUser, "K", platform::KEY_READ | platform::KEY_WRITE);
    key.set_string("s", "text");
    key.set_ulong("n", 1);
    EXPECT_THROW(key.quiery_ulong("missing"), win32_error);
    // A missing value throws win32_error, while a value of the wrong type throws a plain
    // runtime_error. The win32_error handler stands first so that such an exception cannot end up
    // in the more general one.
    try {
        key.quiery_ulong("s");
        FAIL() << "no exception";
    } catch (const win32_error&) {
        FAIL() << "a type error is not a win32 error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "u_local_machine_registry::quiery_ulong wrong data type");
    }
    EXPECT_THROW(key.quiery_string("n"), std::runtime_error);
    key.close();
    EXPECT_THROW(key.set_ulong("n", 2), win32_error); // closed: every attempt fails
}
