#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/io/stream_overloads.h"
#include "core/safe_save/file_identity.h"
#include "core/safe_save/path_parts.h"
#include "core/safe_save/safe_save.h"
#include "core/safe_save/save_backup.h"
#include "core/safe_save/save_folder.h"
#include "core/safe_save/save_id.h"
#include "core/safe_save/save_mark.h"
#include "support/as_user.h"
#include "support/libc_faults.h"
#include "support/libc_interposition.h"
#include "support/save_plants.h"
#include "support/temp_dir.h"

// Where a save writes: the path it was given, walked through descriptors, into the folder the
// user named and no other, and only into the file the save found there. The user attacked and
// the user attacking are both unprivileged; the test itself only sets the scene up as root.
namespace path_tests {

constexpr uid_t kVictim = 60101;
constexpr uid_t kAttacker = 60102;
constexpr size_t kSize = 300000;
/// Saves into a folder that another user swaps for a link meanwhile (tried at most twenty
/// times as often: most fail while the folder is a link).
constexpr int kSwapSaves = 300;

std::vector<unsigned char> filled(size_t size, char mark) {
    return std::vector<unsigned char>(size, static_cast<unsigned char>(mark));
}

int save_bytes(const std::string& path, size_t size, char mark) {
    const std::vector<unsigned char> bytes = filled(size, mark);
    return dWriteTo(path.c_str(), [&](OutputData* out) {
        return out->write(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    });
}

/// Becomes the user `uid` (in a forked child); whether it did.
bool become(uid_t uid) {
    const gid_t group = gid_t(uid);
    return ::setgroups(1, &group) == 0 && ::setgid(group) == 0 && ::setuid(uid) == 0;
}

/// The victim's home with its documents, and a sticky stage everybody may write.
struct Stage {
    TempDir dir;
    std::string home;
    std::string docs;
    std::string stage;

    Stage() {
        ::chmod(dir.path.c_str(), 0755);
        home = dir.file("home");
        docs = home + "/docs";
        stage = dir.file("stage");
        std::filesystem::create_directories(docs);
        std::filesystem::create_directory(stage);
        ::chown(home.c_str(), kVictim, kVictim);
        ::chown(docs.c_str(), kVictim, kVictim);
        ::chmod(stage.c_str(), 01777);
    }

    std::string as(uid_t uid, const std::function<std::string()>& body) const {
        return as_user(uid, {gid_t(uid)}, [&]() -> std::string {
            const std::string state = uid == kVictim ? home + "/.state" : stage + "/.state";
            ::setenv("XDG_STATE_HOME", state.c_str(), 1);
            return body();
        });
    }
};

// Another user swaps a folder of its own on the path for a link to the victim's documents,
// again and again, while the victim saves into that folder: every save lands in the folder
// the victim named, or fails, and the victim's own file of that name never changes.
TEST(SavePath, AFolderSwappedForALinkMidSaveLeadsNoSaveElsewhere) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    Stage users;
    const std::string notes = users.docs + "/notes.txt";
    ASSERT_EQ(users.as(kVictim,
                       [&]() -> std::string {
                           TempDir::write_to(notes, filled(10, 'm'));
                           return "";
                       }),
              "");
    const std::string folder = users.stage + "/adir";
    const std::string link = users.stage + "/alink";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        ::close(ready[0]);
        if (!become(kAttacker) || ::mkdir(folder.c_str(), 0777) != 0 ||
            ::chmod(folder.c_str(), 0777) != 0 || ::symlink(users.docs.c_str(), link.c_str()) != 0)
            ::_exit(2);
        (void)::write(ready[1], "+", 1);
        for (;;)
            ::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    }
    ::close(ready[1]);
    char started = 0;
    ASSERT_EQ(::read(ready[0], &started, 1), 1) << "the attacker could not set the stage";
    ::close(ready[0]);
    int saved = 0;
    EXPECT_EQ(users.as(kVictim,
                       [&]() -> std::string {
                           int elsewhere = 0, attempts = 0;
                           for (; saved < kSwapSaves && attempts < 20 * kSwapSaves; ++attempts) {
                               if (save_bytes(folder + "/notes.txt", 5, 'x') == 5) ++saved;
                               if (TempDir::read(notes) == filled(10, 'm')) continue;
                               ++elsewhere;
                               TempDir::write_to(notes, filled(10, 'm'));
                           }
                           std::string wrong;
                           if (elsewhere > 0)
                               wrong = std::to_string(elsewhere) + " of " + std::to_string(saved) +
                                       " saves (" + std::to_string(attempts) +
                                       " tried) replaced the victim's documents; ";
                           return wrong + (saved == 0 ? "no save landed at all" : "");
                       }),
              "");
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    EXPECT_EQ(TempDir::names_in(users.docs), std::vector<std::string>{"notes.txt"});
}

