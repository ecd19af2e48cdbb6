/*
 * Checks the settings store at three levels: the text form of a key tree, the folders its roots
 * lie in, and the keys and values reached through handles and free functions. The text tests build
 * trees or file texts in memory and compare what parsing and formatting give back. The store tests
 * run in a sandbox and often go round the store, writing or reading settings.tree directly, to
 * show what it does with damaged, unreadable or replaced files. A counting wrapper round open()
 * shows when the store reads its file again, so the counter must be set to zero after the setup
 * writes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>

#include "platform/files/install_prefix.h"
#include "platform/settings/registry.h"
#include "platform/settings/registry_file.h"
#include "support/libc_interposition.h"
#include "support/settings_sandbox.h"

using namespace platform;

namespace {

// A file that cannot be opened gives an empty string, so a comparison with expected contents fails
// instead of throwing.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, closed at the end of its statement, so the bytes are in the file
// before the caller goes on. An existing file is overwritten in place.
void write_file(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Collects names by index until the first result other than ERROR_SUCCESS. An error such as a
// deleted key therefore ends the list just as its end does, and tests that care about the code
// call enum_subkey themselves.
std::vector<std::string> subkeys(const RegistryKey& key) {
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; key.enum_subkey(i, 260, name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    return names;
}

// Works as subkeys does, for the values of the key: the names come in the store's own order, which
// the order tests rely on.
std::vector<std::string> value_names(const RegistryKey& key) {
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; key.enum_value(i, 260, name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    return names;
}

// Opens of settings files, counted to show when the store reads one.
int settings_file_opens = 0;

} // namespace

#if QUOR_INTERPOSE_LIBC
// Takes the place of the C library's open for the whole test program and passes each call on, so
// that reads of the settings file can be counted without changing what they do.
extern "C" int open(const char* path, int flags, ...) {
    // RTLD_NEXT finds the next definition after this one; looking up plain "open" could find this
    // wrapper again and recurse without end. Being static, it is looked up once.
    static auto real = reinterpret_cast<int (*)(const char*, int, ...)>(::dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    // Only the exact file name counts: opens of the folder, or of a neighbour such as
    // settings.tree.new, leave the counter alone.
    if (std::filesystem::path(path).filename() == "settings.tree") ++settings_file_opens;
    return real(path, flags, mode);
}

#endif

TEST(RegistryFile, RoundTripKeepsOrderTypesAndOddBytes) {
    RegistryNode root;
    root.set_value("at root", RegistryValue::dword(1));
    RegistryNode& zeta = root.child("Zeta");
    zeta.child("empty key");
    // The largest value 32 bits hold; one more, 4294967296, is among the lines refused in the next
    // test.
    zeta.set_value("b", RegistryValue::dword(4294967295u));
    zeta.set_value("", RegistryValue::string(""));
    root.child("Alpha").set_value(
        "q\"uo\\te\n", RegistryValue::expand_string(std::string("%HOME%\t\x01\x7f\xc3\xa9", 9)));
    // The length is given because a string built from the bare literal would stop at the nul and
    // hold only "a".
    root.child("Alpha").set_value("nul", RegistryValue::string(std::string("a\0b", 3)));

    const std::string text = FormatRegistryFile(root);
    RegistryNode back;
    ASSERT_TRUE(ParseRegistryFile(text, back));
    // Formatting the parsed tree again must give the same bytes, which covers order, types and
    // escapes together; the checks below pin single entries.
    EXPECT_EQ(FormatRegistryFile(back), text);
    ASSERT_EQ(back.children().size(), 2u);
    EXPECT_EQ(back.children()[0]->name(), "Zeta");
    EXPECT_EQ(back.children()[0]->children()[0]->name(), "empty key");
    EXPECT_EQ(back.children()[0]->values()[0].name, "b");
    // The name was stored in lower case, so this also shows that lookup ignores case while quotes,
    // backslash and line break survive.
    EXPECT_EQ(*back.children()[1]->find_value("Q\"UO\\TE\n"),
              RegistryValue::expand_string(std::string("%HOME%\t\x01\x7f\xc3\xa9", 9)));
    EXPECT_EQ(back.children()[1]->find_value("nul")->text.size(), 3u);
}

// Each bad text stands between a good key and another good key. Parsing has to report failure and
// still return both, so a false result does not mean an empty tree.
TEST(RegistryFile, LinesThatDoNotParseAreSkippedAndTheRestIsKept) {
    const std::string head = "tramlight-settings 1\nkey \"kept\"\nvalue \"v\" dword 7\n";
    const std::string tail = "key \"after\"\nvalue \"w\" dword 8\n";
    const std::string long_name(256, 'k');
    for (const std::string& bad : {
             std::string("value \"v2\" dword 4294967296\n"),
             std::string("value \"v2\" dword -1\n"),
             std::string("value \"v2\" sz \"open\n"),
             std::string("value \"v2\" sz \"bad \\q escape\"\n"),
             std::string("value \"v2\" sz \"\\x4\"\n"),
             std::string("value \"v2\" binary \"00\"\n"),
             std::string("value \"v2\" sz \"x\" extra\n"),
             std::string("section \"a\"\n"),
             std::string("\x89PNG\x01\x02\n"),
             // A key line that does not parse takes the values after it along.
             std::string("key  \"a\"\nvalue \"lost\" dword 1\n"),     // two spaces
             std::string("key \"a\\\\b\"\nvalue \"lost\" dword 1\n"), // a backslash in a name
             std::string("key \"\"\nvalue \"lost\" dword 1\n"),
             std::string("key \"a\" \"" + long_name + "\"\nvalue \"lost\" dword 1\n"),
         }) {
        RegistryNode root;
        EXPECT_FALSE(ParseRegistryFile(head + bad + tail, root)) << bad;
        ASSERT_EQ(root.children().size(), 2u) << bad;
        // One value means that neither "v2" nor "lost" ended up in "kept". Values after a refused
        // key line must be dropped, as otherwise they would be added to the key before it.
        EXPECT_EQ(root.children()[0]->values().size(), 1u) << bad;
        EXPECT_EQ(*root.children()[0]->find_value("v"), RegistryValue::dword(7)) << bad;
        EXPECT_EQ(*root.children()[1]->find_value("w"), RegistryValue::dword(8)) << bad;
    }
    // A first line damaged or of another version loses nothing after it.
    RegistryNode root;
    EXPECT_FALSE(ParseRegistryFile("tramlight-settings 2\nkey \"a\"\n", root));
    EXPECT_TRUE(root.find_child("a"));
}

// Cuts the text at every length short of the whole. A cut is a clean parse only just after a line
// break: the first line is 21 bytes with its line break, so length 21 parses and length 20 does
// not.
TEST(RegistryFile, ATruncatedFileKeepsItsWholeLines) {
    RegistryNode root;
    RegistryNode& key = root.child("Window").child("Bar State");
    key.set_value("Name \"x\"", RegistryValue::string("a\\b\x01"));
    key.set_value("Count", RegistryValue::dword(123456));
    const std::string text = FormatRegistryFile(root);
    // The offset just past the first value line, "Name", which was set first. From this length on
    // the value must be found, and at shorter ones it must not.
    const size_t name_line_end = text.find('\n', text.find("value")) + 1;
    for (size_t length = 0; length < text.size(); ++length) {
        RegistryNode back;
        const bool parsed = ParseRegistryFile(std::string_view(text).substr(0, length), back);
        EXPECT_EQ(parsed, length > 0 && text[length - 1] == '\n') << length;
        RegistryNode* cut = back.find_path({"Window", "Bar State"});
        EXPECT_EQ(cut && cut->find_value("Name \"x\""), length >= name_line_end) << length;
        // "Count" is the last line and the loop stops one byte before the full text, so its line
        // is never whole and half a number must not be taken for a value.
        EXPECT_FALSE(cut && cut->find_value("Count")) << length;
    }
}

TEST(RegistryFile, LinesEndingInCrLfAreRead) {
    // CR CR LF is what a Windows editor's line ends become after one more conversion.
    for (const std::string end : {"\r\n", "\r\r\n"}) {
        // The name's value holds a backslash and the letter r, the escape for a carriage return.
        // It must come back as a real one, while the raw ones before the line break are dropped.
        const std::string text = "tramlight-settings 1" + end + "key \"Window\"" + end +
                                 "value \"Count\" dword 5" + end + "value \"Name\" sz \"a\\rb\"" +
                                 end;
        RegistryNode root;
        EXPECT_TRUE(ParseRegistryFile(text, root)) << end.size();
        RegistryNode* window = root.find_child("Window");
        ASSERT_TRUE(window) << end.size();
        EXPECT_EQ(*window->find_value("Count"), RegistryValue::dword(5));
        EXPECT_EQ(*window->find_value("Name"), RegistryValue::string("a\rb"));
    }
}

// A key line names its full path, so parents without values need no line of their own. Writing one
// per level would repeat the path: three levels would take 1 + 2 + 3 names instead of 3.
TEST(RegistryFile, ADeepKeyIsWrittenOnceNotOncePerLevel) {
    std::string text = "tramlight-settings 1\nkey";
    for (size_t i = 0; i < kMaxKeyDepth; ++i)
        text += " \"k\"";
    text += "\nvalue \"v\" dword 1\n";
    RegistryNode root;
    ASSERT_TRUE(ParseRegistryFile(text, root));
    EXPECT_EQ(FormatRegistryFile(root), text);

    // Keys with subkeys and no values keep their place among their siblings.
    RegistryNode tree;
    // "between" has only subkeys, so its place rests on the single line of its deepest key, which
    // must be written between its two siblings.
    tree.child("first").set_value("a", RegistryValue::dword(1));
    tree.child("between").child("inner").child("leaf");
    tree.child("last").set_value("b", RegistryValue::dword(2));
    RegistryNode back;
    ASSERT_TRUE(ParseRegistryFile(FormatRegistryFile(tree), back));
    ASSERT_EQ(back.children().size(), 3u);
    EXPECT_EQ(back.children()[1]->name(), "between");
    EXPECT_TRUE(back.find_path({"between", "inner", "leaf"}));
    EXPECT_EQ(FormatRegistryFile(back), FormatRegistryFile(tree));
}

TEST(RegistryFile, ATreeTooLargeToReadBackIsNotWritten) {
    SettingsSandbox sandbox;
    const auto file = sandbox.folder() / "big.tree";
    write_file(file, "tramlight-settings 1\n");
    RegistryNode root;
    const std::string megabyte(kMaxStringLength, 'x');
    // Runs until the strings together pass the file limit. With a length of 10 and a limit of 35,
    // i would go from 0 to 3 and give 40 bytes.
    for (size_t i = 0; i * kMaxStringLength <= kMaxRegistryFileSize; ++i)
        root.set_value("v" + std::to_string(i), RegistryValue::string(megabyte));
    int error = 0;
    // The save must refuse before it touches the file: the old contents stay, and the error tells
    // the size as the cause.
    EXPECT_FALSE(SaveRegistryFile(file, root, &error));
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(read_file(file), "tramlight-settings 1\n");
}

TEST(RegistryFile, DepthIsBounded) {
    std::string text = "tramlight-settings 1\nkey";
    // The condition is <=, so the path has one name more than kMaxKeyDepth, the depth that the
    // test of a deep key shows to be accepted.
    for (size_t i = 0; i <= kMaxKeyDepth; ++i)
        text += " \"k\"";
    RegistryNode root;
    EXPECT_FALSE(ParseRegistryFile(text + "\n", root));
}

TEST(RegistryRootFolder, EnvironmentXdgAndHome) {
    ::unsetenv(kSettingsRootVariable);
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-config", 1);
    ::setenv("HOME", "/tmp/home-of-test", 1);
    EXPECT_EQ(RegistryRootFolder(RegistryRoot::CurrentUser), "/tmp/xdg-config/tramlight4");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1); // ignored: not an absolute path
    EXPECT_EQ(RegistryRootFolder(RegistryRoot::CurrentUser),
              "/tmp/home-of-test/.config/tramlight4");
    // The machine root follows the install prefix, not the user's variables set above.
    EXPECT_EQ(RegistryRootFolder(RegistryRoot::LocalMachine),
              std::filesystem::path(InstallPrefix()) / "etc");
    // From here on the sandbox decides both roots, although XDG_CONFIG_HOME and HOME are still
    // set: its setting comes before them.
    SettingsSandbox sandbox;
    EXPECT_EQ(RegistryRootFolder(RegistryRoot::CurrentUser), sandbox.folder() / "user");
    EXPECT_EQ(RegistryRootFolder(RegistryRoot::LocalMachine), sandbox.folder() / "machine");
}

// The test framework builds a new fixture for each test, so each one gets a sandbox of its own and
// no keys pass from one test to another.
class RegistryStore : public testing::Test {
  protected:
    SettingsSandbox sandbox;
};

TEST_F(RegistryStore, KeysAndValuesKeepInsertionOrder) {
    // Creating a deep key makes its missing parents as well; "App" and "Zulu" are not created
    // separately.
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "App\\Zulu\\Deep"), ERROR_SUCCESS);
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "App\\Alpha"), ERROR_SUCCESS);
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "app\\zulu"), ERROR_SUCCESS); // exists
    RegistryKey key;
    ASSERT_EQ(key.open(RegistryRoot::CurrentUser, "App", KEY_ALL_ACCESS), ERROR_SUCCESS);
    EXPECT_EQ(subkeys(key), (std::vector<std::string>{"Zulu", "Alpha"}));

    EXPECT_EQ(key.set_value("z", RegistryValue::dword(1)), ERROR_SUCCESS);
    EXPECT_EQ(key.set_value("a", RegistryValue::string("x")), ERROR_SUCCESS);
    // Names match without regard to case, so this replaces "z", type included. The value keeps its
    // place and its first spelling, as the list of names shows.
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
    EXPECT_EQ(key.query_value("v", value), ERROR_INVALID_HANDLE);
    EXPECT_EQ(key.open(RegistryRoot::CurrentUser, "Missing", KEY_READ), ERROR_FILE_NOT_FOUND);
    // The path has two backslashes in a row, so one name in it is empty. That is a malformed path,
    // told apart from a key that is merely missing.
    EXPECT_EQ(key.open(RegistryRoot::CurrentUser, "a\\\\b", KEY_READ), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(key.is_open());

    const std::string longest(kMaxKeyNameLength, 'n');
    EXPECT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "K\\" + longest + "n"),
              ERROR_INVALID_PARAMETER);
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "K\\" + longest), ERROR_SUCCESS);
    ASSERT_EQ(key.open(RegistryRoot::CurrentUser, "K", KEY_READ), ERROR_SUCCESS);
    // The handle was opened with KEY_READ, and the access asked for at opening is what decides,
    // even though the file itself can be written.
    EXPECT_EQ(key.set_value("v", RegistryValue::dword(1)), ERROR_ACCESS_DENIED);
    std::string name;
    EXPECT_EQ(key.enum_subkey(0, 256, name), ERROR_SUCCESS);
    EXPECT_EQ(name, longest);
    // A limit too small for the name gives ERROR_MORE_DATA rather than a shortened name; 256 is
    // enough for this one and 255 is not.
    EXPECT_EQ(key.enum_subkey(0, 255, name), ERROR_MORE_DATA);
    EXPECT_EQ(key.enum_subkey(1, 256, name), ERROR_NO_MORE_ITEMS);

    // A key with subkeys cannot be deleted, so callers must remove a tree from its leaves upwards.
    EXPECT_EQ(RegistryDeleteKey(RegistryRoot::CurrentUser, "K"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegistryDeleteKey(RegistryRoot::CurrentUser, "K\\" + longest), ERROR_SUCCESS);
    EXPECT_EQ(RegistryDeleteKey(RegistryRoot::CurrentUser, "K"), ERROR_SUCCESS);
    // The handle opened before the deletion stays usable to the extent that it reports the key as
    // deleted, while deleting by path finds nothing.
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

TEST_F(RegistryStore, ADamagedFileKeepsWhatParsesAndIsKeptBesideItsReplacement) {
    const auto file = RegistryRootFile(RegistryRoot::CurrentUser);
    const std::string damaged = "tramlight-settings 1\nkey \"A\"\nvalue \"v\" dword 7\ngarbage\n";
    write_file(file, damaged);
    RegistryKey key;
    ASSERT_EQ(key.open(RegistryRoot::CurrentUser, "A", KEY_READ), ERROR_SUCCESS);
    RegistryValue value;
    EXPECT_EQ(key.query_value("v", value), ERROR_SUCCESS);
    EXPECT_EQ(value, RegistryValue::dword(7));

    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "B"), ERROR_SUCCESS);
    // The rewrite holds only what parsed plus the new key, so the garbage line is gone from here.
    // The full damaged bytes must therefore have been kept beside it.
    EXPECT_EQ(read_file(file), "tramlight-settings 1\nkey \"A\"\nvalue \"v\" dword 7\nkey \"B\"\n");
    const auto bad = file.string() + kDamagedFileSuffix;
    EXPECT_EQ(read_file(bad), damaged);
    // The file is whole again by now, so this second write must not replace the kept copy with
    // good contents.
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "C"), ERROR_SUCCESS);
    EXPECT_EQ(read_file(bad), damaged);
    // No temporary file is left behind.
    std::set<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"settings.tree", "settings.tree.bad"}));
}

TEST_F(RegistryStore, AFileThatCannotBeReadIsNeverReplaced) {
    const auto file = RegistryRootFile(RegistryRoot::CurrentUser);
    std::filesystem::create_directories(file.parent_path());
    // A file that is there but unreadable looks like an empty tree: keys are missing, yet the root
    // opens. Only the read error tells the difference, and every write must be refused, since
    // saving that empty tree would destroy the file.
    auto check_kept = [&](int read_error) {
        EXPECT_EQ(RegistryRootReadError(RegistryRoot::CurrentUser), read_error);
        RegistryKey key;
        EXPECT_EQ(key.open(RegistryRoot::CurrentUser, "A", KEY_READ), ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(key.open(RegistryRoot::CurrentUser, "", KEY_ALL_ACCESS), ERROR_SUCCESS);
        EXPECT_EQ(key.set_value("v", RegistryValue::dword(1)), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "A"), ERROR_ACCESS_DENIED);
    };
    // A FIFO would block a plain open until someone writes to it.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    check_kept(EINVAL);
    EXPECT_TRUE(std::filesystem::is_fifo(file));
    std::filesystem::remove(file);

    std::filesystem::create_directory(file);
    check_kept(EINVAL);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    std::filesystem::remove(file);

    // The line breaks alone fill the limit, and the first line takes the file past it.
    const std::string large = "tramlight-settings 1\n" + std::string(kMaxRegistryFileSize, '\n');
    write_file(file, large);
    check_kept(EFBIG);
    EXPECT_EQ(std::filesystem::file_size(file), large.size());
}

TEST_F(RegistryStore, AFileIsReadOncePerChange) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "A"), ERROR_SUCCESS);
    RegistryKey key;
    ASSERT_EQ(key.open(RegistryRoot::CurrentUser, "A", KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(key.set_value("v", RegistryValue::dword(1)), ERROR_SUCCESS);
    // What the store wrote itself it does not read back.
    settings_file_opens = 0;
    RegistryValue value;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(key.query_value("v", value), ERROR_SUCCESS);
    // The store has to recognise the file as its own last write; a hundred queries must not open
    // it at all.
    EXPECT_EQ(settings_file_opens, 0);

    // Another program replaces the file: it is read once more, then no more.
    const auto file = RegistryRootFile(RegistryRoot::CurrentUser);
    // Written under another name and renamed over the old file, so the store meets the new
    // contents whole, and the test's own write is not counted as an open of settings.tree.
    write_file(file.string() + ".new", "tramlight-settings 1\nkey \"A\"\nvalue \"v\" dword 2\n");
    std::filesystem::rename(file.string() + ".new", file);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(key.query_value("v", value), ERROR_SUCCESS);
    // The new value shows that the change was noticed; the count after it shows that it cost one
    // read, not one for each query.
    EXPECT_EQ(value, RegistryValue::dword(2));
    EXPECT_EQ(settings_file_opens, 1);
}

// Programs sharing one settings file each write the whole tree: every write takes the file
// as the others left it, so that none loses what another wrote, however close the writes.
TEST_F(RegistryStore, ProgramsWritingOneFileAtOnceKeepEachOthersValues) {
    // Made before the fork, so that every child finds the key and the children compete only over
    // values.
    ASSERT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "Shared"), ERROR_SUCCESS);
    constexpr int kPrograms = 3, kWrites = 40;
    std::vector<pid_t> programs;
    for (int p = 0; p < kPrograms; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child reports through its exit status and leaves with _exit, which runs no
        // destructors or exit handlers. It must not return into the test framework, where it would
        // go on as a second test run.
        if (pid == 0) {
            RegistryKey key;
            int failed = key.open(RegistryRoot::CurrentUser, "Shared", KEY_ALL_ACCESS) != 0;
            for (int i = 0; i < kWrites && !failed; ++i)
                failed = key.set_value("p" + std::to_string(p) + "_" + std::to_string(i),
                                       RegistryValue::dword(uint32_t(i))) != ERROR_SUCCESS;
            ::_exit(failed);
        }
        programs.push_back(pid);
    }
    for (const pid_t pid : programs) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryKey key;
    ASSERT_EQ(key.open(RegistryRoot::CurrentUser, "Shared", KEY_READ), ERROR_SUCCESS);
    const std::vector<std::string> names = value_names(key);
    // The names run from p0_0 to p2_39, all different, so 3 * 40 = 120 must be there. Fewer means
    // that a program saved a tree read before another's write.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(),
              size_t(kPrograms * kWrites));
}

TEST_F(RegistryStore, UnwritableRootFailsWithoutThrowing) {
    // A plain file takes the folder's name, so the settings folder cannot be made. Opening the
    // root still succeeds; the failure comes with the writes, as ERROR_CANTWRITE and not as an
    // exception.
    write_file(sandbox.folder() / "user", "a file where the folder should be");
    EXPECT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "A"), ERROR_CANTWRITE);
    RegistryKey key;
    ASSERT_EQ(key.open(RegistryRoot::CurrentUser, "", KEY_ALL_ACCESS), ERROR_SUCCESS);
    EXPECT_EQ(key.set_value("v", RegistryValue::dword(1)), ERROR_CANTWRITE);
}
