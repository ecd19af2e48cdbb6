#include <gtest/gtest.h>

#include <string>

#include "platform/files/cfile.h"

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
