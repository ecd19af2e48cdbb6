// The lock on the user's settings folder against another user of the machine: the folders
// made for the settings are this user's only, and a lock another user holds on a folder an
// earlier version left open to everyone is waited for a bounded time, after which the
// write fails with a status the programs report. The suite runs as root, which only sets
// the scene: the holder and the writer are two unprivileged users.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "support/as_user.h"
#include "support/settings_sandbox.h"

using namespace platform;

namespace {

constexpr uid_t kWriter = 60211;
constexpr uid_t kHolder = 60212;

mode_t mode_of(const std::filesystem::path& folder) {
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SettingsFolder, TheUserFoldersItMakesAreThisUsersOnly) {
    SettingsSandbox sandbox;
    const mode_t umask_before = ::umask(022);
    const auto base = sandbox.folder() / "made" / "here";
    ::setenv(kSettingsRootVariable, base.c_str(), 1);
    EXPECT_EQ(RegistryCreateKey(RegistryRoot::CurrentUser, "Software\\A"), ERROR_SUCCESS);
    EXPECT_EQ(RegistryCreateKey(RegistryRoot::LocalMachine, "Software\\A"), ERROR_SUCCESS);
    ::umask(umask_before);
    EXPECT_EQ(mode_of(sandbox.folder() / "made"), 0700u);
    EXPECT_EQ(mode_of(base), 0700u);
    EXPECT_EQ(mode_of(RegistryRootFolder(RegistryRoot::CurrentUser)), 0700u);
    // The machine's settings are everyone's to read.
    EXPECT_EQ(mode_of(RegistryRootFolder(RegistryRoot::LocalMachine)), 0755u);
}

TEST(SettingsFolder, ALockAnotherUserHoldsFailsTheWritesWithinTheWait) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two other users";
    SettingsSandbox sandbox;
    const auto folder = RegistryRootFolder(RegistryRoot::CurrentUser);
    // The writer's folder as an earlier version left it: open to everyone.
    std::filesystem::create_directories(folder);
    for (const auto& made : {sandbox.folder(), folder}) {
        ::chown(made.c_str(), kWriter, kWriter);
        ::chmod(made.c_str(), 0755);
    }
    HeldAsUser holder(kHolder, [&]() -> std::string {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        return fd >= 0 && ::flock(fd, LOCK_SH) == 0 ? "" : "the holder cannot lock the folder";
    });
    ASSERT_EQ(holder.failure(), "");
    const std::string failures =
        as_user_within(kWriter, {kWriter}, std::chrono::seconds(15), [&]() -> std::string {
            ForgetSettingsFailures();
            std::string found;
            if (const uint32_t rc = RegistryCreateKey(RegistryRoot::CurrentUser, "Software\\A");
                rc != ERROR_SHARING_VIOLATION)
                found += "the first write answered " + std::to_string(rc) + "; ";
            // A program's exit writes many settings: none of them waits again.
            for (uint32_t i = 0; i < 20; ++i)
                WriteRegistryDword("Software\\A", "Value" + std::to_string(i), i);
            if (TakeSettingsFailure() != SettingsFailure::unsaved)
                found += "the failed writes are not reported";
            return found;
        });
    EXPECT_EQ(failures, "");
    // The folder is made this user's only, for the lock holders to come.
    EXPECT_EQ(mode_of(folder), 0700u);
}

} // namespace
