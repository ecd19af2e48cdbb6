// A picture's path is opened once for its type, and every reader the loader hands a path
// to opens it without waiting and reads it only when it is a regular file: another user who
// swaps a short picture's name for a named pipe between two opens (it held a file's name
// that the Composer checked, then opened again) never leaves a window waiting in a read.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/model/image_file.h"
#include "support/pipe_without_writer.h"
#include "support/temp_dir.h"
#include "toolkit/file_kind.h"
#include "toolkit/v_image_handle.h"

namespace {

/// The opens of the file at path while `run` runs, as inotify tells them. Its closes are
/// watched too, for inotify folds an event into the same one before it when nothing came
/// between: opens that do not overlap are each told.
template <class Run> int opens_during(const std::string& path, Run run) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0)
        return -1;
    run();
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->mask & IN_OPEN) ++opens;
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    return opens;
}

} // namespace

// A file shorter than the 30 bytes the library tests for a type was opened a second time by
// its name to read what bytes there are: now the one descriptor, checked, is read.
TEST(OutsidePath, APicturesTypeIsReadThroughOneCheckedOpen) {
    TempDir dir;
    const std::string shortest = dir.write("short.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0});
    const std::string whole = dir.write("whole.bmp", std::vector<unsigned char>(64, 'B'));
    int type = 0;
    EXPECT_EQ(opens_during(shortest, [&] { type = ReadPictureType(shortest.c_str()); }), 1);
    EXPECT_EQ(type, dFileGIF);
    EXPECT_EQ(opens_during(whole, [&] { type = ReadPictureType(whole.c_str()); }), 1);
    // A pipe or a folder has no type: it is not read.
    const std::string pipe = dir.file("pipe.gif");
    ASSERT_TRUE(make_pipe(pipe));
    EXPECT_EQ(answer_without_waiting([&] { return std::to_string(ReadPictureType(pipe.c_str())); }),
              std::to_string(dErrOpen));
    EXPECT_EQ(ReadPictureType(dir.path.c_str()), dErrOpen);
}

// Another user swaps a short picture's name for a named pipe it holds open, and back,
// without pause, while the loader opens the name again and again: each load ends, read or
// refused (9 of 50 rounds waited in a read for ever).
TEST(OutsidePath, ALoadOfANameSwappedForAPipeNeverWaits) {
    TempDir dir;
    const std::string name = dir.file("x.bmp");
    const std::string picture = dir.write("picture", {'B', 'M', 10, 0, 0, 0, 0, 0});
    const std::string pipe = dir.file("pipe");
    ASSERT_TRUE(make_pipe(pipe));
    const std::string answer = answer_without_waiting(
        [&] {
            // The pipe held open for writing and reading: an open of it never waits for a
            // writer, a read of it waits for bytes that never come.
            const int held = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
            std::atomic<bool> stop{false};
            std::thread swapper([&] {
                const std::string a = dir.file("a"), b = dir.file("b");
                ::link(picture.c_str(), a.c_str());
                ::link(pipe.c_str(), b.c_str());
                for (bool to_pipe = true; !stop.load(); to_pipe = !to_pipe) {
                    // Each rename replaces the name at once; the other's link is made again.
                    ::rename((to_pipe ? b : a).c_str(), name.c_str());
                    ::link((to_pipe ? pipe : picture).c_str(), (to_pipe ? b : a).c_str());
                }
            });
            int loads = 0;
            for (; loads < 300; ++loads) {
                vImageHandle handle;
                handle.load_file(name.c_str());
            }
            stop = true;
            swapper.join();
            ::close(held);
            return std::to_string(loads);
        },
        60);
    EXPECT_EQ(answer, "300");
}
