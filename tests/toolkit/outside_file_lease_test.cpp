// Opening a file another user holds a write lease on: the owner of a file may lease it, and
// an open that waits for the lease to be broken waits the kernel's lease-break time (45 s
// by default). Every way the programs open a file they are shown fails at once instead, as
// busy. The suite runs as root, which only sets the scene: the holder and the opener are
// two unprivileged users.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "core/io/file_handle.h"
#include "core/io/outside_file.h"
#include "core/model/image_file.h"
#include "core/status/status.h"
#include "formats/fpx/fpx_image_file.h"
#include "formats/pcd/pcd_image_file.h"
#include "platform/files/cfile.h"
#include "support/as_user.h"
#include "support/temp_dir.h"
#include "toolkit/metafile/v_wmf.h"
#include "toolkit/v_image_handle.h"

namespace {

constexpr uid_t kOpener = 60201;
constexpr uid_t kHolder = 60202;
constexpr auto kLimit = std::chrono::seconds(15);
const std::string kBusy = "another program is using the file";

/// The holder's own file, leased for writing by it for as long as the object lives.
struct LeasedFile {
    explicit LeasedFile(const std::string& path)
        : holder(kHolder, [&]() -> std::string {
              // The lease's break is announced with SIGIO, which would end the holder.
              ::signal(SIGIO, SIG_IGN);
              const int fd = ::open(path.c_str(), O_RDWR);
              if (fd < 0) return "the holder cannot open its file";
              if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0)
                  return std::string("no lease: ") + std::strerror(errno);
              return "";
          }) {}
    HeldAsUser holder;
};

struct OpenCase {
    const char* name;
    /// Opens the file at the path; what went wrong, empty when it was refused as busy.
    std::function<std::string(const char*)> open;
};

const OpenCase kOpens[] = {
    {"the picture-type check of the library",
     [](const char* path) -> std::string {
         const int type = dImageFile::read_filetype(path);
         return type == dErrOpen ? "" : "answered " + std::to_string(type);
     }},
    {"a HANDLE of the library",
     [](const char* path) -> std::string {
         const HANDLE handle = dCreateFileHandle(path, dHandleRead);
         const int error = errno;
         if (handle) {
             dWin::CloseHandle(handle);
             return "opened";
         }
         return dOpenWasBusy(error) ? "" : std::string("failed: ") + std::strerror(error);
     }},
    {"a picture through the loader",
     [](const char* path) -> std::string {
         vImageHandle handle;
         if (handle.load_file(path)) return "loaded";
         return handle.failure_cause() == kBusy ? "" : "said " + handle.failure_cause();
     }},
    {"a program's file",
     [](const char* path) -> std::string {
         platform::CFile file;
         if (file.Open(path, platform::CFile::modeRead)) return "opened";
         const std::string said = platform::OpenFailureText(errno);
         return said == kBusy ? "" : "said " + said;
     }},
    {"a metafile",
     [](const char* path) -> std::string {
         vWmf metafile;
         return metafile.load(path) ? "loaded" : "";
     }},
    // The FlashPix and Photo CD libraries take a path and open it themselves.
    {"a FlashPix file",
     [](const char* path) -> std::string {
         dFPXImageFile file;
         return file.read(path, 0) > 0 ? "read" : "";
     }},
    {"a Photo CD file",
     [](const char* path) -> std::string {
         dPCDImageFile file;
         return file.read(path, 0) > 0 ? "read" : "";
     }},
};

TEST(OutsideFileLease, EveryOpenOfALeasedFileIsBusyAtOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up two other users";
    for (const OpenCase& c : kOpens) {
        SCOPED_TRACE(c.name);
        TempDir scene;
        ::chmod(scene.path.c_str(), 0755);
        const std::string path = scene.file("leased.gif");
        std::ofstream(path) << "GIF89a and more";
        ::chown(path.c_str(), kHolder, kHolder);
        ::chmod(path.c_str(), 0644);
        LeasedFile leased(path);
        ASSERT_EQ(leased.holder.failure(), "");
        EXPECT_EQ(as_user_within(kOpener, {kOpener}, kLimit, [&] { return c.open(path.c_str()); }),
                  "");
    }
}

} // namespace