int arrivals[2];
int gate[2];

/// The victim's save stops here until the attacker has acted: it says so and waits.
void pause_for_the_attacker() {
    (void)::write(arrivals[1], "+", 1);
    char go = 0;
    (void)::read(gate[0], &go, 1);
}

// A new file's name, taken by another user's file while the save that found it free writes:
// at the moment the temporary is named, or just after the save's last look at the name. The
// save fails as "another file appeared at this name" and its private bytes never reach that
// file, whose owner would read them.
TEST(SavePath, AFileThatAppearsAtANewFilesNameNeverGetsItsBytes) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const bool at_naming : {true, false}) {
        SCOPED_TRACE(at_naming ? "as the temporary is named" : "after the last look");
        Stage users;
        const std::string target = users.stage + "/new.txt";
        ASSERT_EQ(::pipe(arrivals), 0);
        ASSERT_EQ(::pipe(gate), 0);
        const pid_t saver = ::fork();
        if (saver == 0) {
            ::close(arrivals[0]);
            ::close(gate[1]);
            if (at_naming) {
                name_hook = pause_for_the_attacker;
            } else {
                stat_hook_name = "new.txt";
                stat_hook = pause_for_the_attacker;
            }
            if (!become(kVictim)) ::_exit(2);
            ::umask(077);
            dSafeSave save(target.c_str());
            const std::string secret(1000, 's');
            if (::write(save.descriptor(), secret.data(), secret.size()) != 1000) ::_exit(3);
            ::_exit(save.commit() == 0 ? 4 : save.error() == EEXIST ? 0 : 5);
        }
        ::close(arrivals[1]);
        ::close(gate[0]);
        char arrived = 0;
        ASSERT_EQ(::read(arrivals[0], &arrived, 1), 1) << "the save never reached the moment";
        EXPECT_EQ(users.as(kAttacker,
                           [&]() -> std::string {
                               TempDir::write_to(target, filled(3, 'a'));
                               return ::chmod(target.c_str(), 0666) == 0 ? "" : "no file";
                           }),
                  "");
        ::close(gate[1]);
        int status = 0;
        ::waitpid(saver, &status, 0);
        ::close(arrivals[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the save did not fail as a name taken: " << status;
        EXPECT_EQ(TempDir::read(target), filled(3, 'a')) << "the save wrote into the new file";
        EXPECT_EQ(TempDir::names_in(users.stage), std::vector<std::string>{"new.txt"});
    }
}

/// The file that appears at a new file's name after the save's last look, and its bytes.
std::string squatted_name;
const std::vector<unsigned char> kSquatted(3, 'a');

void squat() {
    TempDir::write_to(squatted_name, kSquatted);
}

/// How a file system answers a rename that is not to replace (EINVAL, ENOSYS: it cannot
/// refuse) and a hard link (EPERM, ENOTSUP: it makes none); 0 where it does as asked.
struct Refusals {
    int rename;
    int link;
};

// A new file on a file system whose renames cannot refuse to replace is named by a link,
// which refuses a taken name, and where links are not made either, by a rename right after a
// look at the name. Either way the file gets the new bytes under its one name, and a file
// that appeared at the name after the save's last look keeps its own: the save fails as a
// name taken.
TEST(SavePath, ANewFileIsNamedWithoutARenameThatRefusesToReplace) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const Refusals refusals : {Refusals{EINVAL, 0}, Refusals{ENOSYS, 0},
                                    Refusals{EINVAL, EPERM}, Refusals{ENOSYS, ENOTSUP}})
        for (const bool appears : {false, true}) {
            SCOPED_TRACE("rename " + std::to_string(refusals.rename) + ", link " +
                         std::to_string(refusals.link) +
                         (appears ? ", a file appears at the name" : ""));
            TempDir dir;
            const std::string target = dir.file("new.txt");
            squatted_name = target;
            int committed = -1;
            int error = 0;
            {
                dSafeSave save(target.c_str());
                const auto bytes = filled(1000, 'n');
                ASSERT_EQ(::write(save.descriptor(), bytes.data(), bytes.size()), 1000);
                if (appears) {
                    stat_hook_name = "new.txt";
                    stat_hook = squat;
                }
                noreplace_refusal = refusals.rename;
                link_refusal = refusals.link;
                committed = save.commit();
                error = save.error();
            }
            noreplace_refusal = link_refusal = 0;
            stat_hook = nullptr;
            EXPECT_EQ(TempDir::names_in(dir.path), std::vector<std::string>{"new.txt"});
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_nlink, 1u) << "the temporary's name stayed a second name";
            if (appears) {
                EXPECT_NE(committed, 0);
                EXPECT_EQ(error, EEXIST);
                EXPECT_EQ(TempDir::read(target), kSquatted) << "the save replaced the new file";
            } else {
                EXPECT_EQ(committed, 0) << std::strerror(error);
                EXPECT_EQ(TempDir::read(target), filled(1000, 'n'));
            }
        }
}

