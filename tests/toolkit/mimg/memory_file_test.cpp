/*
 * Drives a growing memory buffer through seeks, writes and reads, directly and through the file
 * interface it hands out; both share one position. Capacity grows in steps of 4096 bytes, while
 * the size follows the furthest byte reached.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "toolkit/mimg/memory_file.h"

TEST(MemoryFile, SeekGrowsInWholeSteps) {
    vMemoryFile file;
    // Seeking past the end grows the data: 5000 bytes need two steps of 4096, hence a capacity of
    // 8192.
    EXPECT_EQ(file.seek(5000, 0), 5000);
    EXPECT_EQ(file.capacity(), 8192);
    EXPECT_EQ(file.size(), 5000);
    EXPECT_EQ(file.seek(-10, 1), 4990);
    // Origin 2 counts from the end: 5000 - 5001 is before the start, so the seek is refused and
    // the position stays at 4990.
    EXPECT_EQ(file.seek(-5001, 2), -1);
    EXPECT_EQ(file.position(), 4990);
    EXPECT_EQ(file.data()[4000], 0); // skipped bytes read as zero
    file.free();
    EXPECT_EQ(file.data(), nullptr);
    EXPECT_EQ(file.capacity() + file.size() + file.position(), 0);
}

TEST(MemoryFile, WritesIntoTheMiddleKeepTheTail) {
    vMemoryFile file;
    uint8_t hundred[100];
    for (int i = 0; i < 100; ++i)
        hundred[i] = uint8_t(i);
    ASSERT_EQ(file.write(hundred, 100), 100);
    ASSERT_EQ(file.seek(0, 0), 0);
    uint8_t ten[10];
    std::memset(ten, 0xEE, sizeof ten);
    EXPECT_EQ(file.write(ten, 10), 10);
    EXPECT_EQ(file.size(), 100);
    EXPECT_EQ(file.data()[9], 0xEE);
    EXPECT_EQ(file.data()[10], 10);
    EXPECT_EQ(file.data()[99], 99);

    // A write across the end grows the size to cover it.
    file.seek(95, 0);
    // 95 + 10 = 105 bytes, still within the first step of 4096.
    EXPECT_EQ(file.write(ten, 10), 10);
    EXPECT_EQ(file.size(), 105);
    EXPECT_EQ(file.capacity(), 4096);
}

TEST(MemoryFile, ReadsStopAtTheData) {
    vMemoryFile file;
    dVFile vfile = file.vfile();
    uint8_t buffer[8] = {};
    EXPECT_EQ(vfile.read(buffer, 8), 0); // nothing there yet
    ASSERT_EQ(vfile.write("abcdef", 6), 6);
    // The write left the shared position at the end, so a read finds nothing until a seek goes
    // back.
    EXPECT_EQ(vfile.read(buffer, 8), 0);
    EXPECT_EQ(file.position(), 6);
    EXPECT_EQ(vfile.seek(2, 0), 2);
    EXPECT_EQ(vfile.read(buffer, 8), 4);
    EXPECT_EQ(std::memcmp(buffer, "cdef", 4), 0);
    EXPECT_EQ(vfile.read(buffer, -1), 0);
    EXPECT_EQ(file.seek(INT32_MAX, 0), -1); // beyond what an int capacity can hold
}
