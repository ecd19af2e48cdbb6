#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/io/stream_overloads.h"
#include "core/safe_save/file_metadata.h"
#include "core/safe_save/save_mark.h"
#include "support/as_user.h"
#include "support/libc_faults_impl.h"
#include "support/libc_interposition.h"
#include "support/save_plants.h"
#include "support/temp_dir.h"

namespace {

struct Carrier : dStatusBase {};

int write_new(OutputData* out) {
    return out->write("new", 3);
}

std::vector<unsigned char> bytes(const char* text) {
    return {text, text + std::char_traits<char>::length(text)};
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

struct stat status_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

/// The extended attribute's bytes; empty when the file has none of that name.
std::vector<char> attribute(const std::string& path, const char* name) {
    std::vector<char> value(4096);
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    value.resize(n > 0 ? size_t(n) : 0);
    return value;
}

/// An access ACL in the kernel's form that gives user 4242 read and write beside the
/// owner, with the mask limiting the group to reading.
std::vector<char> acl_with_extra_user() {
    struct Entry {
        uint16_t tag, perm;
        uint32_t id;
    };
    const Entry entries[] = {
        {0x01, 6, ~0u}, {0x02, 6, 4242}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
    std::vector<char> bytes(4 + sizeof entries);
    const uint32_t version = 2;
    std::memcpy(bytes.data(), &version, 4);
    std::memcpy(bytes.data() + 4, entries, sizeof entries);
    return bytes;
}

size_t entries(const std::filesystem::path& folder) {
    return size_t(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()));
}

/// Writes `size` bytes of `mark` through the save of `path`; the save's answer.
int save_filled(const std::string& path, size_t size, char mark) {
    const std::string fill(size, mark);
    return dWriteTo(path.c_str(),
                    [&](OutputData* out) { return out->write(fill.data(), int(fill.size())); });
}

} // namespace

TEST(SafeSave, TargetsTheUserCannotWriteAreRefusedAndLeftAsTheyAre) {
    TempDir dir;
    Carrier carrier;
    // Mode bits decide even for root, who could write either anyway.
    const auto file = dir.write("read-only.bin", bytes("old"));
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(dWriteTo(file.c_str(), write_new, &carrier), dErrOpen);
    EXPECT_EQ(carrier.error(), dErrOpen);
    EXPECT_EQ(TempDir::read(file), bytes("old"));
    EXPECT_EQ(mode_of(file), 0444u);

    const auto folder = dir.path / "read-only folder";
    std::filesystem::create_directory(folder);
    const auto inside = (folder / "inside.bin").string();
    std::ofstream(inside) << "old";
    ::chmod(folder.c_str(), 0555);
    EXPECT_EQ(dWriteTo(inside.c_str(), write_new, &carrier), dErrOpen);
    EXPECT_EQ(dWriteTo((folder / "new.bin").c_str(), write_new, &carrier), dErrOpen);
    EXPECT_EQ(TempDir::read(inside), bytes("old"));
    EXPECT_EQ(entries(folder), 1u);
    ::chmod(folder.c_str(), 0755);
}

TEST(SafeSave, ReplacedFilesKeepTheirModeAndNewFilesFollowTheUmask) {
    TempDir dir;
    Carrier carrier;
    const auto file = dir.write("private.bin", bytes("old"));
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(dWriteTo(file.c_str(), write_new, &carrier), 3);
    EXPECT_EQ(mode_of(file), 0600u);

    const mode_t old_mask = ::umask(027);
    const auto fresh = dir.file("fresh.bin");
    EXPECT_EQ(dWriteTo(fresh.c_str(), write_new, &carrier), 3);
    ::umask(old_mask);
    EXPECT_EQ(mode_of(fresh), 0640u);
}

// A new file's bytes are nobody else's until they are whole: its temporary is private while
// it is written, and the saved file has what the umask, or the folder's default ACL, gives a
// file made openly there.
TEST(SafeSave, ANewFileIsPrivateUntilItHasItsMode) {
    TempDir dir;
    const mode_t old_mask = ::umask(022);
    {
        const auto fresh = dir.file("fresh.bin");
        dSafeSave save(fresh.c_str());
        ASSERT_GE(save.descriptor(), 0);
        struct stat st {};
        ::fstat(save.descriptor(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        ASSERT_EQ(::write(save.descriptor(), "new", 3), 3);
        EXPECT_EQ(save.commit(), dOk);
        EXPECT_EQ(mode_of(fresh), 0644u);
    }
    const auto shared = dir.path / "shared";
    std::filesystem::create_directory(shared);
    const std::vector<char> acl = acl_with_extra_user();
    if (::setxattr(shared.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) == 0) {
        const auto open_file = (shared / "made openly.bin").string();
        ::close(::open(open_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
        const auto saved = (shared / "saved.bin").string();
        Carrier carrier;
        EXPECT_EQ(dWriteTo(saved.c_str(), write_new, &carrier), 3);
        EXPECT_EQ(mode_of(saved), mode_of(open_file));
        EXPECT_EQ(attribute(saved, "system.posix_acl_access"),
                  attribute(open_file, "system.posix_acl_access"));
    }
    ::umask(old_mask);
}

TEST(SafeSave, SymbolicLinksAreWrittenThroughToTheirTarget) {
    TempDir dir;
    Carrier carrier;
    std::filesystem::create_directory(dir.path / "real");
    std::filesystem::create_directory(dir.path / "links");
    const auto real = dir.write("real/picture.bin", bytes("old"));
    // A relative link to a relative link, each resolved from its own folder.
    std::filesystem::create_symlink("../real/picture.bin", dir.path / "links" / "first");
    std::filesystem::create_symlink("first", dir.path / "links" / "second");
    const auto second = dir.file("links/second");
    EXPECT_EQ(dWriteTo(second.c_str(), write_new, &carrier), 3);
    EXPECT_TRUE(std::filesystem::is_symlink(second));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "links" / "first"));
    EXPECT_EQ(TempDir::read(real), bytes("new"));
    EXPECT_EQ(entries(dir.path / "links"), 2u);
    EXPECT_EQ(entries(dir.path / "real"), 1u);

    // A link whose file does not exist yet creates that file.
    std::filesystem::create_symlink(dir.path / "real" / "later.bin", dir.path / "dangling");
    EXPECT_EQ(dWriteTo(dir.file("dangling").c_str(), write_new, &carrier), 3);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "dangling"));
    EXPECT_EQ(TempDir::read(dir.file("real/later.bin")), bytes("new"));

    std::filesystem::create_symlink("loop", dir.path / "loop");
    EXPECT_EQ(dWriteTo(dir.file("loop").c_str(), write_new, &carrier), dErrOpen);
}

TEST(SafeSave, TemporariesLeftByACrashAreRemovedByTheNextSave) {
    TempDir dir;
    Carrier carrier;
    const auto file = dir.write("doc.bin", bytes("old"));
    const auto other = dir.write("other.bin", bytes("other"));
    const dSaveId save = new_save_id();
    // What a save of this user's leaves carries its tag for this file and folder; a file of
    // the user's with a name of the same shape does not, and stays, and so does a temporary
    // of another file's copied here (cp -a keeps the tag).
    const auto stale = [&](const char* name, const char* kind, const std::string& target) {
        const std::string path = dir.write(name, bytes("stale"));
        EXPECT_TRUE(tag_as_save_file(path, kind, save, target));
        return path;
    };
    const std::string left[] = {stale("doc.bin.save-00000000000000a1", "temporary", file),
                                stale("doc.bin.backup-00000000000000b2.part", "part", file)};
    // A save in progress holds its temporary locked; names of other kinds are not ours.
    const auto busy = stale("doc.bin.save-00000000000000c3", "temporary", file);
    const auto copied = stale("doc.bin.save-00000000000000d4", "temporary", other);
    const auto version = stale("doc.bin.backup-00000000000000e5", "version", file);
    const int busy_fd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(busy_fd, LOCK_EX), 0);
    const char* kept[] = {"doc.bin.save-notes", "doc.bin.save-1-17", "other.bin.save-1-2",
                          "doc.bin.save-00000000000000A1"};
    for (const char* name : kept)
        dir.write(name, bytes("keep"));

