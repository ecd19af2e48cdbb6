#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/xattr.h>

#include "core/io/content_digest.h"
#include "core/io/safe_save.h"
#include "core/io/save_backup.h"
#include "core/io/save_backup_record.h"
#include "core/io/stream_overloads.h"
#include "core/io/torn_file.h"
#include "support/libc_faults.h"
#include "support/libc_interposition.h"
#include "support/temp_dir.h"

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

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Saves `size` bytes of `mark` into `path`; the save's answer.
int save_marks(const std::string& path, size_t size, char mark) {
    const std::vector<unsigned char> bytes = filled(size, mark);
    return dWriteTo(path.c_str(), [&](OutputData* out) {
        return out->write(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    });
}

/// The backup dSettleSaveBackups names for `path`; empty when it names none.
std::string settled_backup(const std::string& path) {
    char backup[4096];
    return dSettleSaveBackups(path.c_str(), backup, sizeof backup) ? backup : "";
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
        const auto folder = dir.path / "state/quor105/save-backups";
        return std::filesystem::exists(folder) ? names_in(folder).size() : 0;
    }
};

/// Whether a process comes to wait for a lock (flock) on the file with inode `inode`, as
/// /proc/locks shows the waiters ("->"); false when none came in a minute.
bool waits_for_lock(ino_t inode) {
    const std::string mark = ":" + std::to_string(inode) + " ";
    for (int tries = 0; tries < 60000; ++tries) {
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);)
            if (line.find("->") != std::string::npos && line.find(mark) != std::string::npos)
                return true;
        ::usleep(1000);
    }
    return false;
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

/// A save in a forked child of `size` bytes of `mark` through `path`, held between its
/// backup and its first new byte into the file with inode `inode` until released.
class HeldSave {
  public:
    HeldSave(ino_t inode, const std::string& path, size_t size, char mark) {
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
            ::_exit(save_marks(path, size, mark) == int(size) ? 0 : 1);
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
    /// Lets the save go on and waits for it; whether it finished whole.
    bool release() {
        ::close(gate_[1]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(arrivals_[0]);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    int arrivals_[2] = {-1, -1};
    int gate_[2] = {-1, -1};
    pid_t pid_ = -1;
};

/// Tears the linked file by an in-place save of new bytes killed in its write.
void tear(const LinkedFile& linked) {
    killed_save(linked.file, kBackupSize, 'n', arm_kill_in_write);
}

/// tear(), then the backup settled through the other name; empty when none is named.
std::string tear_and_find_backup(const LinkedFile& linked) {
    tear(linked);
    return settled_backup(linked.other);
}

/// Restores `backup` through the name `through`: both names hold `old` again.
void expect_restored(const LinkedFile& linked, const std::string& through,
                     const std::string& backup, const std::vector<unsigned char>& old) {
    EXPECT_EQ(dRestoreSaveBackup(through.c_str(), backup.c_str()), 0);
    EXPECT_EQ(TempDir::read(linked.other), old);
    EXPECT_EQ(TempDir::read(linked.file), old);
}

const std::vector<std::string> kJustTheFiles = {"doc.bin", "link", "state"};

/// Nothing is left beside the file or in the records but the file and its folders.
void expect_nothing_left(const LinkedFile& linked) {
    EXPECT_EQ(names_in(linked.dir.path), kJustTheFiles);
    EXPECT_EQ(linked.records(), 0u);
}

} // namespace

// A kill at each step of an in-place save leaves the old bytes, the new bytes, or a torn
// file whose whole backup is found through every name; the backups of whole files and the
// half-copied ones are removed without a word.
TEST(SaveBackup, AKilledInPlaceSaveLeavesAWholeFileOrAWholeBackupFoundThroughEveryName) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    enum class Left { old_bytes, torn, new_bytes };
    struct Case {
        const char* moment;
        void (*arm)(ino_t file);
        Left left;
    } cases[] = {
        {"during the backup's copy", [](ino_t) { backup_writes_before_kill = 2; }, Left::old_bytes},
        {"during the write", arm_kill_in_write, Left::torn},
        {"after the write", [](ino_t) { kill_at_backup_removal = true; }, Left::new_bytes},
    };
    const auto old = filled(kBackupSize, 'o');
    const auto new_bytes = filled(kBackupSize, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        LinkedFile linked(old);
        killed_save(linked.file, kBackupSize, 'n', c.arm);
        const auto left = TempDir::read(linked.file);
        if (c.left == Left::torn) {
            EXPECT_NE(left, old);
            EXPECT_NE(left, new_bytes);
            // Through the other name first: the backup lies beside the name that was saved.
            const std::string backup = settled_backup(linked.other);
            ASSERT_FALSE(backup.empty()) << "the torn file's backup is not reported";
            EXPECT_EQ(TempDir::read(backup), old);
            EXPECT_EQ(settled_backup(linked.file), backup);
            EXPECT_EQ(dRestoreSaveBackup(linked.other.c_str(), backup.c_str()), 0);
        } else {
            EXPECT_EQ(left, c.left == Left::old_bytes ? old : new_bytes);
            EXPECT_EQ(settled_backup(linked.other), "");
            EXPECT_EQ(settled_backup(linked.file), "");
        }
        EXPECT_EQ(TempDir::read(linked.other), c.left == Left::new_bytes ? new_bytes : old);
        expect_nothing_left(linked);
    }
}

// A complete save through any name ends what an interrupted one left through another; a
// backup that changed after it was made (somebody saved into it) is neither offered,
// restored nor removed.
TEST(SaveBackup, ACompleteSaveThroughAnyNameEndsTheBackupButNeverOneThatChanged) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    {
        LinkedFile linked(old);
        tear(linked);
        EXPECT_EQ(save_marks(linked.other, 10, 'w'), 10);
        EXPECT_EQ(settled_backup(linked.file), "");
        EXPECT_EQ(TempDir::read(linked.file), filled(10, 'w'));
        expect_nothing_left(linked);
    }
    LinkedFile linked(old);
    tear(linked);
    const std::string backup = settled_backup(linked.file);
    ASSERT_FALSE(backup.empty());
    const auto torn = TempDir::read(linked.file);
    linked.dir.write(std::filesystem::path(backup).filename().string(), filled(20, 'u'));
    EXPECT_EQ(dRestoreSaveBackup(linked.file.c_str(), backup.c_str()), ESTALE);
    EXPECT_EQ(TempDir::read(linked.file), torn);
    EXPECT_EQ(settled_backup(linked.other), "");
    EXPECT_EQ(save_marks(linked.file, 10, 'w'), 10);
    EXPECT_EQ(TempDir::read(backup), filled(20, 'u'));
}

