/*
 * Loads FlashPix files from a temporary directory, checking which endings are accepted, the size
 * delivered and the cause named for damaged storage. The damaged files are loaded in child
 * processes, so a crash there shows as a failed check.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/compound_file_bytes.h"
#include "support/damaged_pictures.h"
#include "support/fpx_fixtures.h"
#include "support/limited_child.h"
#include "support/small_stack_child.h"
#include "support/temp_dir.h"
#include "toolkit/file_kind.h"
#include "toolkit/v_generic.h"
#include "toolkit/v_image_handle.h"

TEST(FlashPixLoader, ReadsOnlyTheEndingsItKnowsAtMost800Wide) {
    TempDir dir;
    const dDirectImage image = fpx_test_image(1000, 600);
    // The two names differ only in the case of the last letter, and both files hold the same
    // picture, so the ending alone decides.
    const std::string known = dir.file("photo.Fpx"), refused = dir.file("photo.FpX");
    ASSERT_GT(write_fpx(image, known), 0);
    ASSERT_GT(write_fpx(image, refused), 0);

    vGeneric loader;
    ASSERT_TRUE(loader.read_file(known.c_str()));
    EXPECT_EQ(loader.file_kind(), vFileFlashPix);
    EXPECT_EQ(loader.image_kind(), vImageKindTrueColour);
    EXPECT_EQ(loader.properties(), nullptr);
    int width = 0, height = 0;
    loader.size(width, height);
    // 1000 x 600 is wider than 800; halved once it is 500 x 300, which fits.
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);

    EXPECT_FALSE(loader.read_file(refused.c_str()));
    // The loader still held the first picture before this call; a refused read must not leave it
    // valid.
    EXPECT_FALSE(loader.is_valid());
}

// A structured storage of 33,000 storages, each the right sibling of the one before (4.2 MB):
// libgsf's directory read recursed once a storage and overflowed the stack of any thread
// that loaded it (2,000 a 256 KB stack). It is damaged, at every memory limit.
TEST(FlashPixLoader, ADirectoryBeyondItsBoundsIsDamagedNotACrash) {
    TempDir dir;
    const std::string deep = dir.write("deep.fpx", compound_file::chained_storages(33000));
    const std::string small = dir.write("small.fpx", compound_file::chained_storages(2000));
    auto cause = [](const std::string& path) {
        vImageHandle handle;
        // A load that succeeds answers "opened", which can't be mistaken for a cause.
        return handle.load_file(path.c_str()) ? std::string("opened") : handle.failure_cause();
    };
    constexpr int64_t kMegabyte = int64_t(1) << 20;
    for (const int64_t headroom : {200 * kMegabyte, 600 * kMegabyte, int64_t(0)}) {
        // Positive headrooms need the interposed libc; zero runs in every build.
        if (headroom > 0 && !QUOR_INTERPOSE_LIBC) continue;
        const ChildReport report = in_limited_child(headroom, [&] { return cause(deep); });
        ASSERT_TRUE(report.exited) << "headroom " << headroom;
        EXPECT_EQ(report.answer, damaged_pictures::kDamaged) << "headroom " << headroom;
    }
    const ChildReport on_small = on_small_stack(256 * 1024, [&] { return cause(small); });
    ASSERT_TRUE(on_small.exited);
    EXPECT_EQ(on_small.answer, damaged_pictures::kDamaged);
}