    EXPECT_EQ(dWriteTo(file.c_str(), write_new, &carrier), 3);
    ::close(busy_fd);
    for (const std::string& path : left)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const std::string& path : {busy, copied, version})
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    for (const char* name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
    // The saved file does not keep the tag of the temporary it was.
    EXPECT_TRUE(attribute(file, dSaveFileAttribute).empty());
}

// A save's temporary has no name until the commit: a process that dies while it writes the
// new bytes leaves nothing beside the file, also where no tag could mark a leftover as ours.
TEST(SafeSave, ASaveKilledWhileItWritesLeavesNothingBehind) {
    TempDir dir;
    const auto file = dir.write("doc.bin", bytes("old"));
    const pid_t pid = ::fork();
    if (pid == 0) {
        dSafeSave save(file.c_str());
        if (save.descriptor() >= 0 && ::write(save.descriptor(), "new", 3) == 3) ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(TempDir::names_in(dir.path), std::vector<std::string>{"doc.bin"});
    EXPECT_EQ(TempDir::read(file), bytes("old"));
}

// A file its owner may write but not read is saved all the same: only its mark, which
// cannot be read, is left unsettled.
TEST(SafeSave, AFileTheUserMayWriteButNotReadIsSaved) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempDir dir;
    ::chmod(dir.path.c_str(), 0777);
    const std::string file = dir.file("drop.bin");
    EXPECT_EQ(as_user(65534, {65534},
                      [&]() -> std::string {
                          TempDir::write_to(file, bytes("old"));
                          ::chmod(file.c_str(), 0200);
                          Carrier carrier;
                          return dWriteTo(file.c_str(), write_new, &carrier) == 3 ? ""
                                                                                  : "not saved";
                      }),
              "");
    EXPECT_EQ(TempDir::read(file), bytes("new"));
}

