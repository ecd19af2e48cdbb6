// A file whose header claims more picture than its bytes can fill is damaged, and the loader
// says so whatever memory is free: its readers' checks of what the file can hold come
// before the question whether the memory holds the picture, and nothing is allocated for a
// picture the file cannot fill.

#include <gtest/gtest.h>

#include <string>

#include "support/damaged_pictures.h"
#include "support/limited_child.h"
#include "support/oversized_claims.h"
#include "support/temp_dir.h"
#include "toolkit/memory/picture_memory.h"
#include "toolkit/v_image_handle.h"

namespace {

constexpr int64_t kMegabyte = int64_t(1) << 20;

std::string loaded_cause(const std::string& path) {
    vImageHandle handle;
    return handle.load_file(path.c_str()) ? "opened" : handle.failure_cause();
}

MemoryRoom little_room() {
    MemoryRoom room;
    room.available = 64 * kMegabyte;
    return room;
}

} // namespace

TEST(OversizedClaimLoader, IsDamagedWhateverMemoryIsLeft) {
    TempDir dir;
    for (const oversized::Case& c : oversized::cases()) {
        const std::string path = dir.write(c.name, c.bytes);
        // Little memory left, as the loader reads it.
        SetMemoryRoomSource(little_room);
        EXPECT_EQ(loaded_cause(path), damaged_pictures::kDamaged) << c.name << ", little room";
        SetMemoryRoomSource(nullptr);
        // The process's address space limited, and not: the same cause, and next to no
        // memory taken for it.
        for (const int64_t headroom : {256 * kMegabyte, 2048 * kMegabyte, int64_t(0)}) {
            if (headroom > 0 && !QUOR_INTERPOSE_LIBC) continue;
            const ChildReport report =
                in_limited_child(headroom, [&] { return loaded_cause(path); });
            ASSERT_TRUE(report.exited) << c.name << ", headroom " << headroom;
            EXPECT_EQ(report.answer, damaged_pictures::kDamaged)
                << c.name << ", headroom " << headroom;
            EXPECT_LT(report.grown_mb, 64) << c.name << ", headroom " << headroom;
        }
    }
}
