#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/xattr.h>

#include "core/io/stream_overloads.h"
#include "core/safe_save/content_digest.h"
#include "core/safe_save/safe_save.h"
#include "core/safe_save/save_backup.h"
#include "core/safe_save/save_mark.h"
#include "core/safe_save/torn_file.h"
#include "support/as_user.h"
#include "support/libc_faults.h"
#include "support/libc_interposition.h"
#include "support/save_plants.h"
#include "support/temp_dir.h"

// The file system tells no file apart from an earlier one on the same inode while this is
// set: statx gives no birth time and the inode's generation cannot be read.
bool births_unknown = false;

#if QUOR_INTERPOSE_LIBC
extern "C" int statx(int folder, const char* path, int flags, unsigned mask,
                     struct statx* st) noexcept {
    static auto real = reinterpret_cast<int (*)(int, const char*, int, unsigned, struct statx*)>(
        ::dlsym(RTLD_NEXT, "statx"));
    const int result = real(folder, path, flags, mask, st);
    if (result == 0 && births_unknown) st->stx_mask &= ~unsigned(STATX_BTIME);
    return result;
}

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    static auto real =
        reinterpret_cast<int (*)(int, unsigned long, void*)>(::dlsym(RTLD_NEXT, "ioctl"));
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (births_unknown && request == FS_IOC_GETVERSION) {
        errno = ENOTTY;
        return -1;
    }
    return real(fd, request, argument);
}

#endif

