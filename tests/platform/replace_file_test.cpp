/*
 * Checks that copying one file over another either replaces the target completely or leaves its
 * old content, and that the error number tells which happened. The failure is staged by swapping
 * the function that writes blocks for one that reports a full disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/replace_file.h"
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
    // Runs on any exit from the test, a failed ASSERT included, so the fake writer cannot reach
    // later tests.
    ~WriterGuard() { SetReplaceFileWriter(nullptr); }
};

} // namespace

TEST(ReplaceFileWithCopy, CopiesAWholeFileAndRefusesWhatIsNoRegularFile) {
    TempDir dir;
    const std::string big(200000, 'b');
    const auto source = dir.write("source.bin", {big.begin(), big.end()});
    const auto target = dir.write("target.bin", {'o', 'l', 'd'});
    // Starts at -1 so that the 0 below proves success writes it too.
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
    // Static, so that the lambda can count without a capture; the reset below keeps repeated runs
    // in one process correct.
    static int blocks = 0;
    blocks = 0;
    // Stores nothing: block one reports 0 for success and block two ENOSPC, so the source must
    // span at least two blocks.
    SetReplaceFileWriter([](int, std::span<const uint8_t>) { return ++blocks == 2 ? ENOSPC : 0; });
    int error = 0;
    EXPECT_FALSE(ReplaceFileWithCopy(target, source, &error));
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(contents(target), "old");
    // Only source and target remain, so the half-made copy was removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              2);
}
