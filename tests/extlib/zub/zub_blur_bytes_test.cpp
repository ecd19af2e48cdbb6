// The blurs' bytes are a contract with the documents made before: every way of running
// them (streamed, banded, on any thread count) gives these digests of the results on a
// translucent pattern, whose alpha makes the premultiplied arithmetic show.

#include <gtest/gtest.h>

#include <cstdint>

#include "zub_test_image.h"

namespace {

/// A pattern like zub_pattern's with alpha running over every value, some pixels clear.
ZubTestImage translucent_pattern(int w, int h) {
    ZubTestImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.set(x, y, uint8_t((x * 13 + y * 7) % 300 > 255 ? 0 : (x * 13 + y * 7) % 300),
                      uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 53), uint8_t((x ^ y) * 29));
    return image;
}

uint64_t digest(const ZubTestImage& image) {
    uint64_t hash = 1469598103934665603ULL;
    for (uint8_t byte : image.bytes)
        hash = (hash ^ byte) * 1099511628211ULL;
    return hash;
}

TEST(ZubBlurBytes, EveryThreadCountGivesTheRecordedDigests) {
    const ZubTestImage src = translucent_pattern(301, 203);
    const struct {
        const char* command;
        uint64_t digest;
    } cases[] = {
        {"BlurFilter 0.02 0.03 0 1", 0xe02c3f0e048a2fffULL},
        {"BlurFilter 0.02 0.03 2 1", 0x17eb43d2310d6285ULL},
        {"BlurFilter 0.05 0.01 1 2", 0x514135b16a10da0bULL},
        {"BlurFilter 0 0.04 2 1", 0x90c232cf4dd34687ULL},
        {"BlurFilter 0.04 0 0 1", 0x87d8ee055e5dd111ULL},
        {"BlurFilter 3 3 0 1", 0xf2e2706f66bd5b8aULL},
        {"BlurMotionFilter 0.1 360 0 1", 0xd4f2e2ba3028626fULL},
        {"BlurMotionFilter 0.1 0 1 1", 0xf512e51ed8a582d2ULL},
        {"BlurMotionFilter 0.2 30 0 1", 0xc82ca3663311db4fULL},
        {"BlurMotionFilter 0.2 100 1 1", 0xa43ac16e99c48ad9ULL},
        {"BlurMotionFilter 0.3 -135 0 1", 0xdb24127a61cef160ULL},
        {"BlurMotionFilter 0.15 250 1 1", 0xfac00eb44c078725ULL},
        {"BlurMotionFilter 0.05 45 0 3", 0x27815ffaad00d6e0ULL},
        {"BlurMotionFilter 5 10 0 1", 0x23b43cffdd461290ULL},
    };
    for (int threads : {1, 2, 3, 8}) {
        ZUB_SetThreadCount(threads);
        for (const auto& c : cases) {
            int rc = 0;
            const ZubTestImage out = zub_run(c.command, src, &rc);
            ASSERT_EQ(rc, ZUB_OK) << c.command;
            EXPECT_EQ(digest(out), c.digest) << c.command << " on " << threads << " threads";
        }
    }
    ZUB_SetThreadCount(0);
}

} // namespace