namespace {

constexpr size_t kBackupSize = 300000; // several copy blocks

std::vector<unsigned char> filled(size_t size, char mark) {
    return std::vector<unsigned char>(size, static_cast<unsigned char>(mark));
}

ino_t inode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

/// Saves `size` bytes of `mark` into `path`; the save's answer.
int save_marks(const std::string& path, size_t size, char mark) {
    const std::vector<unsigned char> bytes = filled(size, mark);
    return dWriteTo(path.c_str(), [&](OutputData* out) {
        return out->write(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    });
}

/// The version from before the cut save that settling `path` offers; empty when the file is
/// not torn.
std::string settled_backup(const std::string& path) {
    const Settled settled = settle(path);
    return settled.torn ? settled.report.before : "";
}

/// A hard-linked file with a private folder of records: "doc.bin" and "link/other.bin".
struct LinkedFile {
    TempDir dir;
    std::string file;
    std::string other;
    std::string saved_state;

    explicit LinkedFile(const std::vector<unsigned char>& bytes) {
        file = dir.write("doc.bin", bytes);
        std::filesystem::create_directory(dir.path / "link");
        other = dir.file("link/other.bin");
        std::filesystem::create_hard_link(file, other);
        std::filesystem::create_directory(dir.path / "state");
        const char* state = std::getenv("XDG_STATE_HOME");
        if (state) saved_state = state;
        ::setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    }
    ~LinkedFile() {
        if (saved_state.empty())
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
    }
    size_t records() const {
        const auto folder = dir.path / "state/quor105/save-marks";
        return std::filesystem::exists(folder) ? TempDir::names_in(folder).size() : 0;
    }
};

/// Whether a save or a settling of this process came to find a file locked by another and
/// try again; false when none did in a minute.
bool tried_a_held_lock() {
    for (int tries = 0; tries < 60000 && refused_locks.load() == 0; ++tries)
        ::usleep(1000);
    return refused_locks.load() > 0;
}

/// Kills the saving process after its second write into `file`: the file is torn.
void arm_kill_in_write(ino_t file) {
    killing_inode = file;
    writes_before_kill = 2;
}

/// An in-place save of `mark` bytes into `path` in a child that `arm` sets up to die by
/// SIGKILL on the way.
void killed_save(const std::string& path, size_t size, char mark, void (*arm)(ino_t file)) {
    EXPECT_TRUE(libc_faults::KilledSave(path, std::string(size, mark), arm))
        << "the save was not killed";
}

/// Work in a forked child (a save, a restore) held at its first write into the file with
/// inode `inode` (after its backup and its mark) until released; the child's exit status is
/// what `body` answers.
class HeldSave {
  public:
    HeldSave(ino_t inode, const std::string& path, size_t size, char mark)
        : HeldSave(inode, [=] { return save_marks(path, size, mark) == int(size) ? 0 : 1; }) {}
    template <class Body> HeldSave(ino_t inode, Body body) {
        if (::pipe(arrivals_) != 0) return;
        if (::pipe(gate_) != 0) {
            ::close(arrivals_[0]);
            ::close(arrivals_[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(arrivals_[0]);
            ::close(gate_[1]);
            held_inode = inode;
            held_arrived = arrivals_[1];
            held_go = gate_[0];
            ::_exit(body());
        }
        ::close(arrivals_[1]);
        ::close(gate_[0]);
    }
    ~HeldSave() {
        if (pid_ > 0) release();
    }
    /// Whether the save came to hold the file.
    bool arrived() {
        char mark = 0;
        return pid_ > 0 && ::read(arrivals_[0], &mark, 1) == 1;
    }
    /// Lets the work go on and waits for it; whether it answered 0.
    bool release() { return status() == 0; }
    /// Lets the work go on and waits for it; its answer (-1 when it did not exit).
    int status() {
        ::close(gate_[1]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(arrivals_[0]);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    int arrivals_[2] = {-1, -1};
    int gate_[2] = {-1, -1};
    pid_t pid_ = -1;
};

/// Tears the linked file by an in-place save of `size` new bytes killed in its write.
void tear(const LinkedFile& linked, size_t size = kBackupSize, char mark = 'n') {
    killed_save(linked.file, size, mark, arm_kill_in_write);
}

/// The files beside the linked file's first name, and in its link folder, that a save made
/// or kept.
std::vector<std::string> save_files(const LinkedFile& linked) {
    std::vector<std::string> found;
    for (const auto& name : TempDir::names_in(linked.dir.path))
        if (name.find(".backup-") != std::string::npos || name.find(".save-") != std::string::npos)
            found.push_back(name);
    return found;
}

const std::vector<std::string> kJustTheFiles = {"doc.bin", "link", "state"};

/// Nothing is left beside the file or in the state folder but the file and its folders.
void expect_nothing_left(const LinkedFile& linked) {
    EXPECT_EQ(TempDir::names_in(linked.dir.path), kJustTheFiles);
    EXPECT_EQ(linked.records(), 0u);
}

/// Whether `bytes` are `size` new bytes followed by the old ones (the shape of a cut save).
bool new_then_old(const std::vector<unsigned char>& bytes, char mark) {
    return !bytes.empty() && bytes.front() == static_cast<unsigned char>(mark) &&
           bytes.back() == 'o';
}

} // namespace

// A kill at each step of an in-place save leaves the old bytes, the new bytes, or a torn
// file whose two whole versions are offered through every name; whatever the file holds
// whole is settled without a question, and nothing of the save is left.
TEST(SaveBackup, AKilledInPlaceSaveLeavesAWholeFileOrBothWholeVersions) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    enum class Left { old_bytes, torn, new_bytes };
    struct Case {
        const char* moment;
        void (*arm)(ino_t file);
        Left left;
    } cases[] = {
        {"as it locks its temporary", [](ino_t) { save_file_locks_before_kill = 0; },
         Left::old_bytes},
        {"as it locks its backup's part", [](ino_t) { save_file_locks_before_kill = 1; },
         Left::old_bytes},
        {"during the backup's copy", [](ino_t) { backup_writes_before_kill = 2; }, Left::old_bytes},
        {"during the write", arm_kill_in_write, Left::torn},
        {"before the cut to length", [](ino_t file) { truncate_kill_inode = file; }, Left::torn},
        {"after the write", [](ino_t) { kill_at_backup_removal = true; }, Left::new_bytes},
    };
    const auto old = filled(kBackupSize, 'o');
    const auto new_bytes = filled(kBackupSize / 2, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        LinkedFile linked(old);
        killed_save(linked.file, new_bytes.size(), 'n', c.arm);
        if (c.left == Left::torn) {
            EXPECT_TRUE(new_then_old(TempDir::read(linked.file), 'n'));
            // Through the other name first: the versions lie beside the name that was saved.
            const Settled found = settle(linked.other);
            ASSERT_TRUE(found.torn) << "the torn file is not reported";
            EXPECT_EQ(TempDir::read(found.report.before), old);
            EXPECT_EQ(TempDir::read(found.report.saved), new_bytes);
            EXPECT_EQ(settled_backup(linked.file), found.report.before);
            EXPECT_EQ(dRestoreSaveBackup(linked.other.c_str(), found.report.before, dTornBefore),
                      0);
            EXPECT_EQ(TempDir::read(linked.other), old);
            // The version not chosen is left to the user; nothing asks about it again.
            EXPECT_EQ(TempDir::read(found.report.saved), new_bytes);
            std::filesystem::remove(found.report.saved);
        } else {
            EXPECT_FALSE(settle(linked.other).torn);
            EXPECT_FALSE(settle(linked.file).torn);
            EXPECT_EQ(TempDir::read(linked.other), c.left == Left::old_bytes ? old : new_bytes);
        }
        EXPECT_FALSE(settle(linked.file).torn);
        expect_nothing_left(linked);
    }
}

// A save into a file that a cut save left torn, itself killed before it changes the file,
// leaves the file as the cut save left it: the question comes as before, with that save's two
// whole versions, through either name.
TEST(SaveBackup, ASaveKilledBeforeItChangesATornFileLeavesTheQuestionAsItWas) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    struct Case {
        const char* moment;
        void (*arm)(ino_t file);
    } cases[] = {
        {"as it locks its backup's part", [](ino_t) { save_file_locks_before_kill = 1; }},
        {"during its backup's copy", [](ino_t) { backup_writes_before_kill = 2; }},
        {"before its first write",
         [](ino_t file) {
             killing_inode = file;
             writes_before_kill = 0;
         }},
    };
    const auto old = filled(kBackupSize, 'o');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        LinkedFile linked(old);
        ASSERT_TRUE(TearByAKilledSave(linked.file, kBackupSize / 2, 'n'));
        const std::vector<unsigned char> torn = TempDir::read(linked.file);
        ASSERT_TRUE(new_then_old(torn, 'n'));
        killed_save(linked.other, kBackupSize / 3, 'm', c.arm);
        EXPECT_EQ(TempDir::read(linked.file), torn);
        const Settled found = settle(linked.other);
        ASSERT_TRUE(found.torn) << "the torn file is no longer reported";
        EXPECT_EQ(TempDir::read(found.report.before), old);
        EXPECT_EQ(TempDir::read(found.report.saved), filled(kBackupSize / 2, 'n'));
        EXPECT_EQ(dRestoreSaveBackup(linked.file.c_str(), found.report.before, dTornBefore), 0);
        EXPECT_EQ(TempDir::read(linked.other), old);
        std::filesystem::remove(found.report.saved);
        EXPECT_FALSE(settle(linked.file).torn);
        expect_nothing_left(linked);
    }
}

// A Restore killed before it changes the torn file loses neither whole version, the one it
// was putting back included: the question comes again as before.
TEST(SaveBackup, ARestoreKilledBeforeItChangesTheFileKeepsBothVersions) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "restoring the version before" : "finishing the save");
        LinkedFile linked(old);
        ASSERT_TRUE(TearByAKilledSave(linked.file, kBackupSize / 2, 'n'));
        const Settled found = settle(linked.other);
        ASSERT_TRUE(found.torn);
        const std::string version = before ? found.report.before : found.report.saved;
        const ino_t inode = inode_of(linked.file);
        const pid_t pid = ::fork();
        if (pid == 0) {
            killing_inode = inode;
            writes_before_kill = 0;
            dRestoreSaveBackup(linked.file.c_str(), version.c_str(),
                               before ? dTornBefore : dTornSaved);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the restore ran through";
        const Settled again = settle(linked.file);
        ASSERT_TRUE(again.torn) << "the torn file is no longer reported";
        EXPECT_EQ(TempDir::read(again.report.before), old);
        EXPECT_EQ(TempDir::read(again.report.saved), filled(kBackupSize / 2, 'n'));
    }
}

