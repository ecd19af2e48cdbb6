#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/io/stream_overloads.h"
#include "core/safe_save/content_digest.h"
#include "core/safe_save/safe_save.h"
#include "core/safe_save/save_backup.h"
#include "core/safe_save/save_mark.h"
#include "support/as_user.h"
#include "support/libc_faults.h"
#include "support/libc_interposition.h"
#include "support/save_plants.h"
#include "support/temp_dir.h"

// What the safe save does with what another user, or a copy, puts beside a file: it acts only
// on files that a save of this user's made for this very file. The user attacked and the user
// attacking are both unprivileged; the test itself only sets the scene up as root.
namespace trust_tests {

constexpr uid_t kVictim = 60101;
constexpr uid_t kAttacker = 60102;
constexpr size_t kSize = 300000;

std::vector<unsigned char> filled(size_t size, char mark) {
    return std::vector<unsigned char>(size, static_cast<unsigned char>(mark));
}

dContentDigest digest_of(const std::vector<unsigned char>& bytes) {
    dDigestBuilder builder;
    builder.add(bytes.data(), bytes.size());
    return builder.finish();
}

int save_bytes(const std::string& path, size_t size, char mark) {
    const std::vector<unsigned char> bytes = filled(size, mark);
    return dWriteTo(path.c_str(), [&](OutputData* out) {
        return out->write(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    });
}

std::string read_text(const std::string& path) {
    const auto bytes = TempDir::read(path);
    return {bytes.begin(), bytes.end()};
}

/// A machine with two users: the victim's home (its own, readable by all), and a shared
/// sticky folder that everybody may write.
struct TwoUsers {
    TempDir dir;
    std::string home;
    std::string shared;

    TwoUsers() {
        ::chmod(dir.path.c_str(), 0755);
        home = dir.file("home");
        shared = dir.file("shared");
        std::filesystem::create_directory(home);
        std::filesystem::create_directory(shared);
        ::chown(home.c_str(), kVictim, kVictim);
        ::chmod(shared.c_str(), 01777);
    }

    /// Runs `body` as the user `uid`, with its own state folder; what it found wrong.
    std::string as(uid_t uid, const std::function<std::string()>& body) const {
        return as_user(uid, {gid_t(uid)}, [&]() -> std::string {
            const std::string state = uid == kVictim ? home + "/.state" : shared + "/.state";
            ::setenv("XDG_STATE_HOME", state.c_str(), 1);
            return body();
        });
    }
};

// Another user who owns a shared file may set any mark on it: naming a file of the victim's
// as a version of its own save, as the version a cut save left, or as an earlier version,
// with the right digest. Opening that file, twice, and saving it leave the victim's files as
// they were, and no message names them.
TEST(SaveTrust, AnotherUsersMarkNeverTouchesTheVictimsFiles) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    enum class Plant { as_its_new_bytes, as_a_cut_saves_version, as_earlier_versions };
    for (const Plant plant :
         {Plant::as_its_new_bytes, Plant::as_a_cut_saves_version, Plant::as_earlier_versions}) {
        SCOPED_TRACE(int(plant));
        TwoUsers users;
        const std::string profile = users.home + "/.profile";
        const std::string key = users.home + "/id_key";
        const auto mine = filled(500, 'p');
        ASSERT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               TempDir::write_to(profile, mine);
                               TempDir::write_to(key, filled(64, 'k'));
                               ::chmod(key.c_str(), 0600);
                               return "";
                           }),
                  "");
        const std::string file = users.shared + "/pub.bin";
        const std::string theirs = users.shared + "/pub.bin.backup-00000000000000aa";
        const auto contents = filled(kSize, 'c');
        ASSERT_EQ(users.as(kAttacker,
                           [&]() -> std::string {
                               TempDir::write_to(file, contents);
                               ::chmod(file.c_str(), 0666);
                               TempDir::write_to(theirs, contents);
                               dSaveMark mark;
                               mark.save = new_save_id();
                               mark.file = identity_of(file);
                               tag_as_save_file(theirs, "version", mark.save, file);
                               mark.backup = save_file_name(theirs, mark.save);
                               mark.old_bytes = digest_of(contents);
                               mark.temporary = save_file_name(profile, mark.save);
                               mark.new_bytes = digest_of(mine);
                               mark.writing = plant != Plant::as_a_cut_saves_version;
                               if (plant == Plant::as_a_cut_saves_version) {
                                   mark.cut_save = mark.save;
                                   mark.cut_temporary = mark.temporary;
                                   mark.cut_backup = mark.backup;
                                   mark.cut_old_bytes = mark.old_bytes;
                                   mark.cut_new_bytes = mark.new_bytes;
                               }
                               if (plant == Plant::as_earlier_versions)
                                   mark.earlier = {save_file_name(profile, mark.save),
                                                   save_file_name(key, mark.save)};
                               return put_mark(file, mark) ? "" : "could not mark the file";
                           }),
                  "");
        EXPECT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               std::string wrong;
                               for (int round = 0; round < 2; ++round) {
                                   const Settled opened = settle(file);
                                   if (names(opened.report, profile) || names(opened.report, key))
                                       wrong += "a message named the victim's file; ";
                               }
                               if (save_bytes(file, 1000, 's') != 1000) wrong += "no save; ";
                               settle(file);
                               if (TempDir::read(profile) != mine) wrong += "profile lost; ";
                               if (TempDir::read(key) != filled(64, 'k')) wrong += "key lost; ";
                               if (::getxattr(profile.c_str(), dSaveFileAttribute, nullptr, 0) >= 0)
                                   wrong += "the profile was tagged as a save's file; ";
                               return wrong;
                           }),
                  "");
    }
}

// Another user who can read a torn file of the victim's (and so its mark, its save's
// identifier and the names of its versions) writes a mark naming those versions on another
// file of the victim's that it may write, or copies the torn file's mark there. Opening that
// file removes neither version: they were made for the torn file, which still asks.
TEST(SaveTrust, AMarkNamingAnotherFilesVersionsRemovesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "the torn file's mark copied"
                            : "a prepared mark naming its versions");
        TwoUsers users;
        const std::string torn = users.shared + "/doc.bin";
        const std::string open = users.shared + "/open.bin";
        ASSERT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               TempDir::write_to(torn, filled(kSize, 'o'));
                               ::link(torn.c_str(), (users.shared + "/doc.link").c_str());
                               TempDir::write_to(open, filled(kSize, 'o'));
                               ::chmod(open.c_str(), 0666);
                               return TearByAKilledSave(torn, kSize / 2, 'n') ? "" : "not torn";
                           }),
                  "");
        ASSERT_EQ(users.as(kAttacker,
                           [&]() -> std::string {
                               char text[65536];
                               const ssize_t size =
                                   ::getxattr(torn.c_str(), dSaveMarkAttribute, text, sizeof text);
                               dSaveMark mark;
                               if (size < 0 ||
                                   !dParseSaveMark(std::string(text, size_t(size)), &mark))
                                   return "could not read the torn file's mark";
                               if (copied)
                                   return ::setxattr(open.c_str(), dSaveMarkAttribute, text,
                                                     size_t(size), 0) == 0
                                              ? ""
                                              : "could not copy the mark";
                               mark.file = identity_of(open);
                               mark.writing = false;
                               return put_mark(open, mark) ? "" : "could not mark the file";
                           }),
                  "");
        EXPECT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               std::string wrong;
                               const Settled other = settle(open);
                               if (other.torn || other.report.changed)
                                   wrong += "the other file was taken for the torn one; ";
                               const Settled opened = settle(torn);
                               if (!opened.torn) return wrong + "the torn file no longer asks";
                               if (TempDir::read(opened.report.before) != filled(kSize, 'o') ||
                                   TempDir::read(opened.report.saved) != filled(kSize / 2, 'n'))
                                   wrong += "a version was lost; ";
                               return wrong;
                           }),
                  "");
    }
}

