#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "composer/document/com_image.h"
#include "composer/document/composer_doc.h"
#include "core/model/image.h"
#include "core/parallel/thread_count.h"
#include "core/safe_save/save_backup.h"
#include "formats/bmp/bmp_image_exports.h"
#include "platform/save/save_backup_prompt.h"
#include "support/settings_sandbox.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

/// Pixels that do not compress, so that each save writes many blocks; made once a seed.
template <class Image> void fill_noise(Image* image, uint32_t seed) {
    static std::map<uint32_t, std::vector<uint8_t>> made;
    std::vector<uint8_t>& noise = made[seed];
    if (noise.size() != size_t(image->size())) {
        std::minstd_rand random(seed);
        noise.resize(size_t(image->size()));
        for (uint8_t& byte : noise)
            byte = uint8_t(random());
    }
    std::memcpy(image->buffer(), noise.data(), noise.size());
}

/// Saves one of two versions of a hard-linked file; each format keeps its own way to it.
struct Saver {
    const char* kind;
    std::function<bool(const fs::path& path, int version)> save;
    int kills;
};

bool save_bmp(const fs::path& path, int version) {
    dBMPImage* image = dCreateBMPImage();
    bool saved = false;
    if (image && image->set_dimension(1600, 1200, nullptr) == 0) {
        fill_noise(image, uint32_t(version + 1));
        saved = dWriteBMPImage(image, path.c_str()) >= 0;
    }
    dDestroyBMPImage(image);
    return saved;
}

bool save_mif(const fs::path& path, int version) {
    CComposerDoc doc;
    doc.SetCanvasSize(640, 640);
    doc.OnNewDocument();
    CComImage* picture = doc.NewImageObject(640, 640 - version * 64, 0, 0, false);
    if (!picture) return false;
    fill_noise(picture->GetImage(kSourceImage), uint32_t(version + 7));
    return doc.OnSaveDocument(path);
}

/// Saves version 1 in a forked child, on the calling thread alone: the parent's worker
/// threads are not there after the fork.
pid_t save_in_child(const Saver& saver, const fs::path& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        dSetThreadCount(1);
        ::_exit(saver.save(path, 1) ? 0 : 1);
    }
    return pid;
}