TEST(SafeSave, TheFileIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    Carrier carrier;
    const auto file = dir.write("synced.bin", bytes("old"));
    events.clear();
    recording = true;
    const int written = dWriteTo(file.c_str(), write_new, &carrier);
    recording = false;
    EXPECT_EQ(written, 3);
    EXPECT_EQ(events,
              (std::vector<std::string>{"sync temporary", "rename temporary", "sync folder"}));
}

TEST(SafeSave, EveryNameOfAHardLinkedFileSeesTheNewBytes) {
    TempDir dir;
    Carrier carrier;
    const auto file = dir.write("linked.bin", bytes("old bytes, longer than the new"));
    const auto other = dir.file("other name.bin");
    std::filesystem::create_hard_link(file, other);
    const ino_t inode = status_of(file).st_ino;
    EXPECT_EQ(dWriteTo(file.c_str(), write_new, &carrier), 3);
    EXPECT_EQ(TempDir::read(file), bytes("new"));
    EXPECT_EQ(TempDir::read(other), bytes("new"));
    EXPECT_EQ(status_of(file).st_ino, inode);
    EXPECT_EQ(status_of(file).st_nlink, 2u);
    // Neither the temporary file nor the backup of the old bytes is left.
    EXPECT_EQ(entries(dir.path), 2u);
}

TEST(SafeSave, AFailedWriteIntoAHardLinkedFilePutsTheOldBytesBack) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    TempDir dir;
    Carrier carrier;
    // Larger than one copy block, so the failure comes after part of the file was written.
    const std::vector<unsigned char> old(200000, 'o');
    const auto file = dir.write("linked.bin", old);
    const auto other = dir.file("other.bin");
    std::filesystem::create_hard_link(file, other);
    const auto write_big = [](OutputData* out) {
        const std::string big(300000, 'n');
        return out->write(big.data(), int(big.size()));
    };
    failing_inode = status_of(file).st_ino;
    writes_before_failure = 1;
    EXPECT_EQ(dWriteTo(file.c_str(), write_big, &carrier), dErrWrite);
    EXPECT_EQ(failing_inode, 0u) << "the in-place write was not reached";
    failing_inode = 0;
    EXPECT_EQ(TempDir::read(file), old);
    EXPECT_EQ(TempDir::read(other), old);
    EXPECT_EQ(entries(dir.path), 2u);
}