// Another user who may write a torn file of the victim's but not read it sees the names of
// its versions in the shared folder, but not the save's identifier: a mark it writes there,
// saying the save never began and naming those versions, removes nothing.
TEST(SaveTrust, AMarkWithoutTheSavesIdentifierRemovesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TwoUsers users;
    const std::string torn = users.shared + "/doc.bin";
    ASSERT_EQ(users.as(kVictim,
                       [&]() -> std::string {
                           TempDir::write_to(torn, filled(kSize, 'o'));
                           ::link(torn.c_str(), (users.shared + "/doc.link").c_str());
                           ::chmod(torn.c_str(), 0622);
                           return TearByAKilledSave(torn, kSize / 2, 'n') ? "" : "not torn";
                       }),
              "");
    ASSERT_EQ(users.as(kAttacker,
                       [&]() -> std::string {
                           const int fd = ::open(torn.c_str(), O_WRONLY | O_CLOEXEC);
                           dSaveMark mark;
                           if (fd < 0 || dIdentityOf(fd, &mark.file) != 0) return "no identity";
                           ::close(fd);
                           mark.save = new_save_id();
                           for (const auto& entry :
                                std::filesystem::directory_iterator(users.shared)) {
                               const std::string name = entry.path().filename().string();
                               if (name.find("doc.bin.backup-") == 0)
                                   mark.backup = save_file_name(entry.path(), mark.save);
                               if (name.find("doc.bin.save-") == 0)
                                   mark.temporary = save_file_name(entry.path(), mark.save);
                           }
                           if (mark.backup.empty() || mark.temporary.empty()) return "no names";
                           return put_mark(torn, mark) ? "" : "could not mark the file";
                       }),
              "");
    EXPECT_EQ(users.as(kVictim,
                       [&]() -> std::string {
                           settle(torn);
                           std::string wrong;
                           for (const auto& entry :
                                std::filesystem::directory_iterator(users.shared)) {
                               const std::string name = entry.path().filename().string();
                               if (name.find("doc.bin.backup-") == 0 &&
                                   TempDir::read(entry.path()) == filled(kSize, 'o'))
                                   wrong += "b";
                               if (name.find("doc.bin.save-") == 0 &&
                                   TempDir::read(entry.path()) == filled(kSize / 2, 'n'))
                                   wrong += "s";
                           }
                           return wrong == "bs" || wrong == "sb" ? "" : "a version was removed";
                       }),
              "");
}

// A copy of a torn file carries its mark (cp -a keeps the attributes): whether the copy is
// mended from a version or holds other bytes, opening it acts on nothing of the original's,
// which is still asked about with both versions; the copy loses the mark.
TEST(SaveTrust, ACopiedMarkIsNotTheCopysMark) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const bool mended : {true, false}) {
        SCOPED_TRACE(mended ? "mended from the backup" : "other bytes");
        TempDir dir;
        const std::string file = dir.write("doc.bin", filled(kSize, 'o'));
        std::filesystem::create_hard_link(file, dir.file("doc.link"));
        ASSERT_TRUE(TearByAKilledSave(file, kSize / 2, 'n'));
        const std::string copy = dir.file("copy.bin");
        ASSERT_EQ(std::system(("cp -a '" + file + "' '" + copy + "'").c_str()), 0);
        char mark[8];
        ASSERT_GE(::getxattr(copy.c_str(), dSaveMarkAttribute, mark, 0), 0)
            << "cp -a did not carry the mark";
        const Settled first = settle(file);
        ASSERT_TRUE(first.torn);
        const std::string before = first.report.before, saved = first.report.saved;
        TempDir::write_to(copy, mended ? TempDir::read(before) : filled(100, 'x'));

        const Settled opened = settle(copy);
        EXPECT_FALSE(opened.torn);
        EXPECT_EQ(opened.report.changed, 0);
        EXPECT_LT(::getxattr(copy.c_str(), dSaveMarkAttribute, mark, 0), 0);
        const Settled again = settle(file);
        ASSERT_TRUE(again.torn) << "the original is no longer asked about";
        EXPECT_EQ(TempDir::read(before), filled(kSize, 'o'));
        EXPECT_EQ(TempDir::read(saved), filled(kSize / 2, 'n'));
    }
}

std::string swapped;
std::string swap_target;

/// Another user's move between a check and the step that acts on it: the name `swapped`
/// becomes a link to `swap_target`, a file or folder of the victim's.
void swap_for_link() {
    std::filesystem::rename(swapped, swapped + ".moved");
    std::filesystem::create_symlink(swap_target, swapped);
}

// A version is removed through its folder's descriptor and only while its name names the file
// checked: a folder of its path swapped for a link between the check and the removal leads
// the removal nowhere else.
TEST(SaveTrust, AFolderSwappedForALinkLeadsNoRemovalElsewhere) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    swapped = dir.file("work");
    swap_target = dir.file("precious");
    std::filesystem::create_directories(swapped + "/link");
    std::filesystem::create_directory(swap_target);
    const std::string file = dir.write("work/doc.bin", filled(kSize, 'o'));
    std::filesystem::create_hard_link(file, dir.file("work/link/other.bin"));
    // Killed as it removes its copies: the file holds the new bytes whole, and the settling
    // removes both versions.
    ASSERT_TRUE(libc_faults::KilledSave(file, std::string(kSize / 2, 'n'),
                                        [](ino_t) { kill_at_backup_removal = true; }));
    std::string backup;
    for (const auto& entry : std::filesystem::directory_iterator(swapped))
        if (entry.path().filename().string().find(".backup-") != std::string::npos)
            backup = entry.path().string();
    ASSERT_FALSE(backup.empty());
    const std::string thesis =
        swap_target + "/" + std::filesystem::path(backup).filename().string();
    TempDir::write_to(thesis, filled(10, 't'));
    struct stat st {};
    ::stat(backup.c_str(), &st);
    lock_hook_inode = st.st_ino;
    lock_hook = swap_for_link;
    EXPECT_FALSE(settle(dir.file("work/link/other.bin")).torn);
    lock_hook = nullptr;
    EXPECT_EQ(TempDir::read(thesis), filled(10, 't')) << "the removal followed the link";
    EXPECT_FALSE(std::filesystem::exists(swapped + ".moved/" +
                                         std::filesystem::path(backup).filename().string()));
}

