/*
 * Checks the codec layer's small parts directly: the status record, the progress hook, the owning
 * byte block and the streams that codecs read and write through. The stream tests put either a
 * block of memory or one of the library's own streams behind the procs, then seek, read or write.
 * They compare the answers with the position, length and capacity left behind, so a refused call
 * is also checked for what it must not change.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/io/in_out_data.h"
#include "core/io/input_data.h"
#include "core/status/status.h"
#include "formats/codec/byte_block.h"
#include "formats/codec/codec_bridges.h"
#include "formats/codec/codec_procs.h"
#include "formats/codec/codec_status.h"

namespace {

TEST(CodecStatus, TheFirstErrorWins) {
    OCodecStatus s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(528, s.set(528, 10));
    // The kept code comes back from a later set, even from a success, but the later message still
    // goes to stderr.
    EXPECT_EQ(528, s.set(544, 4, "second failure"));
    EXPECT_EQ(528, s.set(0, 0));
    EXPECT_EQ("second failure\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(528, s.code);
    EXPECT_EQ(10, s.subcode);
}

TEST(CodecStatus, ASuccessRecordsNothing) {
    OCodecStatus s;
    // The 77 is dropped with its success code, so the record is still free for the first real
    // error.
    s.set(0, 77);
    EXPECT_EQ(0, s.subcode);
    s.set(768, 4096);
    EXPECT_EQ(768, s.code);
    EXPECT_EQ(4096, s.subcode);
}

TEST(CodecStatus, TranslatesToLibraryErrors) {
    const std::pair<int, int> table[] = {
        {256, dErrNoMemory},   {512, dErrOpen},       {528, dErrRead},     {544, dErrWrite},
        {768, dErrMalformed},  {1024, dErrMalformed}, {1280, dErrCorrupt}, {1536, dErrInvalidArg},
        {1792, dErrCancelled}, {0, dErrFailure},      {-1, dErrFailure},   {999, dErrFailure}};
    for (auto [code, error] : table)
        EXPECT_EQ(error, codec_status_to_error(code)) << code;
}

TEST(ProgressHook, AsksTheCallbackOnlyWhenThereIsOne) {
    OProgressHook hook;
    // With no callback the answer is true, which means carry on.
    EXPECT_TRUE(hook.notify(10, 5));
    EXPECT_FALSE(hook.set(nullptr, nullptr));
    int seen = 0;
    EXPECT_TRUE(hook.set(&seen, [](void* user, int total, int current) {
        *static_cast<int*>(user) = total * 100 + current;
        return current < 5;
    }));
    EXPECT_TRUE(hook.notify(3, 4));
    EXPECT_FALSE(hook.notify(3, 5));
    // The packed number shows the argument order: 3 * 100 + 5 is 305.
    EXPECT_EQ(305, seen);
}

TEST(ByteBlock, CopiesAndRefusesNegativeLengths) {
    OByteBlock a;
    ASSERT_TRUE(a.assign("abc", 3));
    OByteBlock b = a;
    // Changing a after the copy shows that b holds bytes of its own.
    a.assign("x", 1);
    EXPECT_EQ(3, b.length());
    EXPECT_EQ(0, std::memcmp("abc", b.data(), 3));
    EXPECT_FALSE(b.assign(nullptr, -1));
    EXPECT_EQ(0, b.length());
}

TEST(MemoryStream, ReadsWholeRequestsOnly) {
    unsigned char data[20] = {};
    data[11] = 42;
    OInputProcs in;
    in.set_memory(data, 20);
    EXPECT_EQ(11, in.seek(11, 0));
    unsigned char buffer[10];
    // From 11 only 9 of the 20 bytes are left, so 10 gives nothing and must not move the position;
    // the read of 9 then starts at the 42.
    EXPECT_EQ(0, in.read(buffer, 10));
    EXPECT_EQ(0, in.read(buffer, 0));
    EXPECT_EQ(9, in.read(buffer, 9));
    EXPECT_EQ(42, buffer[0]);
    // The input ends at its length: seeking there fails and leaves the position.
    EXPECT_EQ(-1, in.seek(0, 2));
    EXPECT_EQ(-1, in.seek(-21, 2));
    EXPECT_EQ(19, in.seek(-1, 2));
    // 19 + LONG_MAX does not fit a long, so the sum has to be refused before it is used.
    EXPECT_EQ(-1, in.seek(LONG_MAX, 1));
    EXPECT_EQ(19, in.memory.position);
}

TEST(MemoryStream, OutputSeekUpToCapacityRaisesTheLength) {
    unsigned char data[16];
    OInOutProcs io;
    io.set_memory(data, 16, 4, nullptr, nullptr, 1);
    EXPECT_EQ(16, io.seek(16, 0));
    EXPECT_EQ(16, io.memory.length);
    EXPECT_EQ(-1, io.seek(1, 1));
    EXPECT_EQ(0, io.write("x", 1));
    EXPECT_EQ(-1, io.seek(LONG_MIN, 2));
    EXPECT_EQ(-1, io.seek(LONG_MAX, 0));
}

// Plays the owner of a growable block and notes the size asked for. A refusal answers null without
// touching the block, just as a failed realloc does.
struct Grower {
    int calls = 0;
    long last = 0;
    bool refuse = false;
    static void* grow(void* user, void* block, long size) {
        auto* g = static_cast<Grower*>(user);
        ++g->calls;
        g->last = size;
        return g->refuse ? nullptr : std::realloc(block, size_t(size));
    }
};

TEST(MemoryStream, WritesGrowTheBlockInSteps) {
    Grower g;
    auto* data = static_cast<unsigned char*>(std::malloc(4096));
    OInOutProcs io;
    io.set_memory(data, 4096, 0, &g, Grower::grow, 4096);
    std::vector<unsigned char> bytes(4097, 7);
    EXPECT_EQ(4097, io.write(bytes.data(), 4097));
    // One byte over 4096 takes a whole further step of 4096, hence 8192.
    EXPECT_EQ(8192, g.last);
    EXPECT_EQ(8192, io.memory.capacity);
    EXPECT_EQ(4097, io.memory.length);
    // A failed growth fails that write only and keeps the block.
    g.refuse = true;
    unsigned char* before = io.memory.data;
    // 4097 + 4096 is 8193, one past the capacity, so this write has to ask for growth.
    EXPECT_EQ(0, io.write(bytes.data(), 4096));
    EXPECT_EQ(before, io.memory.data);
    EXPECT_EQ(4097, io.memory.length);
    // A seek past the capacity of a block that cannot grow fails too.
    EXPECT_EQ(-1, io.seek(9000, 0));
    g.refuse = false;
    EXPECT_EQ(9000, io.seek(9000, 0));
    // realloc leaves new bytes undefined, so the gap a seek opens must be filled with zeros.
    EXPECT_EQ(0, io.memory.data[8999]);
    // Growth may have moved the block, so data can be stale here.
    std::free(io.memory.data);
}

TEST(MemoryStream, AnEndThatOverflowsWritesNothing) {
    unsigned char data[4];
    OInOutProcs io;
    io.set_memory(data, 4, 0, nullptr, nullptr, 1);
    // The position is set by hand because a seek would refuse it; adding 4 would overflow.
    io.memory.position = LONG_MAX - 1;
    EXPECT_EQ(0, io.write("abcd", 4));
}

TEST(StreamBridges, ARefusedOutputSeekIsAFailure) {
    unsigned char data[8] = {};
    InOutData stream(data, 8, 8);
    OInOutProcs io;
    ASSERT_TRUE(io.set(&stream, in_out_data_read, in_out_data_write, in_out_data_seek));
    EXPECT_EQ(6, io.seek(6, 0));
    EXPECT_EQ(-1, io.seek(9, 0));
    EXPECT_EQ(2, io.write("ab", 2));
    // The refused seek to 9 left the stream at 6, where the write lands.
    EXPECT_EQ('a', data[6]);
}

TEST(StreamBridges, InputSeeksAnswerThePosition) {
    const unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    InputData stream(data, 8);
    OInputProcs in;
    ASSERT_TRUE(in.set(&stream, input_data_read, input_data_seek));
    EXPECT_EQ(5, in.seek(5, 7)); // an unknown whence counts from the start
    unsigned char b = 0;
    EXPECT_EQ(1, in.read(&b, 1));
    EXPECT_EQ(6, b);
    EXPECT_FALSE(in.set(&stream, input_data_read, nullptr));
}

} // namespace
