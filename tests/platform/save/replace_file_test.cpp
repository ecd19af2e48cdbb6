#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/save/replace_file.h"
#include "support/libc_faults_impl.h"
#include "support/libc_interposition.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Restores the real writer when a test ends.
struct WriterGuard {
    ~WriterGuard() { SetReplaceFileWriter(nullptr); }
};

} // namespace

TEST(ReplaceFileWithCopy, CopiesAWholeFileAndRefusesWhatIsNoRegularFile) {
    TempDir dir;
    const std::string big(200000, 'b');
    const auto source = dir.write("source.bin", {big.begin(), big.end()});
    const auto target = dir.write("target.bin", {'o', 'l', 'd'});
    int error = -1;
    EXPECT_TRUE(ReplaceFileWithCopy(target, source, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(contents(target), big);

    // A FIFO is never read: opening it must not wait for a writer.
    const auto fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReplaceFileWithCopy(target, fifo, &error));
    EXPECT_EQ(error, EINVAL);
    EXPECT_EQ(contents(target), big);
}

TEST(ReplaceFileWithCopy, ACopyThatFailsHalfwayLeavesTheOldFile) {
    TempDir dir;
    const std::string big(200000, 'b');
    const auto source = dir.write("source.bin", {big.begin(), big.end()});
    const auto target = dir.write("target.bin", {'o', 'l', 'd'});
    WriterGuard guard;
    static int blocks = 0;
    blocks = 0;
    SetReplaceFileWriter([](int, std::span<const uint8_t>) { return ++blocks == 2 ? ENOSPC : 0; });
    int error = 0;
    EXPECT_FALSE(ReplaceFileWithCopy(target, source, &error));
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              2);
}

// A save into a hard-linked file on a file system without attributes, whose mark the state
// folder refuses, names that folder and what is wrong with it, not the file or its folder,
// which are writable.
TEST(ReplaceFileContents, AStateFolderThatRefusesTheMarkIsNamedInTheReason) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer owns these calls";
    marks_unsupported = true;
    TempDir dir;
    const auto file = dir.write("linked.bin", {'o', 'l', 'd'});
    std::filesystem::create_hard_link(file, dir.file("other.bin"));
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string restore = saved ? saved : "";
    // A state folder that cannot be made: its place is taken by a file.
    dir.write("state", {'x'});
    ::setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    const std::string records = dir.file("state") + "/quor105/save-marks";
    int error = 0;
    EXPECT_FALSE(ReplaceFileContents(file, std::vector<uint8_t>(10, 'n'), &error));
    std::string reason = SaveFailureText(error);
    EXPECT_NE(reason.find("the folder " + records), std::string::npos) << reason;
    EXPECT_EQ(reason.find("the file or its folder"), std::string::npos) << reason;
    EXPECT_EQ(contents(file), "old");
    // A read-only one (an immutable folder refuses even root).
    std::filesystem::create_directories(dir.path / "readonly/quor105/save-marks");
    const int folder = ::open(dir.file("readonly/quor105/save-marks").c_str(), O_RDONLY);
    int flags = 0;
    const bool immutable = ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 &&
                           ::ioctl(folder, FS_IOC_SETFLAGS, &(flags |= FS_IMMUTABLE_FL)) == 0;
    if (immutable) {
        ::setenv("XDG_STATE_HOME", dir.file("readonly").c_str(), 1);
        EXPECT_FALSE(ReplaceFileContents(file, std::vector<uint8_t>(10, 'n'), &error));
        reason = SaveFailureText(error);
        EXPECT_EQ(reason, "the folder " + dir.file("readonly") +
                              "/quor105/save-marks, where saves into files with several names "
                              "keep their marks on disks without file attributes, is "
                              "read-only");
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(folder, FS_IOC_SETFLAGS, &flags);
    }
    ::close(folder);
    if (saved)
        ::setenv("XDG_STATE_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    // A failure of the file's own names the file.
    EXPECT_EQ(SaveFailureText(ENOSPC), "the disk is full");
    EXPECT_EQ(SaveFailureText(EEXIST), "another file appeared at this name");
    marks_unsupported = false;
}
