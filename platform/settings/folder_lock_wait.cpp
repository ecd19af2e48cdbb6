/*
 * Polls a non-blocking flock, pushing the deadline back whenever the root file's stamp differs
 * from the last one seen.
 */
#include "platform/settings/folder_lock_wait.h"

#include <sys/file.h>

#include <cerrno>
#include <thread>

#include "platform/settings/registry_file.h"

namespace platform {

namespace {

constexpr auto kLockRetry = std::chrono::milliseconds(10);

} // namespace

int LockFolderWhileFileChanges(int fd, const std::filesystem::path& file,
                               std::chrono::milliseconds wait, const LockWaitClock& now) {
    auto give_up = now() + wait;
    RegistryFileStamp stamp = StampRegistryFile(file);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A signal cut the call short: retry at once, without sleeping.
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errno;
        const auto at = now();
        // With a wait of 2000 ms, a change seen at 1500 ms moves the deadline to 3500 ms.
        if (const RegistryFileStamp seen = StampRegistryFile(file); !(seen == stamp)) {
            stamp = seen;
            give_up = at + wait;
        } else if (at >= give_up) {
            return EBUSY;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
    return 0;
}

} // namespace platform