// While an in-place save runs, its backup is no leftover: another process neither reports
// nor removes it.
TEST(SaveBackup, TheBackupOfASaveThatRunsIsLeftToIt) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    LinkedFile linked(filled(kBackupSize, 'o'));
    HeldSave save(inode_of(linked.file), linked.file, kBackupSize, 'n');
    ASSERT_TRUE(save.arrived()) << "the save never reached the file";
    // The save holds the file between its backup and its first new byte.
    std::vector<std::string> beside = names_in(linked.dir.path);
    const auto backup = std::find_if(beside.begin(), beside.end(), [](const std::string& name) {
        return name.starts_with("doc.bin.backup-") && !name.ends_with(".part");
    });
    ASSERT_NE(backup, beside.end()) << "no whole backup while the save runs";
    EXPECT_EQ(settled_backup(linked.other), "");
    EXPECT_EQ(settled_backup(linked.file), "");
    EXPECT_TRUE(std::filesystem::exists(linked.dir.path / *backup));
    EXPECT_EQ(linked.records(), 2u); // its temporary's and its backup's
    EXPECT_TRUE(save.release());
    EXPECT_EQ(TempDir::read(linked.other), filled(kBackupSize, 'n'));
    EXPECT_EQ(linked.records(), 0u);
}

// Opening a file removes the temporaries of its interrupted saves that no save holds, and
// only what a save of ours marked as its own: a file of the user's with a name of the same
// shape stays.
TEST(SaveBackup, TemporariesOfInterruptedSavesGoWhenTheFileOpens) {
    LinkedFile linked(filled(16, 'o'));
    const std::vector<std::string> stale = {"doc.bin.save-4242-0", "doc.bin.backup-4242-1.part"};
    for (const std::string& name : stale) {
        linked.dir.write(name, filled(8, 's'));
        ::setxattr(linked.dir.file(name).c_str(), dSaveFileAttribute, "temporary", 9, 0);
    }
    const std::vector<std::string> kept = {"doc.bin.save-77-3",    "doc.bin.save-notes",
                                           "other.bin.save-1-2",   "doc.bin.backup-1-1",
                                           "doc.bin.save-2024-06", "doc.bin.backup-2025-1.part"};
    for (const std::string& name : kept)
        linked.dir.write(name, filled(8, 'k'));
    ::setxattr(linked.dir.file(kept[0]).c_str(), dSaveFileAttribute, "temporary", 9, 0);
    const int busy = ::open(linked.dir.file(kept[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    EXPECT_EQ(settled_backup(linked.file), "");
    ::close(busy);
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(linked.dir.path / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(linked.dir.path / name)) << name;
}

// A save killed while it wrote its temporary, through one name of a hard-linked file, leaves
// the temporary beside that name; opening the file through another name removes it.
TEST(SaveBackup, AKilledSavesTemporaryGoesWhenTheFileOpensThroughAnotherName) {
    LinkedFile linked(filled(16, 'o'));
    const pid_t pid = ::fork();
    if (pid == 0) {
        dSafeSave save(linked.file.c_str());
        const bool written = ::write(save.descriptor(), "half", 4) == 4;
        ::_exit(written ? 0 : 1); // no commit, no clean-up: as a kill leaves it
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(names_in(linked.dir.path).size(), 4u) << "the temporary was not left";
    EXPECT_EQ(settled_backup(linked.other), "");
    expect_nothing_left(linked);
}

// Keep keeps: a backup the user kept survives later complete saves of the file through any
// name and the openings after them, until it is restored.
TEST(SaveBackup, ABackupTheUserKeptSurvivesLaterSaves) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    LinkedFile linked(old);
    const std::string backup = tear_and_find_backup(linked);
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(dKeepSaveBackup(linked.other.c_str(), backup.c_str()), 0);
    EXPECT_EQ(save_marks(linked.other, 10, 'w'), 10);
    EXPECT_EQ(save_marks(linked.file, 12, 'v'), 12);
    EXPECT_EQ(settled_backup(linked.other), ""); // the file is whole: nothing to ask
    EXPECT_EQ(settled_backup(linked.file), "");
    EXPECT_EQ(TempDir::read(backup), old);
    // Without the mark the same saves and openings end it: the file was saved whole since.
    LinkedFile unkept(old);
    const std::string left = tear_and_find_backup(unkept);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(save_marks(unkept.other, 10, 'w'), 10);
    EXPECT_TRUE(std::filesystem::exists(left)) << "a save removed a backup it did not make";
    EXPECT_EQ(settled_backup(unkept.file), "");
    EXPECT_FALSE(std::filesystem::exists(left));
}

// Restore writes only over the torn bytes the user was asked about: a save that finished
// meanwhile, even one that held the file while the restore began, is never overwritten.
TEST(SaveBackup, RestoreNeverOverwritesASaveThatFinishedMeanwhile) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    LinkedFile linked(filled(kBackupSize, 'o'));
    const std::string backup = tear_and_find_backup(linked);
    ASSERT_FALSE(backup.empty());
    // Another process saves the file whole and holds it, between its own backup and its
    // first new byte, while the restore starts.
    const ino_t inode = inode_of(linked.file);
    HeldSave save(inode, linked.other, 5000, 'w');
    ASSERT_TRUE(save.arrived()) << "the save never reached the file";
    int restored = -1;
    std::thread restore(
        [&] { restored = dRestoreSaveBackup(linked.file.c_str(), backup.c_str()); });
    ASSERT_TRUE(waits_for_lock(inode)) << "the restore never waited for the file";
    EXPECT_TRUE(save.release());
    restore.join();
    EXPECT_EQ(restored, EAGAIN);
    EXPECT_EQ(TempDir::read(linked.file), filled(5000, 'w'));
    EXPECT_TRUE(std::filesystem::exists(backup));
    // Once the file is settled again, the backup of the superseded version goes.
    EXPECT_EQ(settled_backup(linked.file), "");
    EXPECT_EQ(linked.records(), 0u);
}

// A restore that fails partway (the disk full) keeps the backup and its record: the file
// is asked about again, and the backup can still be restored.
TEST(SaveBackup, AFailedRestoreKeepsTheBackupAndItsRecord) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    LinkedFile linked(old);
    const std::string backup = tear_and_find_backup(linked);
    ASSERT_FALSE(backup.empty());
    const size_t records = linked.records();
    failing_inode = inode_of(linked.file);
    writes_before_failure = 1;
    EXPECT_EQ(dRestoreSaveBackup(linked.file.c_str(), backup.c_str()), ENOSPC);
    EXPECT_EQ(failing_inode, 0u) << "the restore did not write";
    failing_inode = 0;
    EXPECT_EQ(TempDir::read(backup), old);
    EXPECT_EQ(linked.records(), records);
    EXPECT_EQ(settled_backup(linked.other), backup);
    expect_restored(linked, linked.other, backup, old);
}

// Two saves cut short in a row: the newest backup holds the first save's torn bytes; the
// one offered is the last whole version, and one Restore brings it back.
TEST(SaveBackup, TwoCutSavesInARowOfferTheLastWholeVersion) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    LinkedFile linked(old);
    const std::string first = tear_and_find_backup(linked);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(dKeepSaveBackup(linked.other.c_str(), first.c_str()), 0);
    const auto torn_once = TempDir::read(linked.file);
    killed_save(linked.other, kBackupSize, 'm', arm_kill_in_write);
    dTornFileReport report;
    ASSERT_TRUE(dSettleSaveBackupsOf(linked.file.c_str(), &report));
    EXPECT_EQ(report.cut_saves, 2);
    EXPECT_EQ(std::string(report.backup), first);
    EXPECT_EQ(TempDir::read(report.backup), old);
    EXPECT_NE(std::string(report.newest), first);
    EXPECT_EQ(TempDir::read(report.newest), torn_once);
    EXPECT_EQ(dRestoreSaveBackup(linked.file.c_str(), report.newest), ENOENT);
    expect_restored(linked, linked.file, first, old);
    expect_nothing_left(linked);
}

