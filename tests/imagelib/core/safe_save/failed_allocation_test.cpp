#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "core/safe_save/safe_save.h"
#include "core/safe_save/save_backup.h"
#include "core/status/status.h"
#include "support/libc_faults.h"
#include "support/libc_interposition.h"
#include "support/temp_dir.h"

#if QUOR_INTERPOSE_LIBC

namespace {

/// Allocations that may still succeed before one fails; -1: none fails.
std::atomic<long> allocations_left{-1};

} // namespace

// The replacements pair malloc with free themselves; the compiler sees only the free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    if (allocations_left.load() >= 0 && allocations_left.fetch_sub(1) == 0) throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, size_t) noexcept {
    std::free(block);
}
#pragma GCC diagnostic pop

namespace {

size_t open_descriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

/// Whether nobody holds the file's lock.
bool unlocked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
}

/// Runs `work` with the allocation after `allowed` ones failing; whether it threw, and
/// whether an allocation failed at all.
template <class Work> std::pair<bool, bool> with_failing_allocation(long allowed, Work&& work) {
    bool threw = false;
    allocations_left = allowed;
    try {
        work();
    } catch (...) {
        threw = true;
    }
    const bool failed = allocations_left.load() < 0;
    allocations_left = -1;
    return {threw, failed};
}

} // namespace

// A failed allocation anywhere in a save into a hard-linked file, or in settling a torn one,
// is a status like any other: no exception leaves the library, the file holds one whole
// version (or stays torn and marked), and no descriptor or lock is left, so the next save
// does not wait forever.
TEST(FailedAllocation, IsAStatusAndLeavesNothingOpenOrLocked) {
    TempDir dir;
    const std::string old(5000, 'o'), fresh(3000, 'n');
    const std::string file = dir.write("doc.bin", {old.begin(), old.end()});
    std::filesystem::create_hard_link(file, dir.file("other.bin"));
    ::setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    const size_t descriptors = open_descriptors();
    bool completed = false;
    for (long allowed = 0; !completed; ++allowed) {
        SCOPED_TRACE(allowed);
        int result = dErrWrite;
        const auto [threw, failed] = with_failing_allocation(allowed, [&] {
            dSafeSave save(file.c_str());
            if (save.descriptor() >= 0 &&
                ::write(save.descriptor(), fresh.data(), fresh.size()) == ssize_t(fresh.size()))
                result = save.commit();
        });
        EXPECT_FALSE(threw);
        const auto now = TempDir::read(file);
        const std::string held(now.begin(), now.end());
        EXPECT_TRUE(held == (result == dOk ? fresh : old)) << "the file holds neither version";
        EXPECT_EQ(open_descriptors(), descriptors);
        EXPECT_TRUE(unlocked(file));
        completed = !failed;
        if (result == dOk) TempDir::write_to(file, {old.begin(), old.end()});
    }

    ASSERT_TRUE(TearByAKilledSave(file, 400000, 'x'));
    completed = false;
    for (long allowed = 0; !completed; ++allowed) {
        SCOPED_TRACE(allowed);
        dTornFileReport report;
        const auto [threw, failed] =
            with_failing_allocation(allowed, [&] { dSettleSaveBackupsOf(file.c_str(), &report); });
        EXPECT_FALSE(threw);
        EXPECT_EQ(open_descriptors(), descriptors);
        EXPECT_TRUE(unlocked(file));
        completed = !failed;
    }
    dTornFileReport report;
    EXPECT_TRUE(dSettleSaveBackupsOf(file.c_str(), &report)) << "a failed settling lost the mark";
    ::unsetenv("XDG_STATE_HOME");
}

#endif
