// Every reader opened by path refuses what is no regular file (a folder, a device without
// end, a pipe nobody writes to) before reading a byte of it, with the code it gives for a
// path that cannot be opened: no wait, no endless read, no growth without bound.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "formats/bmp/bmp_image_file.h"
#include "formats/fpx/fpx_image_file.h"
#include "formats/gif/gif_image.h"
#include "formats/gif/gif_image_file.h"
#include "formats/jpeg/jpeg_image_file.h"
#include "formats/pcd/pcd_image_file.h"
#include "formats/pict/pict_image_file.h"
#include "formats/png/png_image_file.h"
#include "formats/tiff/tiff_image_file.h"
#include "formats/wox/wox_image_file.h"
#include "support/limited_child.h"
#include "support/temp_dir.h"

namespace {

/// A reader's code for the path: 0 when it read something.
using PathReader = std::function<int(const char*)>;

template <class File> PathReader reader_of() {
    return [](const char* path) {
        File file;
        return file.read(path) > 0 ? 0 : file.error();
    };
}

} // namespace

TEST(NonRegularPath, EveryReaderRefusesItAsAPathThatCannotBeOpened) {
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Each reader's code for a path that cannot be opened is its own: the GIF file class
    // reports it as a failed read, the PICT reader as a plain failure.
    const struct {
        const char* name;
        PathReader read;
        int cannot_open;
    } readers[] = {
        {"BMP", reader_of<dBMPImageFile>(), dErrOpen},
        {"GIF", reader_of<dGifImageFile>(), dErrRead},
        {"GIF pages",
         [](const char* path) {
             dGifImage gif;
             const int read = gif.read(path);
             return read > 0 ? 0 : read;
         },
         dErrOpen},
        {"JPEG", reader_of<dJPGImageFile>(), dErrOpen},
        {"PNG", reader_of<dPNGImageFile>(), dErrOpen},
        {"TIFF", reader_of<dTIFImageFile>(), dErrOpen},
        {"Wox", reader_of<dWOXImageFile>(), dErrOpen},
        {"PICT", reader_of<dPICTImageFile>(), dErrFailure},
        {"FlashPix",
         [](const char* path) {
             dFPXImageFile file;
             return file.read(path, 0) > 0 ? 0 : file.error();
         },
         dErrOpen},
        {"Photo CD",
         [](const char* path) {
             dPCDImageFile file;
             return file.read(path, 3) > 0 ? 0 : file.error();
         },
         dErrOpen},
    };
    const std::string missing = dir.file("missing");
    for (const auto& r : readers) {
        const int refused = r.read(missing.c_str());
        ASSERT_EQ(refused, r.cannot_open) << r.name;
        for (const std::string& path : {dir.path.string(), std::string("/dev/zero"), pipe}) {
            // A reader that waits or reads without end is stopped by the alarm, or by the
            // limit on what it may take.
            const ChildReport report =
                in_limited_child(QUOR_INTERPOSE_LIBC ? int64_t(512) << 20 : 0, [&] {
                    ::alarm(20);
                    return std::to_string(r.read(path.c_str()));
                });
            ASSERT_TRUE(report.exited) << r.name << ", " << path;
            EXPECT_EQ(report.answer, std::to_string(refused)) << r.name << ", " << path;
        }
    }
}

// Zero bytes before a picture's version are skipped, but a stream of nothing but zeros (a
// device given by its descriptor) ends the read as a failed preamble.
TEST(NonRegularPath, APictReaderGivenEndlessZerosStops) {
    const ChildReport report = in_limited_child(0, [] {
        ::alarm(20);
        const int zeros = ::open("/dev/zero", O_RDONLY);
        dPICTImageFile file;
        const int read = file.read(zeros);
        ::close(zeros);
        return std::to_string(read > 0 ? 0 : file.error());
    });
    ASSERT_TRUE(report.exited);
    EXPECT_EQ(report.answer, std::to_string(dErrFailure));
}