// An in-place save of the user's own set-user-id file (it has two names) gives it its set-id
// bits back, which the kernel cleared as the new bytes went in.
TEST(SavePath, AnInPlaceSaveOfTheUsersOwnFileKeepsItsSetIdBits) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a user";
    Stage users;
    const std::string tool = users.home + "/tool.bin";
    EXPECT_EQ(users.as(kVictim,
                       [&]() -> std::string {
                           TempDir::write_to(tool, filled(10, 'o'));
                           ::chmod(tool.c_str(), 04755);
                           if (::link(tool.c_str(), (users.home + "/tool.link").c_str()) != 0)
                               return "no second name";
                           if (save_bytes(tool, 20, 'n') != 20) return "the save failed";
                           struct stat st {};
                           ::stat(tool.c_str(), &st);
                           if (TempDir::read(users.home + "/tool.link") != filled(20, 'n'))
                               return "not saved in place";
                           return (st.st_mode & 07777) == 04755
                                      ? ""
                                      : "mode " + std::to_string(st.st_mode & 07777);
                       }),
              "");
}

/// Points XDG_STATE_HOME at `folder` while it lives.
struct StateHome {
    std::string saved;
    bool had = false;
    explicit StateHome(const std::string& folder) {
        const char* state = std::getenv("XDG_STATE_HOME");
        had = state != nullptr;
        if (had) saved = state;
        ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
    ~StateHome() {
        if (had)
            ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
};

/// A file with two names, so saved in place, and a state folder of its own beside it.
struct Linked {
    TempDir dir;
    std::string file;
    std::string other;
    std::string records;
    StateHome state{dir.file("state")};

    Linked() {
        file = dir.write("doc.bin", filled(kSize, 'o'));
        other = dir.file("doc.link");
        std::filesystem::create_hard_link(file, other);
        records = dir.file("state/quor105/save-marks");
    }
};

/// Sets marks_unsupported while it lives: the marks go to the state folder.
struct MarksInTheStateFolder {
    MarksInTheStateFolder() { marks_unsupported = true; }
    ~MarksInTheStateFolder() { marks_unsupported = false; }
};

// A file somebody made first at the name an in-place save's backup draws keeps its bytes,
// also where renames cannot refuse to replace: the backup takes a fresh name.
TEST(SavePath, ABackupPassesOverANameTakenFirst) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const Refusals refusals : {Refusals{0, 0}, Refusals{EINVAL, 0}, Refusals{ENOSYS, EPERM}}) {
        SCOPED_TRACE("rename " + std::to_string(refusals.rename) + ", link " +
                     std::to_string(refusals.link));
        Linked linked;
        const std::string taken = linked.file + ".backup-00c0ffee00c0ffee";
        TempDir::write_to(taken, filled(7, 't'));
        // The save's temporary and its backup draw this name first.
        fixed_name_word = 0x00c0ffee00c0ffeeu;
        fixed_name_draws = 2;
        noreplace_refusal = refusals.rename;
        link_refusal = refusals.link;
        const int saved = save_bytes(linked.file, 1000, 'n');
        noreplace_refusal = link_refusal = fixed_name_draws = 0;
        EXPECT_EQ(saved, 1000);
        EXPECT_EQ(TempDir::read(linked.other), filled(1000, 'n'));
        EXPECT_EQ(TempDir::read(taken), filled(7, 't')) << "the backup took the name";
    }
}