// A file with two links is written in place, opened through its folder without following
// links: its name swapped for a link between the save's look at it and the open leads the
// new bytes nowhere else, and the save fails.
TEST(SaveTrust, AFileSwappedForALinkMidSaveLeadsNoWriteElsewhere) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    swapped = dir.write("doc.bin", filled(100, 'o'));
    std::filesystem::create_hard_link(swapped, dir.file("doc.link"));
    swap_target = dir.write("thesis.odt", filled(10, 't'));
    stat_hook_name = "doc.bin";
    stat_hook = swap_for_link;
    EXPECT_NE(save_bytes(swapped, 50, 'n'), 50);
    stat_hook = nullptr;
    EXPECT_EQ(TempDir::read(swap_target), filled(10, 't')) << "the save followed the link";
    EXPECT_EQ(TempDir::read(dir.file("doc.link")), filled(100, 'o'));
}

// Where files cannot be made without a name, a save makes its temporary under its name, only
// where nothing has that name yet: a name guessed and taken first (here a link to another
// file) is passed over for another, and what it names is left alone.
TEST(SaveTrust, ATemporaryNameTakenFirstIsPassedOver) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    const std::string file = dir.write("doc.bin", filled(100, 'o'));
    const std::string thesis = dir.write("thesis.odt", filled(10, 't'));
    fixed_name_word = 0x0123456789abcdefu;
    std::filesystem::create_hard_link(thesis, dir.file("doc.bin.save-0123456789abcdef"));
    unnamed_files_stay_unnamed = true;
    fixed_name_draws = 2; // the name tried first by linking, then by making a file under it
    EXPECT_EQ(save_bytes(file, 50, 'n'), 50);
    fixed_name_draws = 0;
    unnamed_files_stay_unnamed = false;
    EXPECT_EQ(TempDir::read(thesis), filled(10, 't')) << "the save wrote into the name taken";
    EXPECT_EQ(TempDir::read(file), filled(50, 'n'));
}

// A version the user changed since is no longer the save's: a settling that finds the file
// whole leaves it where it is.
TEST(SaveTrust, AVersionTheUserChangedIsNeverRemoved) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    const std::string file = dir.write("doc.bin", filled(kSize, 'o'));
    std::filesystem::create_hard_link(file, dir.file("doc.link"));
    // Killed as it removes its copies: the file holds the new bytes whole.
    ASSERT_TRUE(libc_faults::KilledSave(file, std::string(kSize / 2, 'n'),
                                        [](ino_t) { kill_at_backup_removal = true; }));
    std::string backup;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        if (entry.path().filename().string().find(".backup-") != std::string::npos)
            backup = entry.path().string();
    ASSERT_FALSE(backup.empty());
    std::vector<unsigned char> edited = filled(kSize, 'o');
    edited[7] = 'e';
    TempDir::write_to(backup, edited);
    EXPECT_FALSE(settle(file).torn);
    EXPECT_EQ(TempDir::read(backup), edited) << "the edited version was removed";
}

// Saving into another user's set-user-id file, which that user renames while the new bytes
// go in: the save fails as saved again meanwhile, and no file the saver made carries a set-id
// bit at any time; what it leaves is private.
TEST(SaveTrust, NoFileASaveMakesCarriesSetIdBits) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TwoUsers users;
    const std::string tool = users.shared + "/tool.bin";
    ASSERT_EQ(users.as(kAttacker,
                       [&]() -> std::string {
                           TempDir::write_to(tool, filled(kSize, 'o'));
                           return ::chmod(tool.c_str(), 04777) == 0 ? "" : "no set-id bit";
                       }),
              "");
    struct stat st {};
    ::stat(tool.c_str(), &st);
    int arrivals[2], gate[2];
    ASSERT_EQ(::pipe(arrivals), 0);
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t saver = ::fork();
    if (saver == 0) {
        ::close(arrivals[0]);
        ::close(gate[1]);
        held_inode = st.st_ino;
        held_arrived = arrivals[1];
        held_go = gate[0];
        const gid_t group = kVictim;
        if (::setgroups(1, &group) != 0 || ::setgid(kVictim) != 0 || ::setuid(kVictim) != 0)
            ::_exit(2);
        dSafeSave save(tool.c_str());
        const std::string bytes(1000, 'n');
        if (::write(save.descriptor(), bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            ::_exit(3);
        ::_exit(save.commit() == 0 ? 4 : save.error() == EAGAIN ? 0 : 5);
    }
    char arrived = 0;
    ASSERT_EQ(::read(arrivals[0], &arrived, 1), 1) << "the save never wrote into the file";
    EXPECT_EQ(users.as(kAttacker,
                       [&]() -> std::string {
                           std::string wrong;
                           for (const auto& entry :
                                std::filesystem::directory_iterator(users.shared)) {
                               struct stat made {};
                               ::stat(entry.path().c_str(), &made);
                               if (made.st_uid == kVictim && (made.st_mode & 06000))
                                   wrong += entry.path().string() + " is set-id; ";
                           }
                           std::filesystem::rename(tool, tool + ".moved");
                           return wrong;
                       }),
              "");
    ::close(gate[1]);
    int status = 0;
    ::waitpid(saver, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const auto& entry : std::filesystem::directory_iterator(users.shared)) {
        struct stat made {};
        ::stat(entry.path().c_str(), &made);
        if (made.st_uid != kVictim || !S_ISREG(made.st_mode)) continue;
        EXPECT_EQ(made.st_mode & 07777, 0600u) << entry.path();
    }
    for (const int fd : {arrivals[0], arrivals[1], gate[0]})
        ::close(fd);
}

// A file of this user's with set-id bits is replaced by a temporary that gets them only once
// it is the file: until the rename it carries none.
TEST(SaveTrust, AReplacingTemporaryGetsItsSetIdBitsOnlyAsTheFile) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    const std::string tool = dir.write("tool.bin", filled(10, 'o'));
    ::chmod(tool.c_str(), 06755);
    mode_at_rename = -1;
    EXPECT_EQ(save_bytes(tool, 20, 'n'), 20);
    EXPECT_EQ(mode_at_rename, 0755);
    struct stat st {};
    ::stat(tool.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 06755u);
}

