/*
 * Checks a container that holds several images in one file: a 20-byte header with a count, then
 * chunks of length, type and data, then an end chunk. The fixture gives each test a file of its
 * own, and its helpers replace or read back the whole file, so results are compared byte for byte
 * with containers built by hand. Appending, counting, skipping and reading all work on that one
 * open file and move its position.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "toolkit/mimg/memory_file.h"
#include "toolkit/mimg/mimg_container.h"

using platform::CFile;
namespace fs = std::filesystem;

namespace {

// The helpers below cut this up by offset: the first 20 bytes are the header, whose last byte is
// the low byte of the count, and the last 8 are the end chunk.
const std::vector<uint8_t> kEmptyContainer = {
    0x4D, 0x49, 0x4D, 0x47, 0x0D, 0x0A, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x04, 0x4D, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4D, 0x45, 0x4E, 0x44};

class MimgContainer : public testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time off each other's
        // files.
        path_ = fs::temp_directory_path() /
                ("mimg_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(file_.Open(path_, CFile::modeCreate | CFile::modeReadWrite));
    }
    void TearDown() override {
        file_.Close();
        fs::remove(path_);
    }

    // Leaves the file position at the end, so a check of the position must come before this or
    // after another container call.
    std::vector<uint8_t> contents() {
        std::vector<uint8_t> bytes(size_t(file_.GetLength()));
        file_.Seek(0, CFile::begin);
        file_.Read(bytes.data(), int(bytes.size()));
        return bytes;
    }
    void replace(const std::vector<uint8_t>& bytes) {
        // Emptied first, so that contents shorter than the old ones leave no tail behind.
        file_.SetLength(0);
        file_.Seek(0, CFile::begin);
        file_.Write(bytes.data(), int(bytes.size()));
    }
    std::string image(int index) {
        vMemoryFile buffer;
        // The marker keeps a refused read apart from an image of no bytes.
        if (!MimgReadImage(&buffer, file_, index)) return "<fails>";
        return std::string(reinterpret_cast<const char*>(buffer.data()), size_t(buffer.size()));
    }

    fs::path path_;
    CFile file_;
};

/// A chunk {length, type, data} as stored.
std::vector<uint8_t> chunk(const char* type, const std::string& data) {
    // The length is stored high byte first and counts the data only, not the 8 bytes of length and
    // type.
    uint32_t n = uint32_t(data.size());
    std::string head = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    std::string bytes = head + std::string(type, 4) + data;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The count is stored as given and need not match the chunks, which lets a test build a header
// that lies. Only its low byte is written, so it must stay below 256.
std::vector<uint8_t> container(uint32_t count, std::initializer_list<std::vector<uint8_t>> chunks) {
    std::vector<uint8_t> bytes(kEmptyContainer.begin(), kEmptyContainer.begin() + 20);
    bytes[19] = uint8_t(count);
    for (const auto& c : chunks)
        bytes.insert(bytes.end(), c.begin(), c.end());
    bytes.insert(bytes.end(), kEmptyContainer.end() - 8, kEmptyContainer.end());
    return bytes;
}

} // namespace

TEST_F(MimgContainer, CreateWritesTheHeaderAndEndChunk) {
    file_.Write("old contents that go away", 25);
    ASSERT_TRUE(MimgCreate(file_));
    EXPECT_EQ(contents(), kEmptyContainer);
    EXPECT_EQ(MimgCount(file_), 0);
    EXPECT_EQ(MimgSkipToEnd(file_), 0);
    // Skipping stops at the start of the end chunk, which directly follows the 20-byte header
    // here.
    EXPECT_EQ(file_.GetPosition(), 20);
    EXPECT_EQ(image(0), "<fails>"); // index 0 of an empty container is the end chunk
}

TEST_F(MimgContainer, AppendsCountAndReadsImageByImage) {
    EXPECT_EQ(MimgAppendChunk(file_, "first png", 9), 1); // an empty file becomes a container
    EXPECT_EQ(file_.GetPosition(), 20);
    EXPECT_EQ(MimgAppendChunk(file_, "second", 6), 2);
    EXPECT_EQ(MimgCount(file_), 2);
    EXPECT_EQ(MimgSkipToEnd(file_), 2);
    EXPECT_EQ(contents(), container(2, {chunk("IPNG", "first png"), chunk("IPNG", "second")}));
    EXPECT_EQ(image(0), "first png");
    EXPECT_EQ(image(1), "second");
    EXPECT_EQ(image(2), "<fails>");

    // Appending into a buffer that holds bytes already adds after them.
    vMemoryFile buffer;
    buffer.append("x", 1);
    ASSERT_TRUE(MimgReadImage(&buffer, file_, 1));
    // The one byte already there plus the six of "second".
    EXPECT_EQ(buffer.size(), 7);
}

TEST_F(MimgContainer, OtherLetterChunksAreSkippedButNotReadAsImages) {
    replace(container(7, {chunk("abcD", "private"), chunk("IPNG", "png")}));
    EXPECT_TRUE(MimgVerify(file_));
    EXPECT_EQ(MimgCount(file_), 7); // the stored count, whatever the chunks say
    EXPECT_EQ(MimgSkipToEnd(file_), 2);
    EXPECT_EQ(image(0), "<fails>");
    EXPECT_EQ(image(1), "png");
    // Two chunks are found by walking the file and one is added, so the count becomes 3, not 7 +
    // 1.
    EXPECT_EQ(MimgAppendChunk(file_, "more", 4), 3); // the count is rewritten from the chunks
    EXPECT_EQ(MimgCount(file_), 3);
}

TEST_F(MimgContainer, DamagedFilesFailCleanly) {
    std::vector<uint8_t> text_mode = kEmptyContainer;
    text_mode.erase(text_mode.begin() + 4); // 0D 0A became 0A
    std::vector<uint8_t> bad_type = container(1, {chunk("IP1G", "png")});
    std::vector<uint8_t> too_long = container(1, {chunk("IPNG", "png")});
    // The first chunk starts at byte 20 with its length in bytes 20 to 23, so byte 23 is the
    // lowest of the length and byte 20 the highest.
    too_long[23] = 0xFF; // claims 255 bytes where 3 are
    std::vector<uint8_t> huge = container(1, {chunk("IPNG", "png")});
    huge[20] = 0xFF; // claims about 4 GB
    std::vector<uint8_t> no_end(kEmptyContainer.begin(), kEmptyContainer.begin() + 20);
    // One byte short of the full header, so the count itself is cut.
    std::vector<uint8_t> short_header(kEmptyContainer.begin(), kEmptyContainer.begin() + 19);

    for (const auto& bytes : {text_mode, bad_type, too_long, huge, no_end, short_header}) {
        replace(bytes);
        EXPECT_EQ(MimgSkipToEnd(file_), -1);
        EXPECT_EQ(image(0), "<fails>");
        EXPECT_EQ(MimgAppendChunk(file_, "png", 3), 0);
        EXPECT_EQ(contents(), bytes); // a refused append writes nothing
    }
    replace(text_mode);
    EXPECT_FALSE(MimgVerify(file_));
    // -1 tells a file that is no container from an empty one, whose count is 0.
    EXPECT_EQ(MimgCount(file_), -1);
}

TEST_F(MimgContainer, AFailedAppendLeavesTheContainerAsItWas) {
    ASSERT_EQ(MimgAppendChunk(file_, "kept", 4), 1);
    std::vector<uint8_t> before = contents();

    // A file size limit makes the append fail in the middle of its data.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit limit = old_limit;
    // Room for 100 more bytes, while the append brings 1000 of data. With SIGXFSZ ignored, the
    // write past the limit fails with an error instead of ending the process.
    limit.rlim_cur = rlim_t(before.size() + 100);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string big(1000, 'p');
    int result = MimgAppendChunk(file_, big.data(), int(big.size()));
    // Lifted before the checks, since the append at the end of the test has to be able to grow the
    // file.
    setrlimit(RLIMIT_FSIZE, &old_limit);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(MimgSkipToEnd(file_), 1);
    // The container is not only unchanged but still usable: the next image becomes the second.
    EXPECT_EQ(MimgAppendChunk(file_, "next", 4), 2);
}