// Where a file made without a name cannot be named (no /proc), a save makes its files under
// their names: in place and by rename it completes and leaves nothing beside the file.
TEST(SaveBackup, WhereUnnamedFilesCannotBeNamedSavesMakeTheirFilesByName) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    unnamed_files_stay_unnamed = true;
    LinkedFile linked(filled(kBackupSize, 'o'));
    EXPECT_GE(save_marks(linked.file, 1000, 'n'), 0);
    EXPECT_EQ(TempDir::read(linked.other), filled(1000, 'n'));
    std::filesystem::remove(linked.other);
    EXPECT_GE(save_marks(linked.file, 2000, 'm'), 0);
    EXPECT_EQ(TempDir::read(linked.file), filled(2000, 'm'));
    unnamed_files_stay_unnamed = false;
    EXPECT_EQ(TempDir::names_in(linked.dir.path), kJustTheFiles);
}

// The test is exact: a save that completed is never called cut short, whatever the sizes
// (a file under 4 KiB, a change within its first 4 KiB, the same size as before), after a
// Keep, after two cut saves in a row, and through either name.
TEST(SaveBackup, ACompleteSaveIsNeverCalledCutShort) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    struct Case {
        const char* name;
        size_t old_size, new_size;
    } cases[] = {{"small", 100, 60}, {"same size", 3000, 3000}, {"grows", 3000, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedFile linked(filled(c.old_size, 'o'));
        // A bottom-up picture's small edit: only the first bytes differ.
        auto edited = filled(c.new_size, 'o');
        edited[0] = 'e';
        // Two saves in a row killed after their last byte (before the cut to length, which
        // leaves a whole file where the new bytes are as long as the old), then a Keep where
        // a file is torn, then complete saves of small edits.
        const auto kill_at_cut = [](ino_t file) { truncate_kill_inode = file; };
        killed_save(linked.file, c.new_size, 'n', kill_at_cut);
        killed_save(linked.other, c.new_size, 'm', kill_at_cut);
        const Settled found = settle(linked.file);
        if (found.torn) {
            EXPECT_EQ(dKeepSaveBackup(linked.file.c_str(), found.report.before), 0);
        }
        for (const std::string& name : {linked.file, linked.other}) {
            ASSERT_EQ(dWriteTo(name.c_str(),
                               [&](OutputData* out) {
                                   return out->write(reinterpret_cast<const char*>(edited.data()),
                                                     int(edited.size()));
                               }),
                      int(edited.size()));
            EXPECT_FALSE(settle(linked.file).torn);
            EXPECT_FALSE(settle(linked.other).torn);
            EXPECT_EQ(TempDir::read(linked.other), edited);
        }
    }
}