// Another user's link for a folder of the path, in a shared sticky folder, is followed only
// as the kernel would follow it: it cannot point the victim's save at the victim's own file.
// The victim's own link there is followed.
TEST(SaveTrust, AnotherUsersLinkForAFolderLeadsNoSaveElsewhere) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    TwoUsers users;
    const std::string notes = users.home + "/notes.txt";
    ASSERT_EQ(users.as(kAttacker,
                       [&]() -> std::string {
                           return ::symlink(users.home.c_str(), (users.shared + "/dir").c_str()) ==
                                          0
                                      ? ""
                                      : "no link";
                       }),
              "");
    EXPECT_EQ(users.as(kVictim,
                       [&]() -> std::string {
                           TempDir::write_to(notes, filled(10, 'm'));
                           std::string wrong;
                           if (save_bytes(users.shared + "/dir/notes.txt", 5, 'x') >= 0)
                               wrong += "saved through another user's link; ";
                           if (TempDir::read(notes) != filled(10, 'm')) wrong += "notes changed; ";
                           ::symlink(users.home.c_str(), (users.shared + "/mine").c_str());
                           if (save_bytes(users.shared + "/mine/notes.txt", 5, 'y') != 5 ||
                               TempDir::read(notes) != filled(5, 'y'))
                               wrong += "the victim's own link was not followed; ";
                           return wrong;
                       }),
              "");
}

/// A folder that holds another user's link, and whether the victim's save follows the link.
struct LinkFolder {
    const char* name;
    mode_t mode;
    uid_t owner;
    bool followed;
};

// A link is followed as the protected-symlinks rule says, whatever the kernel's setting: only
// in a sticky folder that everybody may write is another user's link refused, and there the
// folder owner's link is followed all the same. The attacker's link (its group may write every
// folder here) leads the victim's save to the victim's own file wherever it is followed, and
// changes nothing where it is not.
TEST(SaveTrust, AnotherUsersLinkIsRefusedOnlyInAFolderAllMayShare) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    for (const LinkFolder folder :
         {LinkFolder{"everybody may write, not sticky", 0777, 0, true},
          LinkFolder{"sticky, only its owner and group may write", 01775, 0, true},
          LinkFolder{"sticky and shared, the link's owner's", 01777, kAttacker, true},
          LinkFolder{"sticky and shared, root's", 01777, 0, false}}) {
        SCOPED_TRACE(folder.name);
        TwoUsers users;
        const std::string links = users.dir.file("links");
        std::filesystem::create_directory(links);
        ::chown(links.c_str(), folder.owner, kAttacker);
        ::chmod(links.c_str(), folder.mode);
        const std::string notes = users.home + "/notes.txt";
        const std::string link = links + "/notes.txt";
        ASSERT_EQ(users.as(kAttacker,
                           [&]() -> std::string {
                               return ::symlink(notes.c_str(), link.c_str()) == 0 ? "" : "no link";
                           }),
                  "");
        EXPECT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               TempDir::write_to(notes, filled(10, 'm'));
                               const int saved = save_bytes(link, 5, 'x');
                               const auto now = TempDir::read(notes);
                               if (!folder.followed)
                                   return saved < 0 && now == filled(10, 'm')
                                              ? ""
                                              : "saved through another user's link";
                               return saved == 5 && now == filled(5, 'x') ? ""
                                                                          : "the link was refused";
                           }),
                  "");
    }
}

// A save over a torn file, with no opening in between, completes: the versions the cut save
// left stay, the next opening names them once, and they are the user's from then on. So it
// goes whether the save writes in place (the file still has two links) or replaces the file
// by a rename (the second link is gone by then, and the saved file is another inode).
TEST(SaveTrust, VersionsASaveCarriedAreNamedOnceThenTheUsers) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const bool by_rename : {false, true}) {
        SCOPED_TRACE(by_rename ? "by rename" : "in place");
        TempDir dir;
        const std::string file = dir.write("doc.bin", filled(kSize, 'o'));
        std::filesystem::create_hard_link(file, dir.file("doc.link"));
        ASSERT_TRUE(TearByAKilledSave(file, kSize / 2, 'n'));
        std::vector<std::string> versions;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            if (entry.path().filename().string() != "doc.bin" &&
                entry.path().filename().string() != "doc.link")
                versions.push_back(entry.path().string());
        ASSERT_EQ(versions.size(), 2u);
        const std::string saved = by_rename ? file : dir.file("doc.link");
        if (by_rename) std::filesystem::remove(dir.file("doc.link"));
        const auto before = identity_of(saved).inode;
        EXPECT_EQ(save_bytes(saved, 100, 'w'), 100);
        EXPECT_EQ(identity_of(file).inode != before, by_rename);
        const Settled opened = settle(file);
        EXPECT_FALSE(opened.torn);
        EXPECT_EQ(opened.report.changed, 1);
        for (const std::string& version : versions) {
            EXPECT_NE(std::string(opened.report.earlier).find(version), std::string::npos)
                << version;
            EXPECT_TRUE(std::filesystem::exists(version)) << version;
            EXPECT_LT(::getxattr(version.c_str(), dSaveFileAttribute, nullptr, 0), 0) << version;
        }
        EXPECT_EQ(settle(file).report.changed, 0) << "named twice";
        EXPECT_EQ(TempDir::read(file), filled(100, 'w'));
    }
}

// After two saves cut short in a row, Restore Before puts back what the file held before the
// second: the first one's torn bytes. The question then comes again, about the first save's
// versions, until a whole version is in the file.
TEST(SaveTrust, RestoringATornStateAsksAgainUntilAWholeVersionIsIn) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    const std::string file = dir.write("doc.bin", filled(kSize, 'o'));
    std::filesystem::create_hard_link(file, dir.file("doc.link"));
    ASSERT_TRUE(TearByAKilledSave(file, kSize / 2, 'a'));
    const auto first_tear = TempDir::read(file);
    ASSERT_TRUE(TearByAKilledSave(file, kSize * 2 / 3, 'b'));
    const Settled second = settle(file);
    ASSERT_TRUE(second.torn);
    EXPECT_EQ(TempDir::read(second.report.before), first_tear);
    EXPECT_EQ(dRestoreSaveBackup(file.c_str(), second.report.before, dTornBefore), 0);
    EXPECT_EQ(TempDir::read(file), first_tear);
    const Settled first = settle(dir.file("doc.link"));
    ASSERT_TRUE(first.torn) << "the first save's tear is no longer asked about";
    EXPECT_EQ(TempDir::read(first.report.before), filled(kSize, 'o'));
    EXPECT_EQ(TempDir::read(first.report.saved), filled(kSize / 2, 'a'));
    EXPECT_NE(std::string(first.report.earlier).find(second.report.saved), std::string::npos);
    EXPECT_EQ(dRestoreSaveBackup(file.c_str(), first.report.before, dTornBefore), 0);
    EXPECT_EQ(TempDir::read(file), filled(kSize, 'o'));
    EXPECT_FALSE(settle(file).torn);
}

