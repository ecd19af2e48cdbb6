/*
 * Exercises byte streams over memory and over four kinds of open file, then the raw read, write
 * and seek calls, the byte-order cursors, the lockable memory blocks and saving by path. The file
 * tests go through OpenFile, which opens one path and builds an input, output or read/write stream
 * over it, so a test can compare the stream's logical position with the file's real offset. Its
 * streams borrow the open file, so they have to end before the OpenFile does. Expected values are
 * mostly worked out from known byte patterns and positions, and several tests depend on the
 * position their previous step left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/io/byte_order.h"
#include "core/io/in_out_data.h"
#include "core/io/input_data.h"
#include "core/io/output_data.h"
#include "core/io/stream_overloads.h"
#include "core/model/global_memory.h"
#include "support/temp_dir.h"

namespace {

// The i / 256 term keeps the pattern from repeating every 256 bytes. Byte 0 is 0, but byte 4096 is
// 16, so a read that lands exactly one block off is noticed; with i * 7 alone both would be 0.
std::vector<unsigned char> counting_bytes(int n) {
    std::vector<unsigned char> bytes(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        bytes[size_t(i)] = static_cast<unsigned char>(i * 7 + i / 256);
    return bytes;
}

// One open file of each kind the buffered and read/write streams work over. The dVFile
// kind runs over a descriptor and records the size of every read the stream makes.
enum class Kind { Descriptor, Handle, Stdio, VFile };

// Owns the descriptor and whatever is wrapped around it. vfile() hands out the object's own
// address, so it must stay in place while a stream made from it lives.
struct OpenFile {
    Kind kind;
    int fd = -1;
    HANDLE handle = nullptr;
    FILE* file = nullptr;
    // Filled by vread alone, so it stays empty for kinds other than VFile.
    std::vector<int> read_sizes;
    // Makes vwrite report 0 bytes written and leave the file untouched, which simulates a file
    // that accepts nothing.
    bool fail_writes = false;

    OpenFile(Kind k, const std::string& path, int flags) : kind(k) {
        fd = ::open(path.c_str(), flags, 0644);
        if (kind == Kind::Handle) handle = dHandleFromDescriptor(fd);
        // The stdio mode has to agree with the access the descriptor was opened with. "r+b" allows
        // both reading and writing.
        if (kind == Kind::Stdio)
            file = ::fdopen(fd, (flags & O_ACCMODE) == O_RDONLY ? "rb" : "r+b");
    }
    // fclose also closes the descriptor beneath the FILE, so close is called only when there is
    // none; closing twice could hit a descriptor number that has since been reused.
    ~OpenFile() {
        if (file)
            std::fclose(file);
        else
            ::close(fd);
        dWin::CloseHandle(handle);
    }

    static int vseek(void* h, int offset, int whence) {
        return int(::lseek(static_cast<OpenFile*>(h)->fd, offset, whence));
    }
    // Records the size asked for, before the read, not the size obtained; a short read at the end
    // of the file still shows the full request.
    static int vread(void* h, void* buffer, int n) {
        auto* self = static_cast<OpenFile*>(h);
        self->read_sizes.push_back(n);
        return int(::read(self->fd, buffer, size_t(n)));
    }
    static int vwrite(void* h, const void* buffer, int n) {
        auto* self = static_cast<OpenFile*>(h);
        return self->fail_writes ? 0 : int(::write(self->fd, buffer, size_t(n)));
    }
    dVFile vfile() { return dVFile(this, vseek, vread, vwrite); }

    // Stdio keeps its own buffer, so the descriptor's offset may differ from the FILE's position
    // and ftell has to answer. For the other kinds a seek by 0 from the current position reports
    // the offset without moving it.
    long file_offset() {
        if (file) return std::ftell(file);
        return long(::lseek(fd, 0, SEEK_CUR));
    }

    // The caller owns the returned stream but not the file under it. Each call makes a new stream
    // that shares this object's one file position.
    std::unique_ptr<InputData> input() {
        switch (kind) {
        case Kind::Descriptor:
            return std::make_unique<FdInputData>(fd);
        case Kind::Handle:
            return std::make_unique<HandleInputData>(handle);
        case Kind::Stdio:
            return std::make_unique<StdioInputData>(file);
        case Kind::VFile:
            return std::make_unique<VFileInputData>(vfile());
        }
        return nullptr;
    }
    std::unique_ptr<OutputData> output() {
        switch (kind) {
        case Kind::Descriptor:
            return std::make_unique<FdOutputData>(fd);
        case Kind::Handle:
            return std::make_unique<HandleOutputData>(handle);
        case Kind::Stdio:
            return std::make_unique<StdioOutputData>(file);
        case Kind::VFile:
            return std::make_unique<VFileOutputData>(vfile());
        }
        return nullptr;
    }
    std::unique_ptr<InOutData> in_out() {
        switch (kind) {
        case Kind::Descriptor:
            return std::make_unique<FdInOutData>(fd);
        case Kind::Handle:
            return std::make_unique<HandleInOutData>(handle);
        case Kind::Stdio:
            return std::make_unique<StdioInOutData>(file);
        case Kind::VFile:
            return std::make_unique<VFileInOutData>(vfile());
        }
        return nullptr;
    }
};

// GoogleTest builds a new fixture for each test and parameter, so the tests can reuse file names
// such as in.bin without meeting each other's files.
class FileStreams : public testing::TestWithParam<Kind> {
  protected:
    TempDir dir;
};

// Indexed by the enumerator's value, so the names must stay in the order in which Kind declares
// them.
std::string kind_name(const testing::TestParamInfo<Kind>& info) {
    static const char* names[] = {"Descriptor", "Handle", "Stdio", "VFile"};
    return names[int(info.param)];
}

} // namespace

// A seek in a memory stream answers 0, not the new position, and accepts positions outside the
// data. The next read then reports how far outside it is.
TEST(MemoryStreams, InputReadsSeeksAndTells) {
    auto bytes = counting_bytes(10);
    InputData in(bytes.data(), 10);
    unsigned char got[16] = {};
    EXPECT_EQ(in.read(got, 4), 4);
    EXPECT_EQ(in.read(got + 4, 8), 6);
    EXPECT_EQ(std::memcmp(got, bytes.data(), 10), 0);
    EXPECT_EQ(in.read(got, 1), 0);
    EXPECT_EQ(in.seek(12, 0), 0);
    // The position is 12 and the data ends at 10, so the read answers 10 - 12 = -2.
    EXPECT_EQ(in.read(got, 4), -2);
    EXPECT_EQ(in.seek(-3, 2), 0);
    EXPECT_EQ(in.tell(), 7);
    // From 7, one step forward gives 8, which leaves two bytes for the five asked.
    EXPECT_EQ(in.seek(1, 1), 0);
    EXPECT_EQ(in.read(got, 5), 2);
    EXPECT_EQ(got[0], bytes[8]);
    EXPECT_EQ(in.seek(0, 7), 0); // an unknown whence changes nothing
    EXPECT_EQ(in.tell(), 10);
    in.seek(-1, 0);
    EXPECT_EQ(in.read(got, 4), -1); // before the start: nothing copied, nothing claimed
}

// Writes are cut to the room left: 5 bytes, then 3 of the next 5, which puts the value 3 in the
// last slot. A full buffer answers 0, while a position before the start answers -1.
TEST(MemoryStreams, OutputWritesUpToItsCapacity) {
    unsigned char buffer[8] = {};
    OutputData out(buffer, 8);
    const unsigned char five[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(out.write(five, 5), 5);
    EXPECT_EQ(out.write(five, 5), 3);
    EXPECT_EQ(out.tell(), 8);
    EXPECT_EQ(out.write(five, 1), 0);
    EXPECT_EQ(buffer[7], 3);
    EXPECT_EQ(out.seek(-2, 2), 0); // from the sum of all counts written
    EXPECT_EQ(out.tell(), 6);
    out.seek(-1, 0);
    EXPECT_EQ(out.write(five, 1), -1);
    EXPECT_EQ(out.flush(), 0);
}

// Positions more than 2^31 bytes past the end: the distance to the end no longer fits an
// int, and must not turn into a positive count of bytes that were never there.
TEST(MemoryStreams, FarBeyondTheEndNothingIsCounted) {
    auto bytes = counting_bytes(110);
    unsigned char got[256] = {};
    // For 2^32 + 50 the distance to the end is 60 - 2^32, which cut to 32 bits would look like 60
    // readable bytes. Only the sign of the result is checked, as the true distance does not fit an
    // int.
    for (long far : {0xFFD1000EL, 0x80000000L + 110, 0x100000000L + 50, 0x7FFFFFFFFFL}) {
        InputData in(bytes.data(), 110);
        in.seek(far, 0);
        EXPECT_LT(in.read(got, 256), 0) << far;
        EXPECT_EQ(in.tell(), far);
        unsigned char buffer[8] = {};
        OutputData out(buffer, 8);
        out.seek(far, 0);
        EXPECT_LT(out.write(got, 4), 0) << far;
        EXPECT_EQ(out.written(), 0);
    }
}

// A caller's read or write callback that answers more than it was asked is held to the
// request, so that the buffered stream never counts bytes beyond its block.
TEST(FileStreamFailures, CallbacksAnsweringMoreThanAskedAreHeldToTheRequest) {
    // Fills just the n bytes it was given room for and lies only in its count, so the test itself
    // never writes outside the buffer.
    auto boast_read = [](void*, void* buffer, int n) {
        std::memset(buffer, 7, size_t(n));
        return n + 3000000;
    };
    auto boast_write = [](void*, const void*, int n) { return n + 3000000; };
    // There is no seek callback here, so reading has to work without one.
    dVFile boasting(nullptr, nullptr, boast_read, boast_write);
    unsigned char got[8];
    EXPECT_EQ(dReadFile(boasting, got, 8), 8);
    EXPECT_EQ(dWriteFile(boasting, got, 8), 8);
    VFileInputData in(boasting);
    // Larger than the 4096-byte block, so this read cannot be answered from a single block.
    std::vector<unsigned char> large(5000);
    EXPECT_EQ(in.read(got, 8), 8);
    EXPECT_EQ(in.read(large.data(), 5000), 5000);
}

// Starts with 4 valid bytes in a capacity of 16. Seeking to 10 extends the length to 10, but a
// target outside 0 to 16 or an unknown whence is refused with -1 and leaves the position alone,
// unlike in InputData.
TEST(MemoryStreams, InOutSeeksWithinItsCapacity) {
    unsigned char buffer[16] = {9, 9, 9, 9};
    InOutData io(buffer, 16, 4);
    EXPECT_EQ(io.seek(10, 0), 0);
    EXPECT_EQ(io.length(), 10);
    EXPECT_EQ(io.seek(17, 0), -1);
    EXPECT_EQ(io.seek(-11, 1), -1);
    EXPECT_EQ(io.seek(0, 3), -1);
    EXPECT_EQ(io.tell(), 10);
    const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Six bytes fit between 10 and 16. Seeking back 6 from the end returns to 10, so the last byte
    // read is the sixth one written.
    EXPECT_EQ(io.write(eight, 8), 6);
    EXPECT_EQ(io.length(), 16);
    EXPECT_EQ(io.seek(-6, 2), 0);
    unsigned char got[8] = {};
    EXPECT_EQ(io.read(got, 8), 6);
    EXPECT_EQ(got[5], 6);
}

// The size asked for is the needed size rounded up to a multiple of the step, in a single request:
// 1500 becomes 2 * 1024 = 2048, not 1000 + 1024 = 2024.
TEST(MemoryStreams, GrowingStreamAsksForWholeSteps) {
    struct Grower {
        std::vector<long> asked;
        std::vector<unsigned char> block = std::vector<unsigned char>(1000);
        bool refuse = false;
        static void* grow(void* user, void* old, long size) {
            auto* self = static_cast<Grower*>(user);
            self->asked.push_back(size);
            if (self->refuse) return nullptr;
            // Compared before the resize, which may move the block. The resize keeps the old
            // contents, so bytes already written survive growth.
            EXPECT_EQ(old, self->block.data());
            self->block.resize(size_t(size));
            return self->block.data();
        }
    } grower;
    GrowingInOutData io(grower.block.data(), 1000, 0, &grower, &Grower::grow, 1024);
    auto bytes = counting_bytes(1500);
    EXPECT_EQ(io.write(bytes.data(), 1500), 1500);
    ASSERT_EQ(grower.asked, std::vector<long>{2048});
    EXPECT_EQ(io.capacity(), 2048);
    EXPECT_EQ(io.length(), 1500);
    EXPECT_EQ(std::memcmp(grower.block.data(), bytes.data(), 1500), 0);

    grower.refuse = true;
    // Position 1500 plus 1000 passes 2048, so the stream must grow and is refused. Nothing is
    // written, even though 548 bytes would still fit, and the old block and capacity stay in use.
    EXPECT_EQ(io.write(bytes.data(), 1000), 0);
    EXPECT_EQ(io.capacity(), 2048);
    EXPECT_EQ(io.data(), grower.block.data());
    EXPECT_EQ(io.write(bytes.data(), 0), 0);

    unsigned char fixed[4];
    // Without a callback the capacity is fixed. The refused 5-byte write leaves the position at 0,
    // so the following 4 bytes fit exactly.
    GrowingInOutData no_callback(fixed, 4, 0, nullptr, nullptr, 16);
    EXPECT_EQ(no_callback.write(bytes.data(), 5), 0);
    EXPECT_EQ(no_callback.write(bytes.data(), 4), 4);
}

// Seeks on file streams answer the new position, where the memory streams answer 0. Positions are
// those the caller sees, however far the file's own offset has run ahead.
TEST_P(FileStreams, BufferedInputReadsAheadAndTellsTheLogicalPosition) {
    auto bytes = counting_bytes(10000);
    auto path = dir.write("in.bin", bytes);
    OpenFile file(GetParam(), path, O_RDONLY);
    auto in = file.input();
    std::vector<unsigned char> got(6000);
    EXPECT_EQ(in->read(got.data(), 100), 100);
    EXPECT_EQ(in->tell(), 100);
    // Relative to the 100 bytes consumed, not to the file's offset after reading ahead, hence 105.
    EXPECT_EQ(in->seek(5, 1), 105);
    EXPECT_EQ(in->tell(), 105);
    // The block is empty after the seek, so a request larger than it goes to the file.
    EXPECT_EQ(in->read(got.data(), 5000), 5000);
    EXPECT_EQ(std::memcmp(got.data(), bytes.data() + 105, 5000), 0);
    // Only this kind sees the request sizes. A last request of exactly 5000 shows that the bytes
    // did not pass through the block.
    if (GetParam() == Kind::VFile) {
        EXPECT_EQ(file.read_sizes.back(), 5000);
    }
    EXPECT_EQ(in->tell(), 5105);
    // Small reads come out of one block.
    EXPECT_EQ(in->read(got.data(), 10), 10);
    EXPECT_EQ(in->read(got.data() + 10, 10), 10);
    EXPECT_EQ(std::memcmp(got.data(), bytes.data() + 5105, 20), 0);
    // One whole block was fetched for the two small reads, so the file stands at 9201 while the
    // stream tells 5125.
    EXPECT_EQ(file.file_offset(), 5105 + 4096);
    EXPECT_EQ(in->tell(), 5125);
    // The end: what is left, then nothing.
    EXPECT_EQ(in->seek(-30, 2), 9970);
    EXPECT_EQ(in->read(got.data(), 100), 30);
    EXPECT_EQ(in->read(got.data(), 100), 0);
    EXPECT_EQ(in->tell(), 10000);
}

TEST_P(FileStreams, BufferedInputStartsAtTheFilesCurrentPosition) {
    auto bytes = counting_bytes(5000);
    auto path = dir.write("in.bin", bytes);
    OpenFile file(GetParam(), path, O_RDONLY);
    unsigned char skip[7];
    // A stdio file has to be advanced through its FILE, because reading the descriptor directly
    // would go behind the buffering stdio does.
    if (file.file)
        ASSERT_EQ(std::fread(skip, 1, 7, file.file), 7u);
    else
        ASSERT_EQ(::read(file.fd, skip, 7), 7);
    auto in = file.input();
    EXPECT_EQ(in->tell(), 7);
    std::vector<unsigned char> got(4096 + 10);
    EXPECT_EQ(in->read(got.data(), 4096 + 10), 4096 + 10);
    EXPECT_EQ(std::memcmp(got.data(), bytes.data() + 7, got.size()), 0);
    EXPECT_EQ(in->read(got.data(), 3), 3);
    // The bytes read ahead go back to the file when the stream ends.
    in.reset();
    // That is 4116. Reading ahead for the last 3 bytes may have taken the file's offset as far as
    // its end at 5000, so ending the stream has to seek back.
    EXPECT_EQ(file.file_offset(), 7 + 4096 + 10 + 3);
}

// The file starts with seven 0xAA bytes and is opened without truncation, so the stream must begin
// at offset 7 and leave the start alone.
TEST_P(FileStreams, BufferedOutputFlushesOnTellSeekAndEnd) {
    auto path = dir.write("out.bin", std::vector<unsigned char>(7, 0xAA));
    auto bytes = counting_bytes(9000);
    {
        // The inner scope closes the file, and with it any stdio buffer, before the path is read
        // back.
        OpenFile file(GetParam(), path, O_RDWR);
        if (file.file)
            std::fseek(file.file, 7, SEEK_SET);
        else
            ::lseek(file.fd, 7, SEEK_SET);
        auto out = file.output();
        EXPECT_EQ(out->write(bytes.data(), 10), 10);
        EXPECT_EQ(file.file_offset(), 7); // still in the block
        // Asking for the position sends the 10 waiting bytes out first: 7 + 10 = 17.
        EXPECT_EQ(out->tell(), 17);
        EXPECT_EQ(out->write(bytes.data() + 10, 4090), 4090);
        EXPECT_EQ(out->write(bytes.data() + 4100, 4900), 4900); // larger than the block
        EXPECT_EQ(out->tell(), 9007);
        // These three bytes are still waiting when the seek comes. They must be written at 9007
        // before the position moves to 2, or they would land in the wrong place.
        EXPECT_EQ(out->write(bytes.data() + 9000 - 3, 3), 3);
        EXPECT_EQ(out->seek(2, 0), 2);
        EXPECT_EQ(out->write(bytes.data(), 2), 2); // written when the stream ends
        out.reset();
        if (file.file) std::fflush(file.file);
    }
    auto got = TempDir::read(path);
    // 7 old bytes, 9000 and then 3 more; the two bytes written at offset 2 replace old ones and
    // add no length.
    ASSERT_EQ(got.size(), 9010u);
    EXPECT_EQ(got[0], 0xAA);
    EXPECT_EQ(got[2], bytes[0]);
    EXPECT_EQ(got[3], bytes[1]);
    EXPECT_EQ(std::memcmp(got.data() + 7, bytes.data(), 9000), 0);
}

// No block stands between these streams and the file, so a write is visible to the next read. For
// stdio, C requires a seek or flush between writing and reading, which the seek to 0 provides.
TEST_P(FileStreams, ReadWriteStreamsGoStraightToTheFile) {
    auto path = dir.write("io.bin", {});
    OpenFile file(GetParam(), path, O_RDWR);
    auto io = file.in_out();
    const unsigned char text[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    EXPECT_EQ(io->write(text, 6), 6);
    EXPECT_EQ(io->tell(), 6);
    EXPECT_EQ(io->seek(2, 0), 2);
    EXPECT_EQ(io->write("XY", 2), 2);
    EXPECT_EQ(io->seek(0, 0), 0);
    unsigned char got[6] = {};
    EXPECT_EQ(io->read(got, 6), 6);
    EXPECT_EQ(std::memcmp(got, "abXYef", 6), 0);
    EXPECT_EQ(io->flush(), 0);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, FileStreams,
                         testing::Values(Kind::Descriptor, Kind::Handle, Kind::Stdio, Kind::VFile),
                         kind_name);

TEST(FileStreamFailures, ShortWritesAndMissingCallbacks) {
    TempDir dir;
    auto path = dir.write("x.bin", {});
    OpenFile file(Kind::VFile, path, O_RDWR);
    file.fail_writes = true;
    auto bytes = counting_bytes(5000);
    {
        VFileOutputData out(file.vfile());
        // Succeeds although the file refuses all writes, since 10 bytes only reach the block. The
        // failure first shows at the flush.
        EXPECT_EQ(out.write(bytes.data(), 10), 10);
        EXPECT_EQ(out.flush(), -1);
        EXPECT_EQ(out.write(bytes.data(), 5000), -1);
        EXPECT_EQ(out.write(bytes.data(), 4000), 4000);
        // 4000 waiting bytes plus 200 pass the 4096-byte block, so it has to be emptied first, and
        // that fails.
        EXPECT_EQ(out.write(bytes.data(), 200), -1); // the waiting bytes cannot go out
    }
    // Has no callbacks set: reads and writes count 0 bytes, while seeking and telling answer -1.
    dVFile empty;
    VFileInputData in(empty);
    unsigned char got[8];
    EXPECT_EQ(in.read(got, 8), 0);
    EXPECT_EQ(in.tell(), -1);
    EXPECT_EQ(dWriteFile(empty, got, 8), 0);
    EXPECT_EQ(dLseekFile(empty, 0, 0), -1);
}

TEST(FilePrimitives, SeekOriginsAndHandles) {
    TempDir dir;
    auto path = dir.write("p.bin", counting_bytes(100));
    HANDLE handle = dCreateFileHandle(path.c_str(), dHandleRead);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(dLseekFile(handle, 0, 3), -1);
    EXPECT_EQ(dLseekFile(handle, 10, 0), 10);
    EXPECT_EQ(dLseekFile(handle, 5, 1), 15);
    EXPECT_EQ(dLseekFile(handle, -1, 2), 99);
    // From 99 this would be -101, so it is refused.
    EXPECT_EQ(dLseekFile(handle, -200, 1), -1);
    char buffer[16];
    EXPECT_EQ(dLseekFile(handle, 96, 0), 96);
    // The result is a count of bytes, not of items as with fread: 2 * 4 = 8 are asked for and 4
    // remain after offset 96.
    EXPECT_EQ(dReadFileData(buffer, 2, 4, handle), 4); // only 4 bytes are left
    EXPECT_TRUE(dWin::CloseHandle(handle));
    // The cast picks the HANDLE overload, as these calls also accept other kinds of file.
    EXPECT_EQ(dReadFile(HANDLE(nullptr), buffer, 4), 0);
    EXPECT_EQ(dLseekFile(HANDLE(nullptr), 0, 0), -1);
    EXPECT_EQ(dCreateFileHandle(dir.file("missing").c_str(), dHandleRead), nullptr);

    FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(dLseekFile(file, 40, 0), 40);
    EXPECT_EQ(dLseekFile(file, -1, 0), -1);
    EXPECT_EQ(dLseekFile(file, 0, 5), -1);
    std::fclose(file);

    int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_EQ(dReadFileData(buffer, 3, 5, fd), 15);
    // 2^20 * 2^20 is 2^40, too large for an int. The call must give up before reading, since the
    // buffer holds only 16 bytes.
    EXPECT_EQ(dReadFileData(buffer, 1 << 20, 1 << 20, fd), 0); // the product overflows
    ::close(fd);
}

// A successful load or store moves the cursor and lowers the remaining count by the same number of
// bytes; a failed one changes neither.
TEST(ByteOrder, LoadsAndStoresOnACursor) {
    const unsigned char bytes[] = {0x12, 0x34, 0x56, 0x78};
    const unsigned char* cursor = bytes;
    int remaining = 2;
    EXPECT_EQ(dLoadMSBFirstInt16(&cursor, &remaining), 0x1234);
    EXPECT_EQ(remaining, 0);
    cursor = bytes, remaining = 4;
    EXPECT_EQ(dLoadLSBFirstInt16(&cursor, &remaining), 0x3412);
    EXPECT_EQ(dLoadLSBFirstInt16(&cursor, &remaining), 0x7856);
    cursor = bytes, remaining = 4;
    EXPECT_EQ(dLoadMSBFirstInt32(&cursor, &remaining), 0x12345678u);
    cursor = bytes, remaining = 4;
    EXPECT_EQ(dLoadLSBFirstInt32(&cursor, &remaining), 0x78563412u);
    EXPECT_EQ(cursor, bytes + 4);
    cursor = bytes, remaining = 3;
    // Three bytes are too few for 32 bits. All ones could also be real data, so the unmoved cursor
    // and count are what tell failure apart; the 16-bit load after it still starts at the first
    // byte.
    EXPECT_EQ(dLoadLSBFirstInt32(&cursor, &remaining), 0xFFFFFFFFu);
    EXPECT_EQ(dLoadMSBFirstInt16(&cursor, &remaining), 0x1234);
    cursor = bytes, remaining = 1;
    EXPECT_EQ(dLoadMSBFirstInt16(&cursor, &remaining), 0xFFFF);
    EXPECT_EQ(cursor, bytes);
    EXPECT_EQ(remaining, 1);

    unsigned char out[6] = {};
    unsigned char* put = out;
    int room = 6;
    EXPECT_EQ(dStoreLSBFirstInt32(0x01020304, &put, &room), 0);
    // Only 2 of the 6 bytes are left, so this is refused, yet the 16-bit store that follows still
    // fits.
    EXPECT_EQ(dStoreLSBFirstInt32(0x01020304, &put, &room), -1);
    EXPECT_EQ(dStoreMSBFirstInt16(0x0506, &put, &room), 0);
    EXPECT_EQ(dStoreMSBFirstInt16(0x0708, &put, &room), -1);
    const unsigned char expected[6] = {4, 3, 2, 1, 5, 6};
    EXPECT_EQ(std::memcmp(out, expected, 6), 0);
    EXPECT_EQ(room, 0);
}

TEST(GlobalMemory, LocksCountAndEmptyBlocksCannotBeLocked) {
    // GHND asks for a movable block filled with zeros, which is why its last byte can be checked
    // below.
    HGLOBAL block = dWin::GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(dWin::GlobalSize(block), 16u);
    auto* data = static_cast<unsigned char*>(dWin::GlobalLock(block));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[15], 0);
    EXPECT_EQ(dWin::GlobalLock(block), data);
    // Two locks were taken, so the first unlock answers nonzero for still locked and the second
    // answers 0.
    EXPECT_NE(dWin::GlobalUnlock(block), 0);
    EXPECT_EQ(dWin::GlobalUnlock(block), 0);
    EXPECT_EQ(dWin::GlobalUnlock(block), 0); // not locked any more
    EXPECT_EQ(dWin::GlobalFree(block), nullptr);

    // A movable block of size 0 has a valid handle but no memory behind it, so locking it gives
    // null.
    HGLOBAL empty = dWin::GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(dWin::GlobalLock(empty), nullptr);
    dWin::GlobalFree(empty);
    EXPECT_EQ(dWin::GlobalLock(nullptr), nullptr);
    EXPECT_EQ(dWin::GlobalSize(nullptr), 0u);
}

TEST(GlobalMemory, ExportedLockCallsShareTheBlocksLockCount) {
    HGLOBAL block = dWin::GlobalAlloc(GMEM_FIXED, 4);
    ASSERT_NE(block, nullptr);
    void* data = dWinGlobalLock(block);
    // This comparison also takes the second lock, through the other interface. The unlocks below
    // answer 1 and then 0 only if both calls raise the same count.
    EXPECT_EQ(data, dWin::GlobalLock(block));
    EXPECT_EQ(dWinGlobalUnlock(block), 1);
    EXPECT_EQ(dWinGlobalUnlock(block), 0);
    EXPECT_EQ(dWinGlobalUnlock(block), 0);
    EXPECT_EQ(dWinGlobalLock(nullptr), nullptr);
    EXPECT_EQ(dWinGlobalUnlock(nullptr), 0);
    dWin::GlobalFree(block);
}

TEST(StreamOverloads, PathSavesReplaceTheFileOnlyOnSuccess) {
    TempDir dir;
    auto path = dir.write("keep.bin", {1, 2, 3});
    // Adds nothing to the status base; it just gives the calls an object to record an error in.
    struct Carrier : dStatusBase {
    } carrier;
    // Writes before it reports failure, so the test shows that partial output never reaches the
    // target.
    auto fail = [](OutputData* out) {
        out->write("new", 3);
        return int(dErrWrite);
    };
    EXPECT_EQ(dWriteTo(path.c_str(), fail, &carrier), dErrWrite);
    EXPECT_EQ(TempDir::read(path), (std::vector<unsigned char>{1, 2, 3}));

    auto succeed = [](OutputData* out) { return out->write("new", 3); };
    EXPECT_EQ(dWriteTo(path.c_str(), succeed, &carrier), 3);
    EXPECT_EQ(TempDir::read(path), (std::vector<unsigned char>{'n', 'e', 'w'}));

    // Overwrites the second of four bytes, giving aZcd, and returns the count of its last write,
    // which dUpdateTo passes on as 1.
    auto update = [](InOutData* io) {
        io->write("abcd", 4);
        io->seek(1, 0);
        return io->write("Z", 1);
    };
    EXPECT_EQ(dUpdateTo(path.c_str(), update, &carrier), 1);
    EXPECT_EQ(TempDir::read(path), (std::vector<unsigned char>{'a', 'Z', 'c', 'd'}));
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              1);

    auto missing = dir.file("no/such/folder.bin");
    EXPECT_EQ(dWriteTo(missing.c_str(), succeed, &carrier), dErrOpen);
    EXPECT_EQ(carrier.error(), dErrOpen);
    // Cleared so that the check after dReadFrom, which is given no carrier, does not see the error
    // left by the failed save.
    carrier.reset_error();
    EXPECT_EQ(dReadFrom(missing.c_str(), [](InputData*) { return 0; }), dErrOpen);
    EXPECT_EQ(carrier.error(), 0);
    // The cast selects the FILE overload. A null source has its own error code, distinct from a
    // path that cannot be opened.
    EXPECT_EQ(dReadFrom(static_cast<FILE*>(nullptr), [](InputData*) { return 0; }), dErrNoSource);
}