// Keep leaves both versions to the user for good: later saves through every name and the
// openings after them ask nothing and remove neither, and a copy of a version (cp -a keeps
// its attributes) is never taken for one.
TEST(SaveBackup, KeptVersionsOutliveEverySave) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    LinkedFile linked(old);
    tear(linked);
    const Settled found = settle(linked.other);
    ASSERT_TRUE(found.torn);
    const std::string before = found.report.before, saved = found.report.saved;
    // A copy as cp -a makes it: its bytes and its attributes, the save's tag among them.
    const std::string copy = linked.dir.file("doc.bin.backup-0000000000000099");
    std::filesystem::copy_file(before, copy);
    char tag[512];
    const ssize_t size = ::getxattr(before.c_str(), dSaveFileAttribute, tag, sizeof tag);
    ASSERT_GT(size, 0);
    ::setxattr(copy.c_str(), dSaveFileAttribute, tag, size_t(size), 0);
    EXPECT_EQ(dKeepSaveBackup(linked.other.c_str(), before.c_str()), 0);
    EXPECT_EQ(save_marks(linked.other, 10, 'w'), 10);
    EXPECT_FALSE(settle(linked.file).torn);
    EXPECT_EQ(save_marks(linked.file, 12, 'v'), 12);
    EXPECT_FALSE(settle(linked.other).torn);
    EXPECT_EQ(TempDir::read(before), old);
    EXPECT_EQ(TempDir::read(saved), filled(kBackupSize, 'n'));
    EXPECT_EQ(TempDir::read(copy), old);
    // Keep after the file was saved whole since is refused: nothing is torn any more.
    EXPECT_EQ(dKeepSaveBackup(linked.other.c_str(), before.c_str()), EAGAIN);
}

