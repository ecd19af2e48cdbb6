/*
 * Checks a registry-like settings store at two levels. The lower one turns a tree of keys and
 * values into text and back, and must refuse a damaged text as a whole. The upper one opens,
 * changes, lists and deletes keys by path under a per-user and a per-machine root, each kept in
 * its own file, and reports failures as Windows-style error codes. Tests that touch the store run
 * inside a settings sandbox, whose folder holds both roots.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/registry.h"
#include "platform/registry_file.h"
#include "support/settings_sandbox.h"

using namespace platform;

namespace {

// Reads in binary so the comparison sees the exact bytes; a file that cannot be opened gives an
// empty string.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the parent folders first, since a stream does not create them. The stream is a temporary,
// so the text is flushed and the file closed when the statement ends.
void write_file(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Lists subkey names in stored order by raising the index until a call fails. Any error ends the
// list, not just the end of the items, so a short result can also mean a failed call.
std::vector<std::string> subkeys(const RegistryKey& key) {
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; key.enum_subkey(i, 260, name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    return names;
}

// The same walk as for subkeys, over the names of the key's values.
std::vector<std::string> value_names(const RegistryKey& key) {
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; key.enum_value(i, 260, name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    return names;
}

} // namespace

TEST(RegistryFile, RoundTripKeepsOrderTypesAndOddBytes) {
    RegistryNode root;
    root.set_value("at root", RegistryValue::dword(1));
    RegistryNode& zeta = root.child("Zeta");
    zeta.child("empty key");
    zeta.set_value("b", RegistryValue::dword(4294967295u));
    zeta.set_value("", RegistryValue::string(""));
    root.child("Alpha").set_value(
        "q\"uo\\te\n", RegistryValue::expand_string(std::string("%HOME%\t\x01\x7f\xc3\xa9", 9)));
    // The length 3 is given because a plain C string would end at the zero byte and store only
    // "a".
    root.child("Alpha").set_value("nul", RegistryValue::string(std::string("a\0b", 3)));

    const std::string text = FormatRegistryFile(root);
    RegistryNode back;
    ASSERT_TRUE(ParseRegistryFile(text, back));
    // Formatting the parsed tree again must give the same text, which compares order, types and
    // escapes in one step; the checks below then look at single items.
    EXPECT_EQ(FormatRegistryFile(back), text);
    ASSERT_EQ(back.children().size(), 2u);
    EXPECT_EQ(back.children()[0]->name(), "Zeta");
    EXPECT_EQ(back.children()[0]->children()[0]->name(), "empty key");
    EXPECT_EQ(back.children()[0]->values()[0].name, "b");
    // The name was stored in lower case and is looked up in upper case, so this also shows that
    // lookup ignores case.
    EXPECT_EQ(*back.children()[1]->find_value("Q\"UO\\TE\n"),
              RegistryValue::expand_string(std::string("%HOME%\t\x01\x7f\xc3\xa9", 9)));
    EXPECT_EQ(back.children()[1]->find_value("nul")->text.size(), 3u);
}

TEST(RegistryFile, MalformedFilesReadAsEmpty) {
    // A good header, so that the cases built on it fail for what follows it and not for the first
    // line.
    const std::string head = "tramlight-settings 1\n";
    // One character more than the 255 a key name may have.
    const std::string long_name(256, 'k');
    for (const std::string& text : {
             // Right in form, but with another format number in the header. Among the numeric
             // cases below, 4294967296 is 2^32, one above the largest dword.
             std::string("tramlight-settings 2\nkey \"a\"\n"),
             head + "value \"v\" dword 1\n", // a value before any key
             head + "key \"a\"\nvalue \"v\" dword 4294967296\n",
             head + "key \"a\"\nvalue \"v\" dword -1\n",
             head + "key \"a\"\nvalue \"v\" sz \"open\n",
             head + "key \"a\"\nvalue \"v\" sz \"bad \\q escape\"\n",
             head + "key \"a\"\nvalue \"v\" sz \"\\x4\"\n",
             head + "key \"a\"\nvalue \"v\" binary \"00\"\n",
             head + "key \"a\"\nvalue \"v\" sz \"x\" extra\n",
             head + "key  \"a\"\n",     // two spaces
             head + "key \"a\\\\b\"\n", // a backslash inside a key name
             head + "key \"\"\n",
             head + "key \"" + long_name + "\"\n",
             head + "section \"a\"\n",
         }) {
        RegistryNode root;
        EXPECT_FALSE(ParseRegistryFile(text, root)) << text;
        // Several cases hold a good key line before the bad one, so an empty tree shows that
        // nothing read before the error is kept.
        EXPECT_TRUE(root.children().empty() && root.values().empty()) << text;
    }
}

TEST(RegistryFile, EveryTruncationParsesWholeOrNotAtAll) {
    RegistryNode root;
    RegistryNode& key = root.child("Window").child("Bar State");
    key.set_value("Name \"x\"", RegistryValue::string("a\\b\x01"));
    key.set_value("Count", RegistryValue::dword(123456));
    const std::string text = FormatRegistryFile(root);
    for (size_t length = 0; length < text.size(); ++length) {
        RegistryNode back;
        // Only a cut after a whole line can parse (a shorter file); any other cut is refused.
        const bool parsed = ParseRegistryFile(std::string_view(text).substr(0, length), back);
        // Length 0 lacks even the header and is refused. A cut right after the header line parses
        // as an empty tree. Line breaks appear in this text only at line ends, so the last
        // character alone decides the outcome.
        EXPECT_EQ(parsed, length > 0 && text[length - 1] == '\n') << length;
        if (!parsed) {
            EXPECT_TRUE(back.children().empty()) << length;
        }
    }
}

TEST(RegistryFile, DepthIsBounded) {
    std::string text = "tramlight-settings 1\nkey";
    // The <= writes kMaxKeyDepth + 1 names, one level more than allowed. The line break added at
    // the parse call makes the depth the only reason to refuse.
    for (size_t i = 0; i <= kMaxKeyDepth; ++i)
        text += " \"k\"";
    RegistryNode root;
    EXPECT_FALSE(ParseRegistryFile(text + "\n", root));
}

TEST(RegistryRootFolder, EnvironmentXdgAndHome) {
    ::unsetenv(kSettingsRootVariable);
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-config", 1);
    ::setenv("HOME", "/tmp/home-of-test", 1);
    // An absolute XDG_CONFIG_HOME wins over HOME, which is set as well.
    EXPECT_EQ(RegistryRootFolder(RegistryRoot::CurrentUser), "/tmp/xdg-config/tramlight4");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1); // ignored: not an absolute path
    EXPECT_EQ(RegistryRootFolder(RegistryRoot::CurrentUser),
              "/tmp/home-of-test/.config/tramlight4");
    EXPECT_EQ(RegistryRootFolder(RegistryRoot::LocalMachine),
              std::filesystem::path(InstallPrefix()) / "etc");
    // From here both roots lie in the sandbox, although XDG_CONFIG_HOME and HOME are still set.
    SettingsSandbox sandbox;
    EXPECT_EQ(RegistryRootFolder(RegistryRoot::CurrentUser), sandbox.folder() / "user");
    EXPECT_EQ(RegistryRootFolder(RegistryRoot::LocalMachine), sandbox.folder() / "machine");
}

// GoogleTest builds a new fixture object for each test, so each one gets its own sandbox, which
// lasts until the test has ended.
class RegistryStore : public testing::Test {
  protected:
    SettingsSandbox sandbox;
};

TEST_F(RegistryStore, KeysAndValuesKeepInsertionOrder) {
    // Creates the missing parents App and Zulu on the way to Deep.
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "App\\Zulu\\Deep"), ERROR_SUCCESS);
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "App\\Alpha"), ERROR_SUCCESS);
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "app\\zulu"), ERROR_SUCCESS); // exists
    RegistryKey key;
    ASSERT_EQ(key.open(RegistryRoot::CurrentUser, "App", KEY_ALL_ACCESS), ERROR_SUCCESS);
    // The third create differed only in case and found Zulu, so there is no third entry and the
    // first spelling stays.
    EXPECT_EQ(subkeys(key), (std::vector<std::string>{"Zulu", "Alpha"}));

    EXPECT_EQ(key.set_value("z", RegistryValue::dword(1)), ERROR_SUCCESS);
    EXPECT_EQ(key.set_value("a", RegistryValue::string("x")), ERROR_SUCCESS);
    // Replaces the value "z" in place: the type changes from dword to string, while its position
    // and its lower-case name stay.
    EXPECT_EQ(key.set_value("Z", RegistryValue::string("replaced")), ERROR_SUCCESS);
    EXPECT_EQ(value_names(key), (std::vector<std::string>{"z", "a"}));
    RegistryValue value;
    ASSERT_EQ(key.query_value("z", value), ERROR_SUCCESS);
    EXPECT_EQ(value, RegistryValue::string("replaced"));
    EXPECT_EQ(key.query_value("missing", value), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(key.delete_value("z"), ERROR_SUCCESS);
    EXPECT_EQ(key.delete_value("z"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value_names(key), (std::vector<std::string>{"a"}));
}

TEST_F(RegistryStore, OpenAccessAndEnumerationErrors) {
    RegistryKey key;
    RegistryValue value;
    // A key that was never opened reports a bad handle, which is a different error from a missing
    // value.
    EXPECT_EQ(key.query_value("v", value), ERROR_INVALID_HANDLE);
    EXPECT_EQ(key.open(RegistryRoot::CurrentUser, "Missing", KEY_READ), ERROR_FILE_NOT_FOUND);
    // The path is a, two backslashes, b: the empty name between them makes it malformed, not just
    // missing.
    EXPECT_EQ(key.open(RegistryRoot::CurrentUser, "a\\\\b", KEY_READ), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(key.is_open());

    const std::string longest(kMaxKeyNameLength, 'n');
    EXPECT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "K\\" + longest + "n"),
              ERROR_INVALID_PARAMETER);
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "K\\" + longest), ERROR_SUCCESS);
    ASSERT_EQ(key.open(RegistryRoot::CurrentUser, "K", KEY_READ), ERROR_SUCCESS);
    // The access asked for at open decides this: a key opened for reading refuses writes.
    EXPECT_EQ(key.set_value("v", RegistryValue::dword(1)), ERROR_ACCESS_DENIED);
    std::string name;
    EXPECT_EQ(key.enum_subkey(0, 256, name), ERROR_SUCCESS);
    EXPECT_EQ(name, longest);
    // Room for 256 is enough and 255 is not: the size counts a terminator after the 255 characters
    // of the name.
    EXPECT_EQ(key.enum_subkey(0, 255, name), ERROR_MORE_DATA);
    EXPECT_EQ(key.enum_subkey(1, 256, name), ERROR_NO_MORE_ITEMS);

    // A key that still has subkeys is not deleted, so a tree has to be removed from the leaves up.
    EXPECT_EQ(RegistryDeleteKey(RegistryRoot::CurrentUser, "K"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegistryDeleteKey(RegistryRoot::CurrentUser, "K\\" + longest), ERROR_SUCCESS);
    EXPECT_EQ(RegistryDeleteKey(RegistryRoot::CurrentUser, "K"), ERROR_SUCCESS);
    // The handle opened earlier outlives the key and reports the deletion instead of an empty
    // list.
    EXPECT_EQ(key.enum_subkey(0, 260, name), ERROR_KEY_DELETED);
    EXPECT_EQ(RegistryDeleteKey(RegistryRoot::CurrentUser, "K"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryStore, RootsAreSeparateFiles) {
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::LocalMachine, "M"), ERROR_SUCCESS);
    RegistryKey key;
    EXPECT_EQ(key.open(RegistryRoot::CurrentUser, "M", KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.open(RegistryRoot::LocalMachine, "M", KEY_READ), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(sandbox.folder() / "machine" / "settings.tree"));
}

TEST_F(RegistryStore, CorruptFileReadsEmptyAndIsReplacedWhole) {
    const auto file = RegistryRootFile(RegistryRoot::CurrentUser);
    write_file(file, "tramlight-settings 1\nkey \"A\"\nvalue \"v\" dword 7\ngarbage\n");
    RegistryKey key;
    // Key A is well formed, but the bad last line makes the whole file count as empty.
    EXPECT_EQ(key.open(RegistryRoot::CurrentUser, "A", KEY_READ), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "B"), ERROR_SUCCESS);
    // The new file starts from that empty tree, so nothing of the old text is merged in.
    EXPECT_EQ(read_file(file), "tramlight-settings 1\nkey \"B\"\n");
    for (auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename(), "settings.tree"); // no temporary file left behind
}

TEST_F(RegistryStore, UnwritableRootFailsWithoutThrowing) {
    // A plain file in the folder's place blocks writing even for root, whom permission bits would
    // not stop.
    write_file(sandbox.folder() / "user", "a file where the folder should be");
    EXPECT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "A"), ERROR_CANTWRITE);
    RegistryKey key;
    // Opening the root still works without a settings file; only the change that must be saved
    // reports the error.
    ASSERT_EQ(key.open(RegistryRoot::CurrentUser, "", KEY_ALL_ACCESS), ERROR_SUCCESS);
    EXPECT_EQ(key.set_value("v", RegistryValue::dword(1)), ERROR_CANTWRITE);
}