// Anyone who may read a file may hold its lock. A save then fails after a bounded wait with
// "another program is using the file" (EBUSY), leaving the file as it was, and an opening
// goes on without settling and says so.
TEST(SaveTrust, AReadersLockMakesNobodyWaitForever) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    TwoUsers users;
    const std::string file = users.home + "/doc.bin";
    ASSERT_EQ(users.as(kVictim,
                       [&]() -> std::string {
                           TempDir::write_to(file, filled(100, 'o'));
                           return ::chmod(file.c_str(), 0644) == 0 ? "" : "no mode";
                       }),
              "");
    const HeldAsUser reader(kAttacker, [&]() -> std::string {
        const int fd = ::open(file.c_str(), O_RDONLY);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? "" : "the reader never locked the file";
    });
    ASSERT_EQ(reader.failure(), "");
    // Through a second name the file is saved in place, which needs its lock.
    ASSERT_EQ(::link(file.c_str(), (users.home + "/doc.link").c_str()), 0);
    EXPECT_EQ(users.as(kVictim,
                       [&]() -> std::string {
                           std::string wrong;
                           dSafeSave save(file.c_str());
                           const std::string bytes(10, 'n');
                           if (::write(save.descriptor(), bytes.data(), bytes.size()) != 10)
                               return "no temporary";
                           if (save.commit() == 0 || save.error() != EBUSY)
                               wrong += "the save did not fail as busy; ";
                           if (TempDir::read(file) != filled(100, 'o')) wrong += "file changed; ";
                           const Settled opened = settle(file);
                           if (opened.torn || opened.report.busy != 1)
                               wrong += "the opening did not say the file is busy; ";
                           return wrong;
                       }),
              "");
}

// A lease another user holds on its own shared file would make an open wait out the kernel's
// lease-break time: a save fails at once as busy, and an opening goes on unsettled, saying so.
TEST(SaveTrust, AnotherUsersLeaseIsBusyNotAWait) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    TwoUsers users;
    const std::string file = users.shared + "/pub.bin";
    const HeldAsUser owner(kAttacker, [&]() -> std::string {
        TempDir::write_to(file, filled(100, 'o'));
        ::chmod(file.c_str(), 0666);
        // The kernel tells the holder to let go with SIGIO, which would end it.
        ::signal(SIGIO, SIG_IGN);
        const int fd = ::open(file.c_str(), O_RDWR);
        return fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? ""
                                                                : "the other user took no lease";
    });
    ASSERT_EQ(owner.failure(), "");
    EXPECT_EQ(users.as(kVictim,
                       [&]() -> std::string {
                           std::string wrong;
                           const Settled opened = settle(file);
                           if (opened.report.busy != 1) wrong += "the opening did not say busy; ";
                           dSafeSave save(file.c_str());
                           const std::string bytes(10, 'n');
                           if (::write(save.descriptor(), bytes.data(), bytes.size()) != 10)
                               return wrong + "no temporary";
                           if (save.commit() == 0 || save.error() != EBUSY)
                               wrong += "the save did not fail as busy; ";
                           return wrong;
                       }),
              "");
}

// A torn file this user may not write (any more) is told, with its versions, not asked:
// nobody could carry out the choice.
TEST(SaveTrust, ATornFileThatCannotBeWrittenIsToldNotAsked) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    const std::string file = dir.write("doc.bin", filled(kSize, 'o'));
    std::filesystem::create_hard_link(file, dir.file("doc.link"));
    ASSERT_TRUE(TearByAKilledSave(file, kSize / 2, 'n'));
    ::chmod(file.c_str(), 0444);
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string saved_state = state ? state : "";
    ::setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    const Settled opened = settle(file);
    EXPECT_FALSE(opened.torn);
    EXPECT_EQ(opened.report.read_only, 1);
    EXPECT_EQ(TempDir::read(opened.report.before), filled(kSize, 'o'));
    EXPECT_EQ(TempDir::read(opened.report.saved), filled(kSize / 2, 'n'));
    const Settled again = settle(file);
    EXPECT_FALSE(again.torn);
    EXPECT_EQ(again.report.read_only, 0) << "told twice";
    ::chmod(file.c_str(), 0644);
    EXPECT_TRUE(settle(file).torn);
    if (state)
        ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

// An in-place save makes its backup durable under its name, then its mark with both digests,
// before the first byte of the file changes: a power loss at any moment leaves a torn file
// whose backup and mark are on disk.
TEST(SaveTrust, AnInPlaceSaveSyncsEachStepBeforeTheFileChanges) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    const std::string file = dir.write("doc.bin", filled(kSize, 'o'));
    std::filesystem::create_hard_link(file, dir.file("doc.link"));
    events.clear();
    recording = true;
    EXPECT_EQ(save_bytes(file, 1000, 'n'), 1000);
    recording = false;
    const auto at = [&](const char* event, size_t from = 0) {
        return size_t(std::find(events.begin() + long(from), events.end(), event) - events.begin());
    };
    const size_t backup_synced = at("sync backup");
    const size_t named = at("rename backup", backup_synced);
    const size_t folder_synced = at("sync folder", named);
    const size_t mark_synced = at("sync file", folder_synced);
    const size_t first_write = at("write file");
    ASSERT_LT(mark_synced, events.size()) << ::testing::PrintToString(events);
    EXPECT_LT(mark_synced, first_write) << ::testing::PrintToString(events);
}

// A mark names up to dMaxEarlierVersions earlier versions; one that names exactly so many
// reads back whole, so the sixth save in a row cut short over a torn file is asked about like
// the first.
TEST(SaveTrust, EveryCutSaveInARowIsAskedAbout) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    dSaveMark full;
    full.save = new_save_id();
    full.temporary = full.backup = save_file_name("/tmp/x", full.save);
    full.earlier.assign(dMaxEarlierVersions, full.backup);
    dSaveMark parsed;
    EXPECT_TRUE(dParseSaveMark(dSaveMarkText(full), &parsed));
    EXPECT_EQ(parsed.earlier.size(), dMaxEarlierVersions);
    full.earlier.push_back(full.backup);
    EXPECT_FALSE(dParseSaveMark(dSaveMarkText(full), &parsed));

    TempDir dir;
    const std::string file = dir.write("doc.bin", filled(kSize, 'o'));
    std::filesystem::create_hard_link(file, dir.file("doc.link"));
    for (int cut = 1; cut <= 6; ++cut) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(TearByAKilledSave(file, kSize / 2 + size_t(cut), char('a' + cut)));
        const Settled opened = settle(file);
        EXPECT_TRUE(opened.torn) << "a cut save was not asked about";
    }
}

} // namespace trust_tests

namespace trust_tests {

/// The whole versions a cut save of `file` left in its folder: the backup and the new bytes.
struct Versions {
    std::string before;
    std::string saved;
};

Versions versions_of(const std::string& file) {
    Versions found;
    const std::filesystem::path path(file);
    const std::string name = path.filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        const std::string entry_name = entry.path().filename().string();
        if (entry_name.rfind(name + ".backup-", 0) == 0) found.before = entry.path().string();
        if (entry_name.rfind(name + ".save-", 0) == 0) found.saved = entry.path().string();
    }
    return found;
}