// The state folder holds the marks of files on disks without attributes, trusted because
// nobody else can put one there: a folder on its way that another user owns, another user's
// link on its way, or a state folder others may write is refused (the save says which folder),
// and nothing is written there.
TEST(SavePath, AStateFolderAnotherUserCanReachIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two users";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    enum class Way { their_folder, their_link, open_state_folder };
    for (const Way way : {Way::their_folder, Way::their_link, Way::open_state_folder}) {
        SCOPED_TRACE(int(way));
        Stage users;
        const std::string theirs = users.stage + "/theirs";
        const std::string mine = users.home + "/.state";
        ASSERT_EQ(users.as(kAttacker,
                           [&]() -> std::string {
                               if (way == Way::their_link)
                                   return ::symlink(mine.c_str(), theirs.c_str()) == 0 ? ""
                                                                                       : "no link";
                               ::mkdir(theirs.c_str(), 0777);
                               return ::chmod(theirs.c_str(), 0777) == 0 ? "" : "no folder";
                           }),
                  "");
        const std::string state = way == Way::open_state_folder ? mine : theirs;
        EXPECT_EQ(users.as(kVictim,
                           [&]() -> std::string {
                               ::setenv("XDG_STATE_HOME", state.c_str(), 1);
                               std::filesystem::create_directories(mine);
                               const std::string records =
                                   (way == Way::their_folder ? theirs : mine) +
                                   "/quor105/save-marks";
                               if (way == Way::open_state_folder) {
                                   std::filesystem::create_directories(records);
                                   ::chmod(records.c_str(), 0770);
                               }
                               const std::string file = users.home + "/doc.bin";
                               TempDir::write_to(file, filled(100, 'o'));
                               ::link(file.c_str(), (users.home + "/doc.link").c_str());
                               MarksInTheStateFolder marks;
                               std::string wrong;
                               if (save_bytes(file, 10, 'n') >= 0) wrong += "saved; ";
                               std::string folder;
                               if (dLastStateFolderError(&folder) != EACCES)
                                   wrong += "the state folder was not refused; ";
                               if (TempDir::read(file) != filled(100, 'o')) wrong += "changed; ";
                               if (std::filesystem::exists(records) &&
                                   !TempDir::names_in(records).empty())
                                   wrong += "a record was written; ";
                               return wrong;
                           }),
                  "");
    }
}

// A record in the state folder counts only where this user owns it: one of another owner's
// tells nothing, and the torn file it names is not asked about.
TEST(SavePath, AStateFolderRecordOfAnotherOwnerTellsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the record away";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    Linked linked;
    MarksInTheStateFolder marks;
    ASSERT_TRUE(TearByAKilledSave(linked.file, kSize / 2, 'n'));
    ASSERT_EQ(TempDir::names_in(linked.records).size(), 1u);
    ASSERT_TRUE(settle(linked.file).torn);
    const std::string record = linked.records + "/" + TempDir::names_in(linked.records)[0];
    ASSERT_EQ(::chown(record.c_str(), kAttacker, kAttacker), 0);
    EXPECT_FALSE(settle(linked.file).torn);
}

// A record being written is locked until it has its name: one that a process killed in the
// middle left is removed by the next record written, and one a running save holds stays.
TEST(SavePath, ARecordPartAKillLeftIsRemoved) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    Linked linked;
    std::filesystem::create_directories(linked.records);
    ::chmod(linked.records.c_str(), 0700);
    const std::string left = linked.records + "/1-2.99999-0.part";
    const std::string held = linked.records + "/1-3.99998-0.part";
    const std::string other = linked.records + "/notes.part";
    for (const std::string& path : {left, held, other})
        TempDir::write_to(path, filled(10, 'r'));
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    {
        MarksInTheStateFolder marks;
        EXPECT_EQ(save_bytes(linked.file, 10, 'n'), 10);
    }
    ::close(holder);
    EXPECT_EQ(TempDir::names_in(linked.records),
              (std::vector<std::string>{"1-3.99998-0.part", "notes.part"}));
}

// The record is synced under its own name before it takes the record's name: a power loss
// leaves the old record or the whole new one.
TEST(SavePath, AStateFolderRecordIsSyncedBeforeItsRename) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    Linked linked;
    MarksInTheStateFolder marks;
    events.clear();
    recording = true;
    EXPECT_EQ(save_bytes(linked.file, 1000, 'n'), 1000);
    recording = false;
    const auto synced = std::find(events.begin(), events.end(), "sync record");
    const auto renamed = std::find(events.begin(), events.end(), "rename record");
    ASSERT_NE(renamed, events.end()) << ::testing::PrintToString(events);
    EXPECT_LT(synced, renamed) << ::testing::PrintToString(events);
}

