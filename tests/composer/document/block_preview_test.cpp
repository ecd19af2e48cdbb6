#include <gtest/gtest.h>

#include <cstdint>

#include "compose/j_composite_image.h"
#include "composer/document/block_preview.h"
#include "core/parallel/thread_count.h"
#include "support/image_fixtures.h"

namespace {

TEST(BlockPreview, StripsDrawTheSpreadPixelsOnAnyThreadCount) {
    // A small image with varied alpha (some of it transparent) in blocks of 8 from block
    // (2, 1) of a 350 x 740 placement, enough strips for several threads; the part drawn
    // starts and ends inside blocks.
    const DirectPtr small = make_direct(41, 90, [](int x, int y) {
        const uint32_t alpha = (x * 37 + y * 11) % 5 == 0 ? 0 : uint32_t(x * 7 + y * 3) & 0xFF;
        return alpha << 24 | uint32_t(y) << 8 | uint32_t(x);
    });
    const BlockPreview preview{small.get(), {2, 1, 41, 90}, 8};
    const dSize size{350, 740};
    const DirectPtr placement = make_direct(size.w, size.h, [](int, int) { return 0u; });
    SpreadBlocks(preview, *placement);
    const auto canvas = [] { return make_direct(360, 750, [](int, int) { return 0xFF400000u; }); };
    const DirectPtr expected = canvas();
    dJCompositeImage(expected.get(), expected.get(), 4, 3, 331, 700, placement.get(),
                     placement.get(), 2, 4, 200, 1, 0);
    StripBuffers strips;
    for (int count : {1, 2, 3, 8}) {
        dSetThreadCount(count);
        const DirectPtr drawn = canvas();
        const bool done =
            CompositeBlocks(preview, size, drawn.get(), 4, 3, 331, 700, 2, 4, 200, strips);
        dSetThreadCount(0);
        ASSERT_TRUE(done) << count << " threads";
        EXPECT_EQ(pixels_of(*drawn), pixels_of(*expected)) << count << " threads";
    }
}

} // namespace