// A torn file is found without its record: its folder moved (the record names the old
// place), the record in another user's state folder, or a state folder that cannot be read
// (which is told). The backup is readable by whoever may read the file.
TEST(SaveBackup, ATornFileIsFoundBesideItsNameWithoutItsRecord) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    {
        LinkedFile linked(old);
        ::chmod(linked.file.c_str(), 0664);
        tear(linked);
        std::filesystem::rename(linked.dir.path / "link", linked.dir.path / "moved");
        std::filesystem::create_directory(linked.dir.path / "sub");
        std::filesystem::rename(linked.file, linked.dir.path / "sub/doc.bin");
        std::string backup_name;
        for (const std::string& name : names_in(linked.dir.path))
            if (name.starts_with("doc.bin.backup-")) backup_name = name;
        ASSERT_FALSE(backup_name.empty());
        std::filesystem::rename(linked.dir.path / backup_name,
                                linked.dir.path / "sub" / backup_name);
        const std::string moved = linked.dir.file("sub/doc.bin");
        const std::string backup = linked.dir.file("sub/" + backup_name);
        struct stat st {};
        ::stat(backup.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0664u) << "the backup is not readable as the file is";
        EXPECT_EQ(settled_backup(moved), backup);
        EXPECT_EQ(dRestoreSaveBackup(moved.c_str(), backup.c_str()), 0);
        EXPECT_EQ(TempDir::read(linked.dir.file("moved/other.bin")), old);
    }
    LinkedFile linked(old);
    tear(linked);
    // Another user's state folder, and then one that cannot be read.
    std::filesystem::create_directory(linked.dir.path / "elsewhere");
    ::setenv("XDG_STATE_HOME", linked.dir.file("elsewhere").c_str(), 1);
    const std::string backup = settled_backup(linked.file);
    EXPECT_FALSE(backup.empty());
    linked.dir.write("not a folder", filled(1, 'x'));
    ::setenv("XDG_STATE_HOME", linked.dir.file("not a folder").c_str(), 1);
    dTornFileReport report;
    EXPECT_TRUE(dSettleSaveBackupsOf(linked.file.c_str(), &report));
    EXPECT_EQ(std::string(report.backup), backup);
    EXPECT_EQ(report.state_error, ENOTDIR);
    EXPECT_EQ(std::string(report.state_folder),
              linked.dir.file("not a folder") + "/quor105/save-backups");
}