std::string read_mark(const std::string& file, dSaveMark* mark) {
    char text[65536];
    const ssize_t size = ::getxattr(file.c_str(), dSaveMarkAttribute, text, sizeof text);
    if (size < 0 || !dParseSaveMark(std::string(text, size_t(size)), mark)) return "no mark";
    return "";
}

/// What an attacker who may write a shared file changes in the mark a cut save left on it.
enum class Edit {
    says_never_written,
    new_digest_of_the_torn_bytes,
    old_digest_of_the_torn_bytes,
    versions_moved_to_earlier,
    names_swapped,
    says_restore,
    says_other_save,
};

void edit(Edit how, const dContentDigest& torn, dSaveMark* mark) {
    switch (how) {
    case Edit::says_never_written:
        mark->writing = false;
        break;
    case Edit::new_digest_of_the_torn_bytes:
        mark->new_bytes = torn;
        break;
    case Edit::old_digest_of_the_torn_bytes:
        mark->old_bytes = torn;
        break;
    case Edit::versions_moved_to_earlier:
        mark->earlier = {mark->backup, mark->temporary};
        mark->backup.name += "x";
        mark->temporary.name += "x";
        mark->writing = false;
        break;
    case Edit::names_swapped:
        std::swap(mark->backup, mark->temporary);
        break;
    case Edit::says_restore:
        mark->restore = true;
        break;
    case Edit::says_other_save:
        mark->save = new_save_id();
        break;
    }
}

/// The attacker's shared file `file`, which everybody may write, torn by a save of the
/// victim's cut short (written in place: the victim cannot give the file back); "" or what
/// failed.
std::string torn_in_the_attackers_file(const TwoUsers& users, const std::string& file) {
    const std::string made = users.as(kAttacker, [&]() -> std::string {
        TempDir::write_to(file, filled(kSize, 'o'));
        return ::chmod(file.c_str(), 0666) == 0 ? "" : "no mode";
    });
    if (!made.empty()) return made;
    return users.as(kVictim, [&]() -> std::string {
        return TearByAKilledSave(file, kSize / 2, 'n') ? "" : "not torn";
    });
}

// The victim's save into a shared file that another user owns (it cannot give the file back,
// so it writes in place) is cut while it writes. The owner, who may write the file and so its
// mark, changes one of the mark's lines. Whatever it changes, the torn file is asked about
// with both versions, and neither opening nor saving the file again removes a version.
TEST(SaveTrust, AnEditedMarkRemovesNoVersion) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const Edit how : {Edit::says_never_written, Edit::new_digest_of_the_torn_bytes,
                           Edit::old_digest_of_the_torn_bytes, Edit::versions_moved_to_earlier,
                           Edit::names_swapped, Edit::says_restore, Edit::says_other_save}) {
        SCOPED_TRACE(int(how));
        TwoUsers users;
        const std::string file = users.shared + "/pub.bin";
        ASSERT_EQ(torn_in_the_attackers_file(users, file), "");
        const Versions versions = versions_of(file);
        ASSERT_FALSE(versions.before.empty() || versions.saved.empty());
        ASSERT_EQ(users.as(kAttacker,
                           [&]() -> std::string {
                               dSaveMark mark;
                               if (const std::string wrong = read_mark(file, &mark); !wrong.empty())
                                   return wrong;
                               edit(how, digest_of(TempDir::read(file)), &mark);
                               return put_mark(file, mark) ? "" : "could not mark the file";
                           }),
                  "");
        EXPECT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               std::string wrong;
                               const Settled opened = settle(file);
                               if (!opened.torn) wrong += "the torn file was not asked about; ";
                               if (opened.torn &&
                                   (TempDir::read(opened.report.before) != filled(kSize, 'o') ||
                                    TempDir::read(opened.report.saved) != filled(kSize / 2, 'n')))
                                   wrong += "the question named other versions; ";
                               if (save_bytes(file, 1000, 's') != 1000) wrong += "no save; ";
                               settle(file);
                               if (TempDir::read(versions.before) != filled(kSize, 'o'))
                                   wrong += "the version before was lost; ";
                               if (TempDir::read(versions.saved) != filled(kSize / 2, 'n'))
                                   wrong += "the version saved was lost; ";
                               return wrong;
                           }),
                  "");
    }
}

// Another user sets a save's tag on files of the victim's that it may write (0666, in the
// victim's own folder), naming its own shared file, and marks that file as torn between them.
// A file another user may write is never a save's file, whatever its tag says: the victim's
// opening of the shared file removes, names and restores none of them.
TEST(SaveTrust, AForgedTagMakesNoFileOfTheVictimsASavesFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "a torn mark" : "a prepared mark");
        TwoUsers users;
        const std::string notes = users.home + "/notes.txt";
        const std::string draft = users.home + "/draft.txt";
        const std::string file = users.shared + "/pub.bin";
        ASSERT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               TempDir::write_to(notes, filled(5000, 'a'));
                               TempDir::write_to(draft, filled(3000, 'b'));
                               return ::chmod(notes.c_str(), 0666) == 0 &&
                                              ::chmod(draft.c_str(), 0666) == 0
                                          ? ""
                                          : "no mode";
                           }),
                  "");
        ASSERT_EQ(users.as(kAttacker,
                           [&]() -> std::string {
                               auto torn = filled(3000, 'b');
                               torn.resize(5000, 'a');
                               TempDir::write_to(file, writing ? torn : filled(5000, 'a'));
                               ::chmod(file.c_str(), 0666);
                               dSaveMark mark;
                               mark.save = new_save_id();
                               mark.file = identity_of(file);
                               mark.backup = save_file_name(notes, mark.save);
                               mark.temporary = save_file_name(draft, mark.save);
                               mark.writing = writing;
                               mark.old_bytes = digest_of(filled(5000, 'a'));
                               mark.new_bytes = digest_of(filled(3000, 'b'));
                               for (const auto& [path, role, bytes] :
                                    {std::tuple{notes, dVersionRole::old_bytes, mark.old_bytes},
                                     std::tuple{draft, dVersionRole::new_bytes, mark.new_bytes}}) {
                                   const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
                                   dSaveFileTag tag{writing ? dSaveFileVersion : dSaveFileTemporary,
                                                    mark.save, identity_of(users.home), mark.file};
                                   tag.role = role;
                                   tag.bytes = bytes;
                                   tag.writes = mark.new_bytes;
                                   const bool tagged = fd >= 0 && dTagSaveFile(fd, tag) == 0;
                                   if (fd >= 0) ::close(fd);
                                   if (!tagged) return "could not tag " + path;
                               }
                               return put_mark(file, mark) ? "" : "could not mark the file";
                           }),
                  "");
        EXPECT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               std::string wrong;
                               const Settled opened = settle(file);
                               if (opened.torn) wrong += "asked about forged versions; ";
                               if (names(opened.report, notes) || names(opened.report, draft))
                                   wrong += "a message named the victim's file; ";
                               if (dRestoreSaveBackup(file.c_str(), notes.c_str(), dTornBefore) ==
                                   0)
                                   wrong += "restored from the victim's file; ";
                               if (TempDir::read(notes) != filled(5000, 'a'))
                                   wrong += "notes lost; ";
                               if (TempDir::read(draft) != filled(3000, 'b'))
                                   wrong += "draft lost; ";
                               return wrong;
                           }),
                  "");
    }
}

