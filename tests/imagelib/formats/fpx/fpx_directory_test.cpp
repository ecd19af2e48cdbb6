// The structured storage's directory, bounded before libgsf reads it: libgsf reads it by one
// recursive call per entry, so a directory of entries chained one after the other overflowed
// the stack of the reading thread (33,000 storages a 8 MB stack, 2,000 a 256 KB one). A
// directory beyond the bounds is a damaged file, whatever the stack.

#include <gtest/gtest.h>

#include <string>

#include "formats/fpx/fpx_image_file.h"
#include "fpx/fpx.h"
#include "support/compound_file_bytes.h"
#include "support/fpx_fixtures.h"
#include "support/pipe_without_writer.h"
#include "support/small_stack_child.h"
#include "support/temp_dir.h"

namespace {

constexpr size_t kSmallStack = 256 * 1024;

/// What the library's reader answers for path, as text.
std::string read_code(const std::string& path) {
    dFPXImageFile file;
    return std::to_string(file.read(path.c_str(), -1));
}

} // namespace

// 2,000 storages, chained as right siblings or each the only child of the one before.
TEST(FpxDirectory, ChainedOrNestedStoragesAreDamagedOnASmallStack) {
    TempDir dir;
    const std::string chained = dir.write("chained.fpx", compound_file::chained_storages(2000));
    const std::string nested = dir.write("nested.fpx", compound_file::nested_storages(2000));
    for (const std::string& path : {chained, nested}) {
        const ChildReport report = on_small_stack(kSmallStack, [&] { return read_code(path); });
        ASSERT_TRUE(report.exited) << path;
        EXPECT_EQ(report.answer, std::to_string(dErrMalformed)) << path;
    }
}

// 33,000 storages (4.2 MB), on the size of stack a program's thread has.
TEST(FpxDirectory, ThirtyThreeThousandChainedStoragesAreDamaged) {
    TempDir dir;
    const std::string path = dir.write("chained.fpx", compound_file::chained_storages(33000));
    const ChildReport report = on_small_stack(8 * 1024 * 1024, [&] { return read_code(path); });
    ASSERT_TRUE(report.exited);
    EXPECT_EQ(report.answer, std::to_string(dErrMalformed));
    // The description and the resolutions say the same.
    dImageInfo info;
    const ChildReport described = on_small_stack(8 * 1024 * 1024, [&] {
        long width = 0, height = 0;
        return std::to_string(dFPXImageFile::read_imageinfo(info, path.c_str())) + " " +
               std::to_string(dFPXImageFile::get_resolutions(width, height, path.c_str()));
    });
    ASSERT_TRUE(described.exited);
    EXPECT_EQ(described.answer,
              std::to_string(dErrMalformed) + " " + std::to_string(dErrMalformed));
}

// Many entries few links deep are refused by their count; within both bounds a storage that
// is no FlashPix file is one the reader cannot open, as before.
TEST(FpxDirectory, TheCountAndTheDepthAreBothBounded) {
    TempDir dir;
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        int code;
    } cases[] = {
        {"balanced_many.fpx", compound_file::balanced_streams(5000), dErrMalformed},
        {"balanced_few.fpx", compound_file::balanced_streams(300), dErrOpen},
        {"chained_few.fpx", compound_file::chained_storages(200), dErrOpen},
        {"nested_few.fpx", compound_file::nested_storages(200), dErrOpen},
        {"nested_deep.fpx", compound_file::nested_storages(300), dErrMalformed},
        // An allocation table claimed far beyond what the file's 20,001 sectors need: libgsf
        // keeps a bit for each of its entries on the stack (320 KB).
        {"huge_table.fpx", compound_file::bytes({{"Root Entry", 5}}, 20000, 20001), dErrMalformed},
    };
    for (const auto& c : cases) {
        const std::string path = dir.write(c.name, c.bytes);
        const ChildReport report = on_small_stack(kSmallStack, [&] { return read_code(path); });
        ASSERT_TRUE(report.exited) << c.name;
        EXPECT_EQ(report.answer, std::to_string(c.code)) << c.name;
    }
}

// The library's own files are far within the bounds, and read on the small stack.
TEST(FpxDirectory, WrittenFilesReadOnASmallStack) {
    TempDir dir;
    const std::string path = dir.file("written.fpx");
    const dDirectImage image = fpx_test_image(3000, 2000);
    ASSERT_GT(write_fpx(image, path, true), 0);
    const ChildReport report = on_small_stack(kSmallStack, [&] {
        dFPXImageFile file;
        return std::to_string(file.read(path.c_str(), 200ul, 200ul));
    });
    ASSERT_TRUE(report.exited);
    EXPECT_GT(std::stoi(report.answer), 0);
}

// The toolkit opens a FlashPix file by its path without waiting and reads it only when it
// is a regular file: a named pipe nobody writes is refused at once.
TEST(FpxDirectory, ANamedPipeIsRefusedAtOnce) {
    TempDir dir;
    const std::string pipe = dir.file("pipe.fpx");
    ASSERT_TRUE(make_pipe(pipe));
    dFPXImageFile keeps_toolkit_started;
    EXPECT_EQ(answer_without_waiting([&] {
                  FpxImage* image = nullptr;
                  unsigned long width = 0, height = 0;
                  const int code = FpxOpenImage(pipe.c_str(), &width, &height, nullptr, nullptr,
                                                nullptr, &image);
                  if (image) FpxCloseImage(image);
                  return std::to_string(code);
              }),
              std::to_string(FPX_FILE_NOT_FOUND));
}
