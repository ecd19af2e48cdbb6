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
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/io/save_backup.h"
#include "core/io/stream_overloads.h"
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

/// Kills the saving process after its second write into `file`: the file is torn.
void arm_kill_in_write(ino_t file) {
    killing_inode = file;
    writes_before_kill = 2;
}

/// Runs `arm` in a forked child, then an in-place save of `mark` bytes into `path`; the
/// child is expected to die by SIGKILL on the way.
void killed_save(const std::string& path, size_t size, char mark, void (*arm)(ino_t file)) {
    const ino_t file = inode_of(path);
    const pid_t pid = ::fork();
    if (pid == 0) {
        arm(file);
        save_marks(path, size, mark);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed";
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
        EXPECT_EQ(names_in(linked.dir.path),
                  (std::vector<std::string>{"doc.bin", "link", "state"}));
        EXPECT_EQ(linked.records(), 0u);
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
        killed_save(linked.file, kBackupSize, 'n', arm_kill_in_write);
        EXPECT_EQ(save_marks(linked.other, 10, 'w'), 10);
        EXPECT_EQ(settled_backup(linked.file), "");
        EXPECT_EQ(TempDir::read(linked.file), filled(10, 'w'));
        EXPECT_EQ(names_in(linked.dir.path),
                  (std::vector<std::string>{"doc.bin", "link", "state"}));
        EXPECT_EQ(linked.records(), 0u);
    }
    LinkedFile linked(old);
    killed_save(linked.file, kBackupSize, 'n', arm_kill_in_write);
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
    int arrivals[2], gate[2];
    ASSERT_EQ(::pipe(arrivals), 0);
    ASSERT_EQ(::pipe(gate), 0);
    const ino_t inode = inode_of(linked.file);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(arrivals[0]);
        ::close(gate[1]);
        held_inode = inode;
        held_arrived = arrivals[1];
        held_go = gate[0];
        ::_exit(save_marks(linked.file, kBackupSize, 'n') == int(kBackupSize) ? 0 : 1);
    }
    ::close(arrivals[1]);
    ::close(gate[0]);
    char mark = 0;
    ASSERT_EQ(::read(arrivals[0], &mark, 1), 1) << "the save never reached the file";
    // The save holds the file between its backup and its first new byte.
    std::vector<std::string> beside = names_in(linked.dir.path);
    const auto backup = std::find_if(beside.begin(), beside.end(), [](const std::string& name) {
        return name.starts_with("doc.bin.backup-") && !name.ends_with(".part");
    });
    ASSERT_NE(backup, beside.end()) << "no whole backup while the save runs";
    EXPECT_EQ(settled_backup(linked.other), "");
    EXPECT_EQ(settled_backup(linked.file), "");
    EXPECT_TRUE(std::filesystem::exists(linked.dir.path / *backup));
    EXPECT_EQ(linked.records(), 1u);
    ::close(gate[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(arrivals[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(TempDir::read(linked.other), filled(kBackupSize, 'n'));
    EXPECT_EQ(linked.records(), 0u);
}

// Opening a file removes the temporaries of its interrupted saves that no save holds.
TEST(SaveBackup, TemporariesOfInterruptedSavesGoWhenTheFileOpens) {
    LinkedFile linked(filled(16, 'o'));
    const std::vector<std::string> stale = {"doc.bin.save-4242-0", "doc.bin.backup-4242-1.part"};
    for (const std::string& name : stale)
        linked.dir.write(name, filled(8, 's'));
    const std::vector<std::string> kept = {"doc.bin.save-77-3", "doc.bin.save-notes",
                                           "other.bin.save-1-2", "doc.bin.backup-1-1"};
    for (const std::string& name : kept)
        linked.dir.write(name, filled(8, 'k'));
    const int busy = ::open(linked.dir.file(kept[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    EXPECT_EQ(settled_backup(linked.file), "");
    ::close(busy);
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(linked.dir.path / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(linked.dir.path / name)) << name;
}