// Files are told apart by device and inode, and, where both sides know them, by birth time
// and generation: a new file on an old inode is another file.
TEST(SavePath, FileIdentitiesDifferByEveryPartBothSidesKnow) {
    dFileIdentity base;
    base.device = 8;
    base.inode = 1234;
    base.birth_seconds = 1700000000;
    base.birth_nanoseconds = 5;
    base.generation = 77;
    base.has_generation = true;
    struct Case {
        const char* what;
        void (*change)(dFileIdentity*);
        bool same;
    };
    const Case cases[] = {
        {"identical", [](dFileIdentity*) {}, true},
        {"device", [](dFileIdentity* id) { ++id->device; }, false},
        {"inode", [](dFileIdentity* id) { ++id->inode; }, false},
        {"birth seconds", [](dFileIdentity* id) { ++id->birth_seconds; }, false},
        {"birth nanoseconds", [](dFileIdentity* id) { ++id->birth_nanoseconds; }, false},
        {"generation", [](dFileIdentity* id) { ++id->generation; }, false},
        {"no birth time known",
         [](dFileIdentity* id) { id->birth_seconds = id->birth_nanoseconds = 0; }, true},
        {"no generation known",
         [](dFileIdentity* id) {
             id->has_generation = false;
             id->generation = 0;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dFileIdentity other = base;
        c.change(&other);
        EXPECT_EQ(base.same_file(other), c.same);
        EXPECT_EQ(other.same_file(base), c.same);
    }
}

// A mark names each file by a plain name within its folder: a name with a folder part of its
// own, or one of the folder's own names, makes the text no mark.
TEST(SavePath, AMarkNamesItsFilesByPlainNamesOnly) {
    for (const char* name : {"doc.bin.backup-0123456789abcdef", "sub/doc.bin", "..", ".", "/x"}) {
        SCOPED_TRACE(name);
        dSaveMark mark;
        mark.save = new_save_id();
        mark.temporary = save_file_name("/tmp/doc.bin.save-0123456789abcdef", mark.save);
        mark.backup = mark.temporary;
        mark.backup.name = name;
        dSaveMark parsed;
        EXPECT_EQ(dParseSaveMark(dSaveMarkText(mark), &parsed),
                  std::string(name) == "doc.bin.backup-0123456789abcdef");
    }
}

// The random part of a save file's name has 16 digits whatever the draw: a short one would
// be no name of a save's, and never cleaned.
TEST(SavePath, RandomNamePartsHaveSixteenDigits) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const uint64_t word : {uint64_t(0), uint64_t(0xabc), ~uint64_t(0)}) {
        fixed_name_word = word;
        fixed_name_draws = 1;
        std::string part;
        ASSERT_EQ(dRandomNamePart(&part), 0);
        EXPECT_EQ(part.size(), 16u) << part;
    }
    fixed_name_draws = 0;
}

// A tag that cannot be set (a full disk) stops an in-place save before the file changes,
// whichever of its files it was for: the save fails as a full disk, the file keeps its bytes
// and is not torn.
TEST(SavePath, ATagThatCannotBeSetStopsTheSaveBeforeTheFileChanges) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    int tags = 0;
    {
        Linked counted;
        tag_writes = 0;
        ASSERT_EQ(save_bytes(counted.file, 1000, 'n'), 1000);
        tags = tag_writes;
    }
    ASSERT_GT(tags, 0);
    for (int failing = 0; failing < tags; ++failing) {
        SCOPED_TRACE(failing);
        Linked linked;
        tag_writes_before_failure = failing;
        dSafeSave save(linked.file.c_str());
        const std::string bytes(1000, 'n');
        const bool written =
            save.descriptor() >= 0 && ::write(save.descriptor(), bytes.data(), 1000) == 1000;
        const int committed = written ? save.commit() : -1;
        tag_writes_before_failure = -1;
        EXPECT_NE(committed, 0);
        EXPECT_EQ(save.error(), ENOSPC);
        EXPECT_EQ(TempDir::read(linked.other), filled(kSize, 'o'));
        EXPECT_FALSE(settle(linked.file).torn);
    }
}

// A save by rename takes the file's lock first: held by another program for the whole wait,
// the save fails as busy and the file keeps its bytes and inode.
TEST(SavePath, ASaveByRenameOfAFileAnotherProgramHoldsFailsAsBusy) {
    TempDir dir;
    const std::string file = dir.write("doc.bin", filled(100, 'o'));
    const ino_t inode = identity_of(file).inode;
    const int holder = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    dSafeSave save(file.c_str());
    ASSERT_EQ(::write(save.descriptor(), "new", 3), 3);
    EXPECT_NE(save.commit(), 0);
    EXPECT_EQ(save.error(), EBUSY);
    ::close(holder);
    EXPECT_EQ(TempDir::read(file), filled(100, 'o'));
    EXPECT_EQ(identity_of(file).inode, inode);
}