// Restore is a save: it puts the chosen version in under the file's lock and removes
// nothing when the name no longer names the file it wrote (a save by rename replaced it
// meanwhile), and it never writes over a save that finished while it waited.
TEST(SaveBackup, RestoreNeverWritesIntoAReplacedFileNorOverASaveThatFinished) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    {
        LinkedFile linked(filled(kBackupSize, 'o'));
        tear(linked);
        const Settled found = settle(linked.file);
        ASSERT_TRUE(found.torn);
        const std::string before = found.report.before;
        const std::string path = linked.file;
        HeldSave restore(inode_of(linked.file), [&] {
            return dRestoreSaveBackup(path.c_str(), before.c_str(), dTornBefore);
        });
        ASSERT_TRUE(restore.arrived()) << "the restore never wrote into the file";
        const std::string replacement = linked.dir.write("new.bin", filled(7, 'r'));
        ASSERT_EQ(::rename(replacement.c_str(), linked.file.c_str()), 0);
        EXPECT_EQ(restore.status(), EAGAIN);
        EXPECT_EQ(TempDir::read(linked.file), filled(7, 'r'));
        EXPECT_EQ(TempDir::read(before), filled(kBackupSize, 'o'));
        EXPECT_EQ(TempDir::read(found.report.saved), filled(kBackupSize, 'n'));
    }
    LinkedFile linked(filled(kBackupSize, 'o'));
    tear(linked);
    const std::string before = settled_backup(linked.file);
    ASSERT_FALSE(before.empty());
    const ino_t inode = inode_of(linked.file);
    HeldSave save(inode, linked.other, 5000, 'w');
    ASSERT_TRUE(save.arrived()) << "the save never reached the file";
    int restored = -1;
    refused_locks = 0;
    std::thread restore(
        [&] { restored = dRestoreSaveBackup(linked.file.c_str(), before.c_str(), dTornBefore); });
    ASSERT_TRUE(tried_a_held_lock()) << "the restore never waited for the file";
    EXPECT_TRUE(save.release());
    restore.join();
    // Refused as saved again meanwhile, or, on a machine so busy that the save outlasted the
    // wait, as held by another program: either way nothing of the restore's went in.
    EXPECT_TRUE(restored == EAGAIN || restored == EBUSY) << restored;
    EXPECT_EQ(TempDir::read(linked.file), filled(5000, 'w'));
    // The save left both versions of the cut one to the user.
    EXPECT_EQ(TempDir::read(before), filled(kBackupSize, 'o'));
}

// A restore that fails partway (the disk full) leaves the file torn and marked: it is asked
// about again, and both versions can still be put in.
TEST(SaveBackup, AFailedRestoreKeepsBothVersions) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    LinkedFile linked(old);
    tear(linked);
    const std::string before = settled_backup(linked.file);
    ASSERT_FALSE(before.empty());
    failing_inode = inode_of(linked.file);
    writes_before_failure = 1;
    EXPECT_EQ(dRestoreSaveBackup(linked.file.c_str(), before.c_str(), dTornBefore), ENOSPC);
    EXPECT_EQ(failing_inode, 0u) << "the restore did not write";
    failing_inode = 0;
    const Settled again = settle(linked.other);
    ASSERT_TRUE(again.torn);
    EXPECT_EQ(TempDir::read(again.report.before), old);
    EXPECT_EQ(dRestoreSaveBackup(linked.other.c_str(), again.report.saved, dTornSaved), 0);
    EXPECT_EQ(TempDir::read(linked.file), filled(kBackupSize, 'n'));
}

// The mark lives on the file: a torn file is found through its other name after the folder
// of the first moved, with another state folder, and its versions are found beside the
// first name where they moved with it. A file that reuses a deleted torn file's inode has
// no mark and is asked nothing.
TEST(SaveBackup, TheMarkIsFoundThroughEveryNameFolderAndStateFolder) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    LinkedFile linked(old);
    std::filesystem::create_directory(linked.dir.path / "a");
    const std::string first = linked.dir.file("a/doc.bin");
    std::filesystem::rename(linked.file, first);
    killed_save(first, kBackupSize, 'n', arm_kill_in_write);
    std::filesystem::rename(linked.dir.path / "a", linked.dir.path / "b");
    std::filesystem::create_directory(linked.dir.path / "other-state");
    ::setenv("XDG_STATE_HOME", linked.dir.file("other-state").c_str(), 1);
    const std::string moved = linked.dir.file("b/doc.bin");
    const Settled found = settle(moved);
    ASSERT_TRUE(found.torn) << "the torn file was not found through its moved name";
    EXPECT_EQ(TempDir::read(found.report.before), old);
    // Through the other name the versions cannot be reached: the file is not called whole
    // nor changed since, both versions stay, and the message says where they were made.
    const Settled other = settle(linked.other);
    EXPECT_FALSE(other.torn);
    EXPECT_FALSE(other.report.changed);
    EXPECT_EQ(other.report.unreachable, 1);
    EXPECT_EQ(std::string(other.report.made_in), linked.dir.file("a"));
    EXPECT_EQ(save_marks(linked.other, 10, 'w'), 10);
    EXPECT_FALSE(settle(moved).torn);
    EXPECT_EQ(TempDir::read(found.report.before), old);
    EXPECT_EQ(TempDir::read(found.report.saved), filled(kBackupSize, 'n'));

    // A new file in the place of a deleted torn one.
    LinkedFile reused(old);
    tear(reused);
    const std::string left = settled_backup(reused.file);
    ASSERT_FALSE(left.empty());
    std::filesystem::remove(reused.file);
    std::filesystem::remove(reused.other);
    const std::string fresh = reused.dir.write("doc.bin", filled(50, 'f'));
    EXPECT_FALSE(settle(fresh).torn);
    EXPECT_EQ(TempDir::read(fresh), filled(50, 'f'));
    EXPECT_EQ(TempDir::read(left), old);
}