// A record of an earlier file is never applied to a new one that has its inode number: the
// birth times tell them apart, and where the file system keeps none, the new file's bytes
// (not of the shape the save would have left) do; a plain save of the new file leaves the
// other file's backup.
TEST(SaveBackup, ARecordOfAnEarlierFileIsNeverAppliedToANewOne) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    LinkedFile linked(old);
    ASSERT_FALSE(tear_and_find_backup(linked).empty()); // and the killed save's temporary goes
    const auto folder = linked.dir.path / "state/quor105/save-backups";
    ASSERT_EQ(names_in(folder).size(), 1u);
    std::filesystem::path record_path = folder / names_in(folder)[0];
    const auto text = TempDir::read(record_path.string());
    dSaveBackupRecord record;
    ASSERT_TRUE(dParseSaveBackupRecord(std::string(text.begin(), text.end()), &record));
    const auto rewrite = [&](const dSaveBackupRecord& changed) {
        const std::string bytes = dSaveBackupRecordText(changed);
        linked.dir.write(std::filesystem::relative(record_path, linked.dir.path).string(),
                         std::vector<unsigned char>(bytes.begin(), bytes.end()));
        // The backup carries the same record.
        ::setxattr(changed.backup.c_str(), dBackupRecordAttribute, bytes.data(), bytes.size(), 0);
    };
    // Born at another moment: another file.
    dSaveBackupRecord born_else = record;
    born_else.file.birth_nanoseconds ^= 1;
    born_else.file.birth_seconds += 1;
    if (record.file.birth_seconds != 0) {
        rewrite(born_else);
        EXPECT_EQ(settled_backup(linked.file), "");
        EXPECT_TRUE(std::filesystem::exists(record.backup));
    }
    // No birth time and no generation: the bytes decide. A new file of the old size with
    // other bytes is not the torn one, and its save and opening leave the backup.
    const std::string fresh = linked.dir.write("fresh.bin", filled(kBackupSize, 'f'));
    dSaveBackupRecord unknown = record;
    ASSERT_EQ(dIdentityOfPath(fresh.c_str(), &unknown.file), 0);
    unknown.file.birth_seconds = unknown.file.birth_nanoseconds = 0;
    unknown.file.has_generation = false;
    // The record is filed under the new file's device and inode, as the earlier file's was.
    std::filesystem::remove(record_path);
    record_path = folder / (std::to_string(unknown.file.device) + "-" +
                            std::to_string(unknown.file.inode) + "-1-1");
    rewrite(unknown);
    EXPECT_EQ(settled_backup(fresh), "");
    EXPECT_NE(dRestoreSaveBackup(fresh.c_str(), record.backup.c_str()), 0);
    EXPECT_EQ(TempDir::read(fresh), filled(kBackupSize, 'f'));
    EXPECT_EQ(save_marks(fresh, 10, 'w'), 10);
    EXPECT_EQ(settled_backup(fresh), "");
    EXPECT_EQ(TempDir::read(record.backup), old);
}

