#include <gtest/gtest.h>

#include <string>

#include <cerrno>

#include "platform/files/cfile.h"
#include "support/pipe_without_writer.h"
#include "support/temp_dir.h"

namespace {

TEST(CFileMemory, ReadsBackWhatWasWrittenAndGrowsOnWrite) {
    platform::CFile file;
    ASSERT_TRUE(file.OpenMemory());
    EXPECT_EQ(file.GetLength(), 0);
    ASSERT_TRUE(file.Write("abcdef", 6));
    EXPECT_EQ(file.GetLength(), 6);
    EXPECT_EQ(file.Seek(2, platform::CFile::begin), 2);
    char out[4] = {};
    EXPECT_EQ(file.Read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "cdef");
    EXPECT_TRUE(file.SetLength(3));
    EXPECT_EQ(file.GetLength(), 3);
}

} // namespace

// A file opened only to be read is a regular file: a named pipe (another user's, put where a
// document or a picture was) or a folder is refused at once, never read nor waited on.
TEST(CFileOpen, ReadsOnlyARegularFile) {
    TempDir dir;
    const std::string pipe = dir.file("pipe.mif");
    ASSERT_TRUE(make_pipe(pipe));
    EXPECT_EQ(answer_without_waiting([&] {
                  platform::CFile file;
                  char byte = 0;
                  const bool opened = file.Open(pipe, platform::CFile::modeRead);
                  return std::string(opened ? "opened " + std::to_string(file.Read(&byte, 1))
                                            : "refused");
              }),
              "refused");
    platform::CFile folder;
    EXPECT_FALSE(folder.Open(dir.path, platform::CFile::modeRead));
    EXPECT_EQ(errno, EISDIR);
    platform::CFile regular;
    EXPECT_TRUE(regular.Open(dir.write("a.mif", {1, 2, 3}), platform::CFile::modeRead));
    EXPECT_EQ(regular.GetLength(), 3);
}