// On a file system without user attributes the mark is a record in this user's state
// folder: the torn file is found and restored through it, and the record goes with the
// mark.
TEST(SaveBackup, WithoutAttributesTheMarkLivesInTheStateFolder) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    LinkedFile linked(old);
    marks_unsupported = true;
    tear(linked);
    EXPECT_EQ(linked.records(), 1u);
    const Settled found = settle(linked.other);
    ASSERT_TRUE(found.torn);
    EXPECT_EQ(dRestoreSaveBackup(linked.file.c_str(), found.report.before, dTornBefore), 0);
    marks_unsupported = false;
    EXPECT_EQ(TempDir::read(linked.other), old);
    std::filesystem::remove(found.report.saved);
    expect_nothing_left(linked);
}

// A record in the state folder belongs to one inode: a save by rename that replaces the torn
// file (its other name gone) takes the record with the old inode; the new file asks nothing
// and names the cut save's versions once, which are the user's from then on.
TEST(SaveBackup, AStateFolderRecordGoesWithTheFileARenameReplaces) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    LinkedFile linked(filled(kBackupSize, 'o'));
    marks_unsupported = true;
    tear(linked);
    ASSERT_EQ(linked.records(), 1u);
    const Settled found = settle(linked.file);
    ASSERT_TRUE(found.torn);
    std::filesystem::remove(linked.other);
    const dFileIdentity replaced = identity_of(linked.file);
    EXPECT_EQ(save_marks(linked.file, 10, 'r'), 10);
    EXPECT_FALSE(std::filesystem::exists(
        linked.dir.path / "state/quor105/save-marks" /
        (std::to_string(replaced.device) + "-" + std::to_string(replaced.inode))));
    // The saved file's own record names the versions its save carried, until they are named.
    const Settled named = settle(linked.file);
    EXPECT_FALSE(named.torn);
    EXPECT_NE(std::string(named.report.earlier).find(found.report.before), std::string::npos);
    EXPECT_EQ(linked.records(), 0u);
    marks_unsupported = false;
    EXPECT_EQ(TempDir::read(found.report.before), filled(kBackupSize, 'o'));
    EXPECT_EQ(TempDir::read(found.report.saved), filled(kBackupSize, 'n'));
}

// Where only a record in the state folder names a save, and the file system tells no file
// apart from an earlier one on the same inode, a file holding one version whole may be a new
// one rebuilt from that version: both versions stay, named once, and nothing is asked.
TEST(SaveBackup, WhereNoFileIsToldApartARecordsWholeFileKeepsBothVersions) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const char whole : {'o', 'n'}) {
        SCOPED_TRACE(whole);
        LinkedFile linked(filled(kBackupSize, 'o'));
        marks_unsupported = true;
        births_unknown = true;
        tear(linked);
        ASSERT_EQ(linked.records(), 1u);
        const std::vector<std::string> versions = save_files(linked);
        ASSERT_EQ(versions.size(), 2u);
        // The torn file went; a file on its inode was written from a version.
        TempDir::write_to(linked.file, filled(kBackupSize, whole));
        const Settled opened = settle(linked.file);
        births_unknown = false;
        marks_unsupported = false;
        EXPECT_FALSE(opened.torn);
        EXPECT_EQ(opened.report.changed, 1);
        EXPECT_EQ(save_files(linked), versions);
        EXPECT_EQ(TempDir::read(opened.report.before), filled(kBackupSize, 'o'));
        EXPECT_EQ(TempDir::read(opened.report.saved), filled(kBackupSize, 'n'));
        EXPECT_EQ(linked.records(), 0u);
    }
}