// A version that cannot be opened just now (no descriptor left) decides nothing: with every
// number of free descriptors, from too few to open the file up to enough to settle it, the
// settling either asks about the torn file or decides and tells nothing, and the torn file
// stays asked about.
TEST(SavePath, AVersionThatCannotBeOpenedJustNowDecidesNothing) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    Linked linked;
    ASSERT_TRUE(TearByAKilledSave(linked.file, kSize / 2, 'n'));
    bool settled = false;
    for (int free_fds = 1; free_fds < 64 && !settled; ++free_fds) {
        SCOPED_TRACE(free_fds);
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<int> taken;
            for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
                taken.push_back(fd);
            for (int i = 0; i < free_fds && !taken.empty(); ++i) {
                ::close(taken.back());
                taken.pop_back();
            }
            dTornFileReport report{};
            const bool torn = dSettleSaveBackupsOf(linked.file.c_str(), &report);
            // 1: asked about; 0: nothing decided; 2, 3, 4: left to the user, told as
            // unreachable, told as read-only.
            ::_exit(torn                 ? 1
                    : report.changed     ? 2
                    : report.unreachable ? 3
                    : report.read_only   ? 4
                                         : 0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << status;
        settled = WEXITSTATUS(status) == 1;
        ASSERT_TRUE(settle(linked.other).torn) << "the torn file is no longer asked about";
    }
    EXPECT_TRUE(settled) << "the settling never had descriptors enough";
}

std::string kept_path;

/// The user's move between the settling's check of a version and its removal: the version
/// goes elsewhere and a file of the user's takes its name.
void replace_the_version() {
    std::filesystem::rename(kept_path, kept_path + ".moved");
    TempDir::write_to(kept_path, filled(10, 't'));
}

// A version is removed only while its name still names the file checked: a file that took
// its name in the meantime stays.
TEST(SavePath, ARemovalLeavesAFileThatTookTheVersionsName) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    Linked linked;
    // Killed as it removes its copies: the file holds the new bytes whole, and the settling
    // removes both versions.
    ASSERT_TRUE(libc_faults::KilledSave(linked.file, std::string(kSize / 2, 'n'),
                                        [](ino_t) { kill_at_backup_removal = true; }));
    for (const std::string& name : TempDir::names_in(linked.dir.path))
        if (name.find(".backup-") != std::string::npos) kept_path = linked.dir.file(name);
    ASSERT_FALSE(kept_path.empty());
    lock_hook_inode = identity_of(kept_path).inode;
    lock_hook = replace_the_version;
    EXPECT_FALSE(settle(linked.file).torn);
    lock_hook = nullptr;
    EXPECT_EQ(TempDir::read(kept_path), filled(10, 't')) << "the removal took the new file";
}

// A version is its save's only in the folder its tag says it was made in: moved into another
// folder of the user's, and named there by an edited mark, it is neither offered nor named,
// and stays as it is.
TEST(SavePath, AVersionMovedToAnotherFolderIsNotItsSaves) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    Linked linked;
    ASSERT_TRUE(TearByAKilledSave(linked.file, kSize / 2, 'n'));
    const Settled torn = settle(linked.file);
    ASSERT_TRUE(torn.torn);
    const std::string elsewhere = linked.dir.file("elsewhere");
    std::filesystem::create_directory(elsewhere);
    const std::string moved = elsewhere + "/" + dNameOf(torn.report.before);
    std::filesystem::rename(torn.report.before, moved);
    char text[65536];
    const ssize_t size = ::getxattr(linked.file.c_str(), dSaveMarkAttribute, text, sizeof text);
    dSaveMark mark;
    ASSERT_TRUE(size > 0 && dParseSaveMark(std::string(text, size_t(size)), &mark));
    mark.backup.folder = elsewhere;
    mark.backup.folder_id = identity_of(elsewhere);
    ASSERT_TRUE(put_mark(linked.file, mark));
    const Settled opened = settle(linked.file);
    EXPECT_FALSE(names(opened.report, moved)) << "the moved version was named";
    EXPECT_EQ(TempDir::read(moved), filled(kSize, 'o'));
}

} // namespace path_tests
