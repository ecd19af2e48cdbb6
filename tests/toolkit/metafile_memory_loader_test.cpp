// A metafile's picture is known only once its header is read: the loader then asks whether
// the memory left holds the rendering, which takes the picture and one play of its size
// beside it, and names the picture's needs when it does not, as for a picture of any other
// kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/limited_child.h"
#include "support/metafile_writer.h"
#include "support/temp_dir.h"
#include "toolkit/memory/picture_memory.h"
#include "toolkit/metafile/v_wmf.h"
#include "toolkit/v_image_handle.h"

namespace metafile_memory {

constexpr int64_t kMegabyte = int64_t(1) << 20;

/// A 60-byte placeable metafile that fills one rectangle over a picture of 4096 x 4096.
std::vector<uint8_t> large_rectangle() {
    metafile_writer::Wmf wmf;
    wmf.record(metafile_writer::kWmfRectangle, {100, 100, 10, 10});
    return wmf.finish_placeable(4267, 4267, 100);
}

std::string loaded(const std::string& path) {
    vImageHandle handle;
    if (!handle.load_file(path.c_str())) return handle.failure_cause();
    return std::to_string(handle.width()) + " x " + std::to_string(handle.height());
}

MemoryRoom room_of_64_mb() {
    MemoryRoom room;
    room.available = 64 * kMegabyte;
    return room;
}

} // namespace metafile_memory

TEST(MetafileMemoryLoader, ALargeMetafileLoadsInTwiceThePicture) {
    const std::vector<uint8_t> bytes = metafile_memory::large_rectangle();
    ASSERT_EQ(bytes.size(), 60u);
    vWmf wmf;
    ASSERT_TRUE(wmf.set_bits(bytes.data(), bytes.size()));
    ASSERT_EQ(wmf.width(), 4096);
    ASSERT_EQ(wmf.height(), 4096);
    TempDir dir;
    const std::string path = dir.write("large.wmf", bytes);
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "a sanitizer's runtime takes the address space";
    // The picture is 64 MB; three of its size at once did not fit in 170 MB.
    const ChildReport report = in_limited_child(170 * metafile_memory::kMegabyte,
                                                [&] { return metafile_memory::loaded(path); });
    ASSERT_TRUE(report.exited);
    EXPECT_EQ(report.answer, "4096 x 4096");
    EXPECT_LT(report.grown_mb, 160);
}

TEST(MetafileMemoryLoader, AMetafileTheMemoryDoesNotHoldNamesItsNeeds) {
    TempDir dir;
    const std::string path = dir.write("large.wmf", metafile_memory::large_rectangle());
    const std::string needs = "the picture is 4096 x 4096 pixels and needs 128 MB of memory to "
                              "open, but only ";
    SetMemoryRoomSource(metafile_memory::room_of_64_mb);
    EXPECT_EQ(metafile_memory::loaded(path), needs + "64 MB is free");
    SetMemoryRoomSource(nullptr);
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "a sanitizer's runtime takes the address space";
    // Under an address-space limit the cause is the memory's, not a damaged file's.
    const ChildReport report = in_limited_child(96 * metafile_memory::kMegabyte,
                                                [&] { return metafile_memory::loaded(path); });
    ASSERT_TRUE(report.exited);
    EXPECT_EQ(report.answer.substr(0, needs.size()), needs);
}