// A disk that stays full once the new bytes began to go in lets the old ones not go back
// either: the save fails saying so (the file is half-written, both whole versions stay beside
// it), and the next opening asks about it. Where the space cannot even be reserved, or the
// very first write fails (the file still holds its old bytes whole), the save fails without
// calling the file half-written and leaves it as it was.
TEST(SafeSave, AFullDiskThatTearsTheFileIsToldAsSuch) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    struct Case {
        const char* name;
        bool reservable;
        int writes_before_full;
    };
    for (const Case& full : {Case{"space reserved, disk full while writing", true, 1},
                             Case{"space reserved, disk full from the first write", true, 0},
                             Case{"no space to reserve", false, 0}}) {
        SCOPED_TRACE(full.name);
        const bool reservable = full.reservable;
        const bool tears = full.writes_before_full > 0;
        TempDir dir;
        Carrier carrier;
        const std::vector<unsigned char> old(200000, 'o');
        const auto file = dir.write("linked.bin", old);
        std::filesystem::create_hard_link(file, dir.file("other.bin"));
        const auto write_big = [](OutputData* out) {
            const std::string big(300000, 'n');
            return out->write(big.data(), int(big.size()));
        };
        const ino_t inode = status_of(file).st_ino;
        if (reservable) {
            failing_inode = inode;
            writes_before_failure = full.writes_before_full;
            disk_stays_full = true;
        } else {
            unreservable_inode = inode;
        }
        EXPECT_EQ(dWriteTo(file.c_str(), write_big, &carrier), dErrWrite);
        failing_inode = unreservable_inode = 0;
        disk_stays_full = false;
        EXPECT_EQ(dLastSaveLeftFileTorn(), tears ? 1 : 0);
        if (!tears) {
            EXPECT_EQ(TempDir::read(file), old);
            EXPECT_EQ(entries(dir.path), 2u);
            continue;
        }
        dTornFileReport report{};
        ASSERT_TRUE(dSettleSaveBackupsOf(file.c_str(), &report)) << "the torn file is not asked";
        EXPECT_EQ(TempDir::read(report.before), old);
        EXPECT_EQ(TempDir::read(report.saved), std::vector<unsigned char>(300000, 'n'));
    }
}

TEST(SafeSave, AttributesAndAclsOfTheReplacedFileAreKept) {
    TempDir dir;
    Carrier carrier;
    const auto file = dir.write("tagged.bin", bytes("old"));
    const char note[] = "kept";
    if (::setxattr(file.c_str(), "user.note", note, 4, 0) != 0)
        GTEST_SKIP() << "the file system takes no user attributes";
    const std::vector<char> acl = acl_with_extra_user();
    const bool acls =
        ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    const mode_t mode = mode_of(file);
    EXPECT_EQ(dWriteTo(file.c_str(), write_new, &carrier), 3);
    EXPECT_EQ(TempDir::read(file), bytes("new"));
    EXPECT_EQ(attribute(file, "user.note"), std::vector<char>(note, note + 4));
    if (acls) {
        EXPECT_EQ(attribute(file, "system.posix_acl_access"), acl);
    }
    EXPECT_EQ(mode_of(file), mode);
}

TEST(SafeSave, RootKeepsTheOwnerAndGroupOfAnotherUsersFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    TempDir dir;
    Carrier carrier;
    const auto file = dir.write("theirs.bin", bytes("old"));
    ASSERT_EQ(::chown(file.c_str(), 4242, 4343), 0);
    ::chmod(file.c_str(), 06640);
    EXPECT_EQ(dWriteTo(file.c_str(), write_new, &carrier), 3);
    EXPECT_EQ(TempDir::read(file), bytes("new"));
    EXPECT_EQ(status_of(file).st_uid, 4242u);
    EXPECT_EQ(status_of(file).st_gid, 4343u);
    EXPECT_EQ(mode_of(file), 06640u);
}

TEST(SafeSave, AUserWhoMayWriteAnotherUsersFileLeavesItToItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may become two other users";
    constexpr uid_t kSaver = 4141, kOwner = 4242;
    constexpr gid_t kOwnGroup = 4300, kSharedGroup = 4301;
    TempDir dir;
    ::chmod(dir.path.c_str(), 0777);
    const auto file = dir.write("theirs.bin", bytes("old"));
    ASSERT_EQ(::chown(file.c_str(), kOwner, kSharedGroup), 0);
    ::chmod(file.c_str(), 0664);
    const auto fresh = dir.write("fresh.bin", bytes("fresh"));
    ASSERT_EQ(::chown(fresh.c_str(), kSaver, kOwnGroup), 0);

    const std::string failures = as_user(kSaver, {kOwnGroup, kSharedGroup}, [&] {
        // The in-place save marks the file itself: no state folder is needed.
        ::setenv("XDG_STATE_HOME", (dir.path / "state").c_str(), 1);
        std::string found;
        Carrier carrier;
        if (dWriteTo(file.c_str(), write_new, &carrier) != 3) found += "the save failed; ";
        // A new file of this user cannot take the other owner, but does take the group.
        const int fd = ::open(fresh.c_str(), O_RDWR | O_CLOEXEC);
        if (dCopyFileMetadata(file.c_str(), status_of(file), fd) != 0)
            found += "copying the metadata failed; ";
        struct stat st {};
        ::fstat(fd, &st);
        ::close(fd);
        if (st.st_uid != kSaver || st.st_gid != kSharedGroup) found += "the group was not kept; ";
        return found;
    });
    EXPECT_EQ(failures, "");
    EXPECT_EQ(TempDir::read(file), bytes("new"));
    EXPECT_EQ(status_of(file).st_uid, kOwner);
    EXPECT_EQ(status_of(file).st_gid, kSharedGroup);
    EXPECT_EQ(mode_of(file), 0664u);
    EXPECT_EQ(entries(dir.path), 2u); // the file and the fresh one
}