// Who tells two files with one device and inode apart: a birth time or a generation known
// on both sides; one known on one side only proves nothing.
TEST(SaveBackup, TheIdentityRuleComparesBirthTimesAndGenerations) {
    dFileIdentity a;
    a.device = 8;
    a.inode = 12;
    dFileIdentity b = a;
    EXPECT_TRUE(a.same_file(b));
    EXPECT_FALSE(a.proven_same(b));
    a.birth_seconds = b.birth_seconds = 1000;
    EXPECT_TRUE(a.proven_same(b));
    b.birth_nanoseconds = 5;
    EXPECT_FALSE(a.same_file(b));
    b = a;
    b.birth_seconds = 0;
    EXPECT_TRUE(a.same_file(b));
    EXPECT_FALSE(a.proven_same(b));
    a.has_generation = b.has_generation = true;
    a.generation = 3;
    b.generation = 3;
    EXPECT_TRUE(a.proven_same(b));
    b.generation = 4;
    EXPECT_FALSE(a.same_file(b));
    b = a;
    b.inode = 13;
    EXPECT_FALSE(a.same_file(b));
}

// The digest reads every byte: files that differ only in the last byte of a partial block
// differ, and a file torn only there is torn.
TEST(SaveBackup, TheDigestCoversTheLastPartialBlock) {
    for (const size_t size : {size_t(1), size_t(33), size_t(300001)}) {
        std::vector<unsigned char> bytes = filled(size, 'o');
        dDigestBuilder whole;
        whole.add(bytes.data(), bytes.size());
        bytes.back() = 'x';
        dDigestBuilder last;
        last.add(bytes.data(), bytes.size());
        EXPECT_NE(whole.finish(), last.finish()) << size;
    }
    // The new bytes written but for the last one, which is still the old one.
    const auto old = filled(300001, 'o');
    auto torn = filled(300001, 'n');
    torn.back() = 'o';
    TempDir dir;
    const std::string file = dir.write("file", torn), backup = dir.write("backup", old);
    const std::string source = dir.write("new", filled(300001, 'n'));
    dSaveBackupRecord record;
    const int from = ::open(source.c_str(), O_RDONLY), at = ::open(file.c_str(), O_RDONLY);
    const int kept = ::open(backup.c_str(), O_RDONLY);
    dContentDigest now;
    ASSERT_EQ(dDigestOfFile(kept, &record.old_bytes), 0);
    ASSERT_EQ(dDigestOfNewBytes(from, &record), 0);
    ASSERT_EQ(dDigestOfFile(at, &now), 0);
    EXPECT_NE(now, record.new_bytes);
    EXPECT_TRUE(dTornBy(record, at, kept));
    ::close(from);
    ::close(at);
    ::close(kept);
}

