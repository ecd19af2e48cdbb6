/*
 * Checks how Photo CD image pacs are read through dPCDImageFile: which resolution a request
 * selects, how colours and a stored rotation come out, and how progress, cancelling and damaged
 * files are reported. Most tests write a pac made by photo_cd_pac into a temporary folder and read
 * it back by path. The stored top-left corner is tinted while the other pixels sampled are grey,
 * so it serves as a marker for both colour and orientation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/image_file.h"
#include "formats/pcd/pcd_image_file.h"
#include "pcdlib/pcdlib.h"
#include "support/pcd_bytes.h"
#include "support/pipe_without_writer.h"
#include "support/temp_dir.h"

namespace {

struct Recorder {
    std::vector<dMonitorCallData> calls;
    int answer = 1;
    // Static, so it can be passed as a plain function pointer; the recorder arrives through the
    // user pointer given to dMonitorArg. The answer steers the read: 1 lets it go on, 0 stops it.
    static int callback(const dMonitorCallData* data, void* user) {
        auto* r = static_cast<Recorder*>(user);
        r->calls.push_back(*data);
        return r->answer;
    }
};

} // namespace

TEST(PcdImageFile, ReadsTheChosenResolution) {
    TempDir dir;
    const std::string all = dir.write("all.pcd", photo_cd_pac(3));
    const std::string small = dir.write("small.pcd", photo_cd_pac(2));
    // The pac made with 3 can be read up to width 768, the one made with 2 up to 384. Request -1
    // takes the largest present. On the smaller pac, 3 and 5 fail instead of falling back to 384.
    struct Case {
        const std::string* path;
        int request;
        int width; // 0: the read fails
    } cases[] = {
        {&all, 1, 192}, {&all, 2, 384},    {&all, 3, 768},   {&all, -1, 768}, {&all, 5, 768},
        {&all, 0, 768}, {&small, -1, 384}, {&small, 1, 192}, {&small, 5, 0},  {&small, 3, 0},
    };
    for (const auto& c : cases) {
        dPCDImageFile file;
        const int read = file.read(c.path->c_str(), c.request);
        if (c.width == 0) {
            EXPECT_EQ(read, dErrRead) << c.request;
            EXPECT_EQ(file.image(), nullptr);
            continue;
        }
        // A read returns the size of the pixels, 4 bytes each: for width 192 that is 192 * 4 * 192
        // * 2 / 3 = 98304, the same as 192 x 128 x 4. Dividing last keeps the result exact.
        ASSERT_EQ(read, c.width * 4 * c.width * 2 / 3) << c.request;
        EXPECT_EQ(file.width(), c.width);
        EXPECT_EQ(file.height(), c.width * 2 / 3);
    }
}

TEST(PcdImageFile, ConvertsPhotoYccToOpaqueRgb) {
    TempDir dir;
    dPCDImageFile file;
    ASSERT_GT(file.read(dir.write("a.pcd", photo_cd_pac(1)).c_str(), 1), 0);
    auto* image = static_cast<dDirectImage*>(file.image());
    // Luma 100 with neutral chroma is grey 136; chroma 2 of 200 adds red, takes green.
    EXPECT_EQ(image->pixels(5)[7], 0xFF888888u);
    const uint32_t warm = image->pixels(0)[0];
    EXPECT_EQ(warm >> 24, 255u);
    EXPECT_EQ((warm >> 16) & 0xFF, 251u);
    EXPECT_EQ(warm & 0xFF, 136u);
    EXPECT_LT((warm >> 8) & 0xFF, 136u);
}

TEST(PcdImageFile, StoredQuarterTurnIsUndone) {
    TempDir dir;
    dPCDImageFile file;
    ASSERT_GT(file.read(dir.write("turned.pcd", photo_cd_pac(1, 1)).c_str(), 1), 0);
    // Resolution 1 is 192 x 128 as stored, so the swapped sides show that a turn took place. The
    // tinted corner shows its direction: a clockwise turn would put it at the top right.
    ASSERT_EQ(file.width(), 128);
    ASSERT_EQ(file.height(), 192);
    auto* image = static_cast<dDirectImage*>(file.image());
    // Turned back counter-clockwise, the stored top-left corner lands bottom-left.
    EXPECT_NE(image->pixels(191)[0], 0xFF888888u);
    EXPECT_EQ(image->pixels(0)[0], 0xFF888888u);
}

TEST(PcdImageFile, MonitorSeesTheRowsAndCanCancel) {
    TempDir dir;
    const std::string path = dir.write("a.pcd", photo_cd_pac(1));
    Recorder going;
    dMonitorArg monitor(&Recorder::callback, &going);
    dPCDImageFile file;
    file.set_monitor_arg(&monitor);
    ASSERT_GT(file.read(path.c_str(), 1), 0);
    ASSERT_FALSE(going.calls.empty());
    EXPECT_EQ(going.calls.front().id, dPCDReadProgressId);
    EXPECT_EQ(going.calls.front().total, 128);
    EXPECT_EQ(going.calls.front().current, 0);
    EXPECT_EQ(going.calls.back().current, 128);

    Recorder stopping;
    // An answer of 0 to the first report ends the read, hence the single recorded call. The file
    // object still holds the image from the read above when this one starts.
    stopping.answer = 0;
    dMonitorArg cancel(&Recorder::callback, &stopping);
    file.set_monitor_arg(&cancel);
    EXPECT_EQ(file.read(path.c_str(), 1), dErrRead);
    EXPECT_EQ(file.error(), dErrRead);
    EXPECT_EQ(file.image(), nullptr); // the earlier image was let go before decoding
    EXPECT_EQ(stopping.calls.size(), 1u);
}

TEST(PcdImageFile, DescribesWithoutDecodingAndRefusesOtherFiles) {
    TempDir dir;
    dImageInfo info;
    ASSERT_EQ(dPCDImageFile::read_imageinfo(info, dir.write("a.pcd", photo_cd_pac(1)).c_str()), 0);
    EXPECT_EQ(info.file_type, dFilePCD);
    EXPECT_EQ(info.width, 768); // the library's selection after opening is Base
    EXPECT_EQ(info.screen_height, 512);
    EXPECT_EQ(info.bit_count, 24);
    EXPECT_EQ(info.compression, 0);

    std::vector<unsigned char> unsigned_pac = photo_cd_pac(1);
    unsigned_pac[0x800] = 'X';
    const std::string bad = dir.write("bad.pcd", unsigned_pac);
    for (const std::string& path : {bad, dir.file("missing.pcd")}) {
        dPCDImageFile file;
        EXPECT_EQ(file.read(path.c_str(), 3), dErrOpen) << path;
        EXPECT_EQ(dPCDImageFile::read_imageinfo(info, path.c_str()), dErrOpen) << path;
    }
}

// A pac cut anywhere after its signature opens and holds no whole resolution: reading any
// fails as a read of a file that ends early, not as a file the library cannot open.
TEST(PcdImageFile, APacCutShortEndsEarly) {
    TempDir dir;
    const std::vector<unsigned char> whole = photo_cd_pac(1);
    // The cuts range from 8 bytes past 0x800 to one byte missing at the end. Even that byte leaves
    // the smallest resolution incomplete, so -1 finds nothing to choose.
    for (const size_t size : {size_t(0x808), size_t(0xE02), size_t(0x3000), whole.size() - 1}) {
        const std::vector<unsigned char> cut(whole.begin(), whole.begin() + long(size));
        const std::string path = dir.write("short.pcd", cut);
        for (const int resolution : {1, 3, -1}) {
            dPCDImageFile file;
            EXPECT_EQ(file.read(path.c_str(), resolution), dErrRead) << size << ", " << resolution;
            EXPECT_EQ(file.image(), nullptr) << size;
        }
    }
}

TEST(PcdImageFile, ReadsTheSampleFile) {
    dPCDImageFile file;
    const std::string path = std::string(QUOR_TEST_DATA) + "/pcd/base16.pcd";
    ASSERT_GT(file.read(path.c_str(), -1), 0);
    EXPECT_EQ(file.width(), 192);
    EXPECT_EQ(file.height(), 128);
}

// The Photo CD library opens a file by its path without waiting and reads it only when it is
// a regular file: a named pipe nobody writes is refused at once.
TEST(PcdImageFile, TheLibraryRefusesANamedPipeAtOnce) {
    TempDir dir;
    const std::string pipe = dir.file("pipe.pcd");
    ASSERT_TRUE(make_pipe(pipe));
    // The function is looked up by ordinal, and nothing checks the cast: PcdOpenFn has to match
    // its real signature.
    const auto open = reinterpret_cast<PcdOpenFn>(PcdProcAddress(PCD_ORD_OPEN));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(answer_without_waiting([&] {
                  std::string copy = pipe;
                  int32_t handle = 0;
                  return std::to_string(open(copy.data(), &handle));
              }),
              std::to_string(PCD_ERR_OPEN));
}