// A mark too long for an attribute (longer than any file system keeps in one: 64 KB) goes to
// the state folder, and the shorter mark the file had goes: it would hide the new one.
TEST(SaveBackup, AMarkTooLongForAnAttributeReplacesTheOneTheFileHad) {
    LinkedFile linked(filled(100, 'o'));
    const int fd = ::open(linked.file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    dSaveMark small;
    small.save = new_save_id();
    small.temporary = small.backup = save_file_name(linked.file + ".save-1", small.save);
    ASSERT_EQ(dPutSaveMark(fd, small), 0);
    dSaveMark large = small;
    large.earlier.assign(dMaxEarlierVersions,
                         save_file_name(linked.dir.file(std::string(1300, ' ')), small.save));
    large.writing = true;
    ASSERT_EQ(dPutSaveMark(fd, large), 0);
    EXPECT_EQ(linked.records(), 1u) << "the long mark fit an attribute after all";
    dSaveMark read;
    bool found = false;
    EXPECT_EQ(dGetSaveMark(fd, &read, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_TRUE(read.writing);
    EXPECT_EQ(read.earlier.size(), dMaxEarlierVersions);
    ::close(fd);
}

// A file written since by somebody else is neither torn nor whole: it opens as it is, both
// versions stay beside it, and they are named once.
TEST(SaveBackup, AFileWrittenSinceKeepsBothVersionsAndIsToldOnce) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    LinkedFile linked(filled(kBackupSize, 'o'));
    tear(linked);
    std::ofstream(linked.other, std::ios::binary | std::ios::in) << "somebody else's bytes";
    const Settled first = settle(linked.file);
    EXPECT_FALSE(first.torn);
    EXPECT_TRUE(first.report.changed);
    EXPECT_EQ(TempDir::read(first.report.before), filled(kBackupSize, 'o'));
    EXPECT_EQ(TempDir::read(first.report.saved), filled(kBackupSize, 'n'));
    EXPECT_FALSE(settle(linked.file).report.changed);
    EXPECT_EQ(save_files(linked).size(), 2u);
}

// Nothing another user can plant is trusted: in a shared sticky folder another user can
// neither put a mark on a file it may only read nor have its own files taken for the
// versions of a file it may write; and the new bytes of a private file are never readable
// by another user, not even for a moment.
TEST(SaveBackup, NothingAnotherUserCanPlantIsTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    const auto shared = dir.path / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    ::chmod(dir.path.c_str(), 0755);
    const std::string file = (shared / "doc.bin").string();
    TempDir::write_to(file, filled(100, 'o'));
    ::chmod(file.c_str(), 0666);
    constexpr uid_t kOther = 65534;
    const std::string planted = (shared / "doc.bin.backup-0000000000000001").string();
    const std::string failures = as_user(kOther, {kOther}, [&]() -> std::string {
        TempDir::write_to(planted, filled(100, 'p'));
        TempDir::write_to(planted + "n", filled(100, 'q'));
        dSaveMark mark;
        mark.save = new_save_id();
        mark.file = identity_of(file);
        mark.writing = true;
        mark.backup = save_file_name(planted, mark.save);
        mark.temporary = save_file_name(planted + "n", mark.save);
        dDigestBuilder p, q;
        const auto pb = filled(100, 'p'), qb = filled(100, 'q');
        p.add(pb.data(), pb.size());
        q.add(qb.data(), qb.size());
        mark.old_bytes = p.finish();
        mark.new_bytes = q.finish();
        for (const std::string& name : {planted, planted + "n"})
            tag_as_save_file(name, "version", mark.save, file);
        return put_mark(file, mark) ? "" : "could not mark the shared file";
    });
    ASSERT_EQ(failures, "");
    const Settled found = settle(file);
    EXPECT_FALSE(found.torn) << "another user's files were taken for versions";
    EXPECT_NE(dRestoreSaveBackup(file.c_str(), planted.c_str(), dTornBefore), 0);
    EXPECT_EQ(TempDir::read(file), filled(100, 'o'));
    EXPECT_EQ(TempDir::read(planted), filled(100, 'p'));

    // A private file's temporary is private from the start.
    const std::string secret = (dir.path / "secret.bin").string();
    TempDir::write_to(secret, filled(10, 's'));
    ::chmod(secret.c_str(), 0600);
    mode_at_first_fchown = -1;
    EXPECT_EQ(save_marks(secret, 20, 't'), 20);
    EXPECT_EQ(mode_at_first_fchown, 0600);
}

// A link in a sticky folder that everybody may write is followed only as the kernel would:
// another user's link there cannot point a save at this user's file.
TEST(SaveBackup, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempDir dir;
    const auto shared = dir.path / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    ::chmod(dir.path.c_str(), 0755);
    const std::string target = dir.write("mine.bin", filled(10, 'm'));
    const std::string link = (shared / "doc.bin").string();
    ASSERT_EQ(as_user(65534, {65534},
                      [&]() -> std::string {
                          return ::symlink(target.c_str(), link.c_str()) == 0 ? "" : "no link";
                      }),
              "");
    EXPECT_LT(save_marks(link, 5, 'x'), 0);
    EXPECT_EQ(TempDir::read(target), filled(10, 'm'));
}

// A failed sync or rename of the backup, or of the temporary, stops the save before the
// file changes: the file keeps its bytes, carries no mark, and nothing is left.
TEST(SaveBackup, AFailedStepOfTheBackupStopsTheSaveBeforeTheFileChanges) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    for (const char* step : {"sync backup", "rename backup", "sync temporary"}) {
        SCOPED_TRACE(step);
        const auto old = filled(kBackupSize, 'o');
        LinkedFile linked(old);
        failing_step = step;
        EXPECT_LT(save_marks(linked.file, 100, 'n'), 0);
        failing_step.clear();
        EXPECT_EQ(TempDir::read(linked.other), old);
        EXPECT_FALSE(settle(linked.file).torn);
        expect_nothing_left(linked);
    }
}

// A save by a user other than root keeps the set-id bits that writing clears.
TEST(SaveBackup, ASaveByAnotherUserKeepsSetIdBits) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempDir dir;
    ::chmod(dir.path.c_str(), 0777);
    const std::string file = dir.file("tool.bin");
    const std::string failures = as_user(65534, {65534}, [&]() -> std::string {
        TempDir::write_to(file, filled(10, 'o'));
        ::chmod(file.c_str(), 02755);
        if (save_marks(file, 20, 'n') != 20) return "the save failed";
        struct stat st {};
        ::stat(file.c_str(), &st);
        return (st.st_mode & 07777) == 02755 ? "" : "mode " + std::to_string(st.st_mode & 07777);
    });
    EXPECT_EQ(failures, "");
}