// The order of the syncs and names of an in-place save decides what a power loss leaves:
// the record is synced and named before the backup takes its name, the backup is whole and
// named before the file is touched, and it goes before its record.
TEST(SaveBackup, AnInPlaceSaveSyncsAndNamesItsFilesInOrder) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    LinkedFile linked(filled(kBackupSize, 'o'));
    events.clear();
    recording = true;
    const int saved = save_marks(linked.file, kBackupSize, 'n');
    recording = false;
    EXPECT_EQ(saved, int(kBackupSize));
    EXPECT_EQ(events, (std::vector<std::string>{
                          "sync record", "rename record", "sync folder", // the temporary's record
                          "sync temporary",                              // the new bytes
                          "sync backup",                                 // the old bytes copied
                          "sync record", "rename record", "sync folder", // the backup's record
                          "sync backup", "rename backup", "sync folder", // the backup named
                          "sync file",                                   // the new bytes written
                          "remove backup", "remove record",              // the backup, its record
                          "remove temporary", "remove record"}));        // the temporary's
}

// A record written by an earlier version of the program (without generation, prefixes or
// mark, and with no record on the backup) still leads to its backup.
TEST(SaveBackup, ARecordOfTheFirstVersionStillLeadsToItsBackup) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    LinkedFile linked(old);
    const std::string backup = tear_and_find_backup(linked);
    ASSERT_FALSE(backup.empty());
    const auto folder = linked.dir.path / "state/quor105/save-backups";
    ASSERT_EQ(names_in(folder).size(), 1u);
    const std::string name = names_in(folder)[0];
    const auto text = TempDir::read((folder / name).string());
    dSaveBackupRecord record;
    ASSERT_TRUE(dParseSaveBackupRecord(std::string(text.begin(), text.end()), &record));
    char first[1024];
    std::snprintf(first, sizeof first,
                  "quor105 save backup 1\ndevice %llu\ninode %llu\nbirth %lld %lld\nold %llu "
                  "%016llx\nnew %llu %016llx\nbackup %s\n",
                  (unsigned long long)record.file.device, (unsigned long long)record.file.inode,
                  (long long)record.file.birth_seconds, (long long)record.file.birth_nanoseconds,
                  (unsigned long long)record.old_bytes.size,
                  (unsigned long long)record.old_bytes.hash,
                  (unsigned long long)record.new_bytes.size,
                  (unsigned long long)record.new_bytes.hash, backup.c_str());
    linked.dir.write("state/quor105/save-backups/" + name,
                     std::vector<unsigned char>(first, first + std::strlen(first)));
    ::removexattr(backup.c_str(), dBackupRecordAttribute);
    EXPECT_EQ(settled_backup(linked.file), backup);
    expect_restored(linked, linked.file, backup, old);
}

// A restore cut short leaves the file torn by the restore: the backup offered is still the
// last whole version, and a second restore brings it back.
TEST(SaveBackup, ARestoreCutShortStillOffersTheLastWholeVersion) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    const auto old = filled(kBackupSize, 'o');
    LinkedFile linked(old);
    const std::string backup = tear_and_find_backup(linked);
    ASSERT_FALSE(backup.empty());
    const auto torn = TempDir::read(linked.file);
    const ino_t inode = inode_of(linked.file);
    const pid_t pid = ::fork();
    if (pid == 0) {
        killing_inode = inode;
        writes_before_kill = 1;
        ::_exit(dRestoreSaveBackup(linked.other.c_str(), backup.c_str()));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the restore was not killed";
    const auto left = TempDir::read(linked.file);
    EXPECT_NE(left, torn);
    EXPECT_NE(left, old);
    dTornFileReport report;
    ASSERT_TRUE(dSettleSaveBackupsOf(linked.file.c_str(), &report));
    EXPECT_EQ(std::string(report.backup), backup);
    EXPECT_EQ(report.cut_saves, 2);
    EXPECT_EQ(TempDir::read(report.newest), torn);
    expect_restored(linked, linked.file, backup, old);
    EXPECT_EQ(names_in(linked.dir.path), kJustTheFiles);
}