// An untrusted mark names nothing: a mark on a file another user may write, whose versions'
// folder cannot be reached, says nothing of where they were made (its text is the other
// user's), and a mark that names no file of a save's says nothing at all.
TEST(SaveTrust, AMarkAnotherUserMayWriteNamesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    TwoUsers users;
    const std::string file = users.shared + "/pub.bin";
    for (const bool reachable : {false, true}) {
        SCOPED_TRACE(reachable ? "a cut section naming nothing" : "an unreachable folder");
        ASSERT_EQ(users.as(kAttacker,
                           [&]() -> std::string {
                               TempDir::write_to(file, filled(500, 'o'));
                               ::chmod(file.c_str(), 0666);
                               dSaveMark mark;
                               mark.save = new_save_id();
                               mark.file = identity_of(file);
                               mark.backup = save_file_name(users.shared + "/x", mark.save);
                               if (!reachable) {
                                   mark.backup.folder = "/gone\nYour session has expired. Run: x";
                                   mark.backup.folder_id = identity_of("/");
                               }
                               mark.temporary = mark.backup;
                               mark.cut_save = new_save_id();
                               mark.cut_backup = mark.cut_temporary = mark.backup;
                               return put_mark(file, mark) ? "" : "could not mark the file";
                           }),
                  "");
        EXPECT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               const Settled opened = settle(file);
                               std::string wrong;
                               if (opened.torn || opened.report.changed ||
                                   opened.report.unreachable)
                                   wrong += "the mark was taken for a save's; ";
                               if (*opened.report.made_in) wrong += "named the mark's folder; ";
                               return wrong;
                           }),
                  "");
    }
}

/// Tears `file` by `count` saves cut short in a row, each writing more of its own letter.
void tear_in_a_row(const std::string& file, int count) {
    for (int cut = 1; cut <= count; ++cut)
        ASSERT_TRUE(TearByAKilledSave(file, kSize / 2 + size_t(cut) * 1000, char('a' + cut)));
}

// Three and four saves cut short in a row: Restore Before at every step puts back the tear
// before it, which is asked about again, until the first save's version before is in; Finish
// the Save at any step ends it with that save's bytes. Nothing opens torn unasked.
TEST(SaveTrust, ACutSaveChainIsAskedAboutUntilAWholeVersionIsIn) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const int chain : {3, 4}) {
        for (int finish_at = 1; finish_at <= chain + 1; ++finish_at) {
            SCOPED_TRACE("chain " + std::to_string(chain) + ", finish at step " +
                         std::to_string(finish_at));
            TempDir dir;
            const std::string file = dir.write("doc.bin", filled(kSize, 'o'));
            std::filesystem::create_hard_link(file, dir.file("doc.link"));
            tear_in_a_row(file, chain);
            for (int step = 1; step <= chain; ++step) {
                const int save = chain + 1 - step;
                const Settled opened = settle(step % 2 ? file : dir.file("doc.link"));
                ASSERT_TRUE(opened.torn) << "step " << step << " opened torn unasked";
                const auto saved = filled(kSize / 2 + size_t(save) * 1000, char('a' + save));
                ASSERT_EQ(TempDir::read(opened.report.saved), saved);
                if (step == finish_at) {
                    ASSERT_EQ(dRestoreSaveBackup(file.c_str(), opened.report.saved, dTornSaved), 0);
                    EXPECT_EQ(TempDir::read(file), saved);
                    break;
                }
                ASSERT_EQ(dRestoreSaveBackup(file.c_str(), opened.report.before, dTornBefore), 0);
            }
            if (finish_at > chain) {
                EXPECT_EQ(TempDir::read(file), filled(kSize, 'o'));
            }
            EXPECT_FALSE(settle(file).torn);
            EXPECT_FALSE(settle(file).torn);
        }
    }
}

// Two saves tear the file and a third dies before it changes it: the second's tear is asked
// about, and Restore Before then brings back the first's, which is asked about in turn.
TEST(SaveTrust, ASaveThatNeverChangedATornFileLeavesItsChainAsked) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    const std::string file = dir.write("doc.bin", filled(kSize, 'o'));
    std::filesystem::create_hard_link(file, dir.file("doc.link"));
    tear_in_a_row(file, 2);
    ASSERT_TRUE(libc_faults::KilledSave(file, std::string(kSize, 'z'),
                                        [](ino_t) { backup_writes_before_kill = 1; }));
    const Settled second = settle(file);
    ASSERT_TRUE(second.torn);
    EXPECT_EQ(TempDir::read(second.report.saved), filled(kSize / 2 + 2000, 'c'));
    ASSERT_EQ(dRestoreSaveBackup(file.c_str(), second.report.before, dTornBefore), 0);
    const Settled first = settle(file);
    ASSERT_TRUE(first.torn) << "the first save's tear is no longer asked about";
    EXPECT_EQ(TempDir::read(first.report.saved), filled(kSize / 2 + 1000, 'b'));
    ASSERT_EQ(dRestoreSaveBackup(file.c_str(), first.report.before, dTornBefore), 0);
    EXPECT_EQ(TempDir::read(file), filled(kSize, 'o'));
    EXPECT_FALSE(settle(file).torn);
}

/// Makes something of `kind` at `path` that is no file of the victim's; "" or what failed.
std::string plant(const std::string& path, const std::string& kind) {
    if (kind == "folder") return ::mkdir(path.c_str(), 0700) == 0 ? "" : "no folder";
    if (kind == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return "path too long for a socket";
        std::copy(path.begin(), path.end(), address.sun_path);
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return bound ? "" : "no socket";
    }
    TempDir::write_to(path, filled(100, 'p'));
    return ::chmod(path.c_str(), kind == "unreadable file" ? 0000 : 0600) == 0 ? "" : "no mode";
}

/// As the victim: writes the old bytes to `file`, gives it a second name and tears it by a
/// save cut short (so that it is written in place); "" or what failed.
std::string torn_by_the_victim(const std::string& file) {
    TempDir::write_to(file, filled(kSize, 'o'));
    if (::link(file.c_str(), (file + ".link").c_str()) != 0) return "no link";
    return TearByAKilledSave(file, kSize / 2, 'n') ? "" : "not torn";
}