/// Watches a folder for the backup a save starts to copy beside its file.
class BackupWatch {
  public:
    explicit BackupWatch(const fs::path& folder) : fd_(::inotify_init1(IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
    }
    ~BackupWatch() { ::close(fd_); }
    /// Waits until a backup is created in the folder; false when none came in a minute.
    bool wait() const {
        alignas(inotify_event) char events[4096];
        for (pollfd ready = {fd_, POLLIN, 0}; ::poll(&ready, 1, 60000) == 1;) {
            const ssize_t size = ::read(fd_, events, sizeof events);
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && std::strstr(event->name, ".backup-")) return true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

    /// Forgets the backups created so far.
    void drain() const {
        char events[4096];
        for (pollfd ready = {fd_, POLLIN, 0}; ::poll(&ready, 1, 0) == 1;)
            if (::read(fd_, events, sizeof events) <= 0) return;
    }

  private:
    int fd_;
};

struct Durations {
    std::chrono::nanoseconds whole;    // the whole save
    std::chrono::nanoseconds in_place; // from the backup's start to the end
};

/// How long a save of `saver` takes in a child process, as the killed ones run.
Durations save_durations(const Saver& saver, const fs::path& path, const BackupWatch& watch) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = save_in_child(saver, path);
    EXPECT_TRUE(watch.wait()) << "the save made no backup";
    const auto backup_started = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto end = std::chrono::steady_clock::now();
    return {end - start, end - backup_started};
}

void sleep_for(int64_t nanoseconds) {
    const timespec pause = {time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
    ::nanosleep(&pause, nullptr);
}

} // namespace

// In-place saves of a hard-linked BMP and *.mif, killed at random moments from before the
// backup's copy to after the write (every other one in the part from the backup's start): each
// leaves the old bytes, the new bytes, or a torn file whose two whole versions are reported
// through both names; Enter at the question (Keep) changes nothing, and Restore gives back the
// old bytes under both names.
TEST(SaveKills, EveryKillLeavesAWholeFileOrBothVersionsReportedThroughEveryName) {
    SettingsSandbox sandbox;
    const Saver savers[] = {{"BMP", save_bmp, 30}, {"*.mif", save_mif, 24}};
    std::mt19937 random(20261215);
    for (const Saver& saver : savers) {
        SCOPED_TRACE(saver.kind);
        const fs::path file = sandbox.folder() / "picture", other = sandbox.folder() / "link";
        const fs::path reference = sandbox.folder() / "reference";
        ASSERT_TRUE(saver.save(reference, 1));
        const std::vector<uint8_t> new_bytes = bytes_of(reference);
        ASSERT_TRUE(saver.save(file, 0));
        const std::vector<uint8_t> old_bytes = bytes_of(file);
        fs::create_hard_link(file, other);
        const BackupWatch watch(sandbox.folder());
        const Durations durations = save_durations(saver, file, watch);
        ASSERT_EQ(bytes_of(other), new_bytes);
        int counts[3] = {};
        for (int round = 0; round < saver.kills; ++round) {
            ASSERT_TRUE(saver.save(other, 0)); // the old bytes again, under both names
            watch.drain();                     // the backups of the saves before this one
            // Every other kill falls in the in-place part of the save, which is short
            // beside the encoding before it.
            const bool in_place = round % 2 == 1;
            const auto span = in_place ? durations.in_place : durations.whole;
            auto wait = std::uniform_int_distribution<int64_t>(0, span.count() * 6 / 5);
            const pid_t pid = save_in_child(saver, file);
            if (in_place) {
                ASSERT_TRUE(watch.wait()) << "the save made no backup";
            }
            sleep_for(wait(random));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);

            const std::vector<uint8_t> left = bytes_of(file);
            dTornFileReport report;
            const bool torn_through_link = dSettleSaveBackupsOf(other.c_str(), &report);
            if (left == old_bytes || left == new_bytes) {
                ++counts[left == old_bytes ? 0 : 1];
                EXPECT_FALSE(torn_through_link) << "a whole file is reported torn, round " << round;
                EXPECT_FALSE(dSettleSaveBackupsOf(file.c_str(), &report));
                continue;
            }
            ++counts[2];
            ASSERT_TRUE(torn_through_link)
                << "a torn file's versions are not reported, round " << round;
            EXPECT_EQ(bytes_of(report.before), old_bytes);
            EXPECT_EQ(bytes_of(report.saved), new_bytes);
            if (round % 4 == 1) {
                // Enter answers Keep: the file opens as it is, both versions stay and are
                // the user's; nothing is asked again.
                const auto opened = platform::SettleSaveBackup(
                    file,
                    [](const platform::TornFile&) { return platform::SaveBackupChoice::keep; }, {});
                ASSERT_TRUE(opened);
                EXPECT_EQ(opened->path, file);
                EXPECT_EQ(bytes_of(file), left);
                dTornFileReport again;
                EXPECT_FALSE(dSettleSaveBackupsOf(other.c_str(), &again));
            } else {
                EXPECT_EQ(dRestoreSaveBackup(file.c_str(), report.before, dTornBefore), 0);
                EXPECT_EQ(bytes_of(other), old_bytes);
                EXPECT_FALSE(fs::exists(report.before));
            }
            EXPECT_EQ(bytes_of(report.saved), new_bytes);
            fs::remove(report.before);
            fs::remove(report.saved);
        }
        // Nothing of the saves is left beside the names.
        ASSERT_TRUE(saver.save(other, 0));
        for (const auto& entry : fs::directory_iterator(sandbox.folder())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find(".backup-") == std::string::npos &&
                        name.find(".save-") == std::string::npos)
                << name;
        }
        std::printf("%s: %d kills left the old bytes, %d the new, %d a torn file\n", saver.kind,
                    counts[0], counts[1], counts[2]);
        fs::remove(file);
        fs::remove(other);
        fs::remove(reference);
    }
}