TEST(SafeSave, ConcurrentSavesOfAHardLinkedFileLeaveTheWholeBytesOfOneOfThem) {
    TempDir dir;
    constexpr size_t kSize = 512 * 1024;
    const auto file = dir.write("shared.bin", std::vector<unsigned char>(kSize, '0'));
    const auto other = dir.file("other.bin");
    std::filesystem::create_hard_link(file, other);
    int arrivals[2], gate[2];
    ASSERT_EQ(::pipe(arrivals), 0);
    ASSERT_EQ(::pipe(gate), 0);
    paced_inode = status_of(file).st_ino;
    constexpr int kWriters = 6;
    std::vector<pid_t> writers;
    for (int i = 0; i < kWriters; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(arrivals[0]);
            ::close(gate[1]);
            arrived = arrivals[1];
            go = gate[0];
            slow_first = i % 2 == 0;
            ::_exit(save_filled(file, kSize, char('a' + i)) == int(kSize) ? 0 : 1);
        }
        writers.push_back(pid);
    }
    paced_inode = 0;
    ::close(arrivals[1]);
    ::close(gate[0]);
    // Writers that do not wait for each other all arrive; locked ones come one at a time,
    // so the gate opens after a while.
    pollfd wait = {arrivals[0], POLLIN, 0};
    char mark;
    for (int count = 0; count < kWriters && ::poll(&wait, 1, 300) == 1; ++count)
        if (::read(arrivals[0], &mark, 1) != 1) break;
    ::close(gate[1]);
    for (const pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    ::close(arrivals[0]);
    const auto result = TempDir::read(file);
    ASSERT_EQ(result.size(), kSize);
    EXPECT_EQ(size_t(std::count(result.begin(), result.end(), result[0])), kSize)
        << "the bytes of several writers are mixed";
    EXPECT_NE(result[0], '0');
    EXPECT_EQ(TempDir::read(other), result);
    EXPECT_EQ(entries(dir.path), 2u);
}

// The user owns the file but is not in its group: a new file could not take that group, so
// the new bytes go into the file itself, which keeps its inode and its group.
TEST(SafeSave, AFileOfAGroupTheUserIsNotInKeepsItsGroupAndInode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may become another user";
    constexpr uid_t kSaver = 4141;
    constexpr gid_t kOwnGroup = 4300, kForeignGroup = 4302;
    TempDir dir;
    ::chmod(dir.path.c_str(), 0777);
    const auto file = dir.write("ours.bin", bytes("old"));
    ASSERT_EQ(::chown(file.c_str(), kSaver, kForeignGroup), 0);
    ::chmod(file.c_str(), 0644);
    const ino_t inode = status_of(file).st_ino;
    const std::string failures = as_user(kSaver, {kOwnGroup}, [&] {
        ::setenv("XDG_STATE_HOME", (dir.path / "state").c_str(), 1);
        Carrier carrier;
        return dWriteTo(file.c_str(), write_new, &carrier) == 3 ? "" : "the save failed";
    });
    EXPECT_EQ(failures, "");
    EXPECT_EQ(TempDir::read(file), bytes("new"));
    EXPECT_EQ(status_of(file).st_ino, inode);
    EXPECT_EQ(status_of(file).st_uid, kSaver);
    EXPECT_EQ(status_of(file).st_gid, kForeignGroup);
}