// In the shared sticky folder, another user makes something of its own at the name the cut
// save's backup had while it was copied (the mark, which it may read, tells it), and at the
// name the victim's next save would give its backup: a file (readable by it alone, or by
// nobody), a folder, a socket. The victim's torn file is still asked about with both
// versions, and its next save passes over the taken name.
TEST(SaveTrust, ANamePlantedBesideTheVersionsSilencesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    constexpr uint64_t kGuessed = 0x00c0ffee00c0ffeeu;
    for (const std::string kind : {"file", "unreadable file", "folder", "socket"}) {
        SCOPED_TRACE(kind);
        TwoUsers users;
        const std::string file = users.shared + "/doc.bin";
        ASSERT_EQ(users.as(kVictim, [&] { return torn_by_the_victim(file); }), "");
        const Versions versions = versions_of(file);
        ASSERT_FALSE(versions.before.empty());
        ASSERT_EQ(users.as(kAttacker,
                           [&] {
                               return plant(versions.before + ".part", kind) +
                                      plant(file + ".backup-00c0ffee00c0ffee.part", kind);
                           }),
                  "");
        EXPECT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               std::string wrong;
                               const Settled opened = settle(file);
                               if (!opened.torn) wrong += "the torn file was not asked about; ";
                               if (opened.torn &&
                                   (TempDir::read(opened.report.before) != filled(kSize, 'o') ||
                                    TempDir::read(opened.report.saved) != filled(kSize / 2, 'n')))
                                   wrong += "the question named other versions; ";
                               // The save's temporary and its backup draw this name first.
                               fixed_name_word = kGuessed;
                               fixed_name_draws = 2;
                               if (save_bytes(file, 1000, 's') != 1000) wrong += "no save; ";
                               if (TempDir::read(file) != filled(1000, 's')) wrong += "not saved; ";
                               return wrong;
                           }),
                  "");
    }
}

// In a folder another user owns (and so may rename in), it swaps the names of the two
// versions while the question is on screen. The answer puts in the version its own tag proves
// (or nothing, where the question named it elsewhere), never the other bytes; asked again,
// the question names each version where it now is, and the answer puts it in.
TEST(SaveTrust, SwappedNamesPutInNoWrongVersion) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const dTornVersion which : {dTornBefore, dTornSaved}) {
        SCOPED_TRACE(which == dTornBefore ? "Restore Before" : "Finish the Save");
        TwoUsers users;
        const std::string room = users.dir.file("room");
        std::filesystem::create_directory(room);
        ::chown(room.c_str(), kAttacker, kAttacker);
        ::chmod(room.c_str(), 01777);
        const std::string file = room + "/doc.bin";
        ASSERT_EQ(users.as(kVictim, [&] { return torn_by_the_victim(file); }), "");
        const auto chosen = which == dTornBefore ? filled(kSize, 'o') : filled(kSize / 2, 'n');
        const Versions versions = versions_of(file);
        const std::string& named = which == dTornBefore ? versions.before : versions.saved;
        ASSERT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               const Settled asked = settle(file);
                               return asked.torn && asked.report.before == versions.before &&
                                              asked.report.saved == versions.saved
                                          ? ""
                                          : "not asked about both versions";
                           }),
                  "");
        ASSERT_EQ(users.as(kAttacker,
                           [&]() -> std::string {
                               return ::renameat2(AT_FDCWD, versions.before.c_str(), AT_FDCWD,
                                                  versions.saved.c_str(), RENAME_EXCHANGE) == 0
                                          ? ""
                                          : "could not swap";
                           }),
                  "");
        EXPECT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               if (dRestoreSaveBackup(file.c_str(), named.c_str(), which) == 0)
                                   return TempDir::read(file) == chosen ? ""
                                                                        : "put in the other one";
                               std::string wrong;
                               const Settled again = settle(file);
                               if (!again.torn) return wrong + "not asked again";
                               const std::string now =
                                   which == dTornBefore ? again.report.before : again.report.saved;
                               if (TempDir::read(now) != chosen) wrong += "named the other one; ";
                               if (dRestoreSaveBackup(file.c_str(), now.c_str(), which) != 0)
                                   wrong += "the answer failed; ";
                               if (TempDir::read(file) != chosen) wrong += "wrong bytes put in; ";
                               return wrong;
                           }),
                  "");
    }
}

// Another user gives a version of the victim's a second name in its own folder (as it may
// where hard links to others' files are allowed; root makes the link here). The version still
// counts: the torn file is asked about, and Restore Before puts it in, and the version with
// two names is not removed.
TEST(SaveTrust, AVersionWithASecondNameStillCounts) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TwoUsers users;
    const std::string file = users.home + "/doc.bin";
    ASSERT_EQ(users.as(kVictim, [&] { return torn_by_the_victim(file); }), "");
    const Versions versions = versions_of(file);
    ASSERT_FALSE(versions.before.empty());
    ASSERT_EQ(::link(versions.before.c_str(), (users.shared + "/kept").c_str()), 0);
    EXPECT_EQ(users.as(kVictim,
                       [&]() -> std::string {
                           const Settled asked = settle(file);
                           if (!asked.torn) return "the torn file was not asked about";
                           if (dRestoreSaveBackup(file.c_str(), asked.report.before, dTornBefore) !=
                               0)
                               return "not restored";
                           std::string wrong;
                           if (TempDir::read(file) != filled(kSize, 'o')) wrong += "wrong bytes; ";
                           if (TempDir::read(versions.before) != filled(kSize, 'o'))
                               wrong += "the linked version went; ";
                           if (TempDir::read(versions.saved) != filled(kSize / 2, 'n'))
                               wrong += "the version saved went; ";
                           return wrong;
                       }),
              "");
}

// The victim's save into a shared file another user owns is cut; that user writes the old
// bytes back. Holding the old bytes proves nothing of a file somebody else may write: the
// victim's new bytes stay, and are named.
TEST(SaveTrust, OldBytesWrittenBackKeepTheNewVersion) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TwoUsers users;
    const std::string file = users.shared + "/pub.bin";
    ASSERT_EQ(torn_in_the_attackers_file(users, file), "");
    const Versions versions = versions_of(file);
    ASSERT_FALSE(versions.saved.empty());
    ASSERT_EQ(users.as(kAttacker,
                       [&]() -> std::string {
                           const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                           const auto old = filled(kSize, 'o');
                           const bool written =
                               fd >= 0 && ::write(fd, old.data(), old.size()) == ssize_t(kSize);
                           if (fd >= 0) ::close(fd);
                           return written ? "" : "could not write the old bytes back";
                       }),
              "");
    EXPECT_EQ(users.as(kVictim,
                       [&]() -> std::string {
                           const Settled opened = settle(file);
                           std::string wrong;
                           if (!names(opened.report, versions.saved))
                               wrong += "the new version was not named; ";
                           if (TempDir::read(versions.saved) != filled(kSize / 2, 'n'))
                               wrong += "the new version was removed; ";
                           return wrong;
                       }),
              "");
}

} // namespace trust_tests
