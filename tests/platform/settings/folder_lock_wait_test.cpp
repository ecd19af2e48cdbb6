// The wait for a settings folder's lock, driven by a clock of the test's own: the wait's
// start and each failed try of the lock read the clock once, a second later each time, and
// the test's holder changes the settings file or lets the lock go at the reads it names, so
// that what the wait does follows from the tries alone, whatever the machine's load.

#include "platform/settings/folder_lock_wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <vector>

#include "support/temp_dir.h"

using namespace platform;

namespace {

TEST(FolderLockWait, TheWaitGoesOnWhileTheFileKeepsChanging) {
    using std::chrono::seconds;
    struct Case {
        const char* what;
        std::vector<int> changes; // the reads at which the holder writes the file
        int release;              // the read at which it lets the lock go; -1 never
        int expected;
    };
    // The wait is two and a half tries long: the file changing every other try keeps it
    // going well past that, and the lock is taken when let go.
    const Case cases[] = {
        {"changes every other try, then let go", {1, 3, 5, 7, 9, 11}, 12, 0},
        {"changes at every try, then let go", {1, 2, 3, 4, 5, 6, 7, 8}, 8, 0},
        {"a change first seen past the wait, then let go", {3}, 4, 0},
        {"let go at once", {}, 1, 0},
        {"never changes", {}, -1, EBUSY},
        {"changes stop, the lock still held", {1, 3}, 12, EBUSY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const auto file = folder.path / "settings.tree";
        std::ofstream(file) << "settings\n";
        int holder = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int waiter = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_GE(waiter, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        int tries = 0;
        const auto start = std::chrono::steady_clock::time_point();
        const LockWaitClock clock = [&] {
            const int at = tries++;
            if (std::find(c.changes.begin(), c.changes.end(), at) != c.changes.end())
                std::ofstream(file, std::ios::app) << 'x';
            if (at == c.release) {
                ::close(holder);
                holder = -1;
            }
            return start + seconds(at);
        };
        EXPECT_EQ(LockFolderWhileFileChanges(waiter, file, std::chrono::milliseconds(2500), clock),
                  c.expected);
        if (holder >= 0) ::close(holder);
        ::close(waiter);
    }
}

} // namespace