// A version that cannot be opened just now (too many open files) decides nothing: the file
// stays marked and is asked about once it can be read.
TEST(SaveBackup, AVersionThatCannotBeOpenedJustNowDecidesNothing) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    LinkedFile linked(filled(kBackupSize, 'o'));
    tear(linked);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Every descriptor taken but two: the folder's listing and the file open, the
        // versions do not.
        std::vector<int> taken;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
            taken.push_back(fd);
        ::close(taken.back());
        ::close(taken[taken.size() - 2]);
        dTornFileReport report;
        ::_exit(dSettleSaveBackupsOf(linked.file.c_str(), &report) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(settle(linked.other).torn) << "a version that could not be opened lost the mark";
}

// Another user who may write a shared file can set a mark on it, but nothing that mark names
// is trusted or named to the user: the files are another user's.
TEST(SaveBackup, AMarkSetByAnotherUserNamesNothingOfTheirs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempDir dir;
    ::chmod(dir.path.c_str(), 01777);
    const std::string file = dir.write("doc.bin", filled(100, 'o'));
    ::chmod(file.c_str(), 0666);
    const std::string theirs = dir.file("doc.bin.backup-0000000000000001");
    ASSERT_EQ(as_user(65534, {65534},
                      [&]() -> std::string {
                          TempDir::write_to(theirs, filled(12, 'p'));
                          dSaveMark mark;
                          mark.save = new_save_id();
                          mark.file = identity_of(file);
                          tag_as_save_file(theirs, "version", mark.save, file);
                          mark.writing = true;
                          mark.backup = mark.temporary = save_file_name(theirs, mark.save);
                          mark.earlier = {mark.backup};
                          return put_mark(file, mark) ? "" : "could not mark the shared file";
                      }),
              "");
    const Settled found = settle(file);
    EXPECT_FALSE(found.torn);
    EXPECT_STREQ(found.report.before, "");
    EXPECT_STREQ(found.report.saved, "");
    EXPECT_STREQ(found.report.earlier, "");
    EXPECT_EQ(TempDir::read(theirs), filled(12, 'p'));
}
