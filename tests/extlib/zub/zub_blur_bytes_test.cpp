// The bytes of the blurs, the sharpen and the filters that read the pixels' channels are
// a contract with the documents made before: every way of running them (streamed, banded,
// on any thread count) gives these digests of the results on a translucent pattern, whose
// alpha makes the premultiplied arithmetic show.

#include <gtest/gtest.h>

#include <cstddef>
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

/// Opaque detail with a translucent block and a clear column: windows of every kind.
ZubTestImage mixed_pattern(int w, int h) {
    ZubTestImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t a = 255;
            if (x > w / 2 && x < w / 2 + 9 && y > h / 3 && y < h / 3 + 7)
                a = uint8_t(40 + x * 7 + y);
            if (x == w / 4) a = 0;
            image.set(x, y, a, uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 53),
                      uint8_t((x ^ y) * 29));
        }
    return image;
}

uint64_t digest(const ZubTestImage& image) {
    uint64_t hash = 1469598103934665603ULL;
    for (uint8_t byte : image.bytes)
        hash = (hash ^ byte) * 1099511628211ULL;
    return hash;
}

/// A command's digest on a pattern of a size, recorded from an earlier build.
struct RecordedDigest {
    int width, height;
    const char* command;
    uint64_t digest;
};

/// Every case gives its recorded digest on the pattern, on 1 and 3 threads.
template <size_t N>
void expect_recorded(const RecordedDigest (&cases)[N], ZubTestImage (*pattern)(int, int)) {
    for (int threads : {1, 3}) {
        ZUB_SetThreadCount(threads);
        for (const auto& c : cases) {
            int rc = 0;
            const ZubTestImage out = zub_run(c.command, pattern(c.width, c.height), &rc);
            ASSERT_EQ(rc, ZUB_OK) << c.command;
            EXPECT_EQ(digest(out), c.digest) << c.command << " on " << c.width << " x " << c.height
                                             << ", " << threads << " threads";
        }
    }
    ZUB_SetThreadCount(0);
}

// The digests were recorded before the streamed blurs; the Emboss and Edge ones since
// they are lit from the side their direction names.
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
        {"Sharpen 0.2 0.5 0 1", 0x4eab8d4172c647c3ULL},
        {"Sharpen 1 3 0 1", 0x5ca6422c2a430f26ULL},
        {"Sharpen 2 0.005 0.1 0.7", 0xeca8a1bf4fe105d3ULL},
        {"Sharpen 1.5 12 0.05 0.8", 0xdd36eaefa3cbd8eaULL},
        {"Sharpen 0.7 1.2 0.02 0.5", 0x3f46617af950b92eULL},
        {"Emboss 0.5 2 3 1", 0xeb19092cde67bad3ULL},
        {"Edge 0 0 1", 0x0dcd39c2a36a46fbULL},
        {"Add_Noise 0 0.3 0 1", 0x6493377f753a22d5ULL},
        {"Monochrome", 0x6f9424cbc1c2df53ULL},
        {"Negate", 0xed36f99bbe0e6904ULL},
        {"Median3x3", 0xecdf449e330ad88cULL},
        {"OutlierX5 0.1 1", 0x94a06e1b9cb7974cULL},
        {"Convolve 3 3 7 1 2 1 0 0 0 -1 -2 -1 0 0 0 0 0 0 0", 0x6ddda3d7bfa7d579ULL},
        {"Edge 2 0 0", 0x6948a55912405d90ULL},
        {"Emboss 3 4 5 0", 0x1ec5fa0a6c91ea86ULL},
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

// Recorded before the motion blur took four channels at once: odd sizes, one wide and one
// tall (lines along y), on both sides of every angle's axis and with repeats.
TEST(ZubBlurBytes, OddSizesKeepTheRecordedDigests) {
    const RecordedDigest cases[] = {
        {157, 89, "BlurMotionFilter 0.3183 360 0 1", 0xa1bd171a6e1659f8ULL},
        {157, 89, "BlurMotionFilter 0.2 180 1 1", 0x33bea4c67095f152ULL},
        {157, 89, "BlurMotionFilter 0.25 89.5 0 1", 0x6694ea3e9b87b7d2ULL},
        {157, 89, "BlurMotionFilter 0.4 -17 1 2", 0xcd6ba3c3f77d8f7fULL},
        {157, 89, "BlurMotionFilter 0.33 300 0 1", 0xe9cb5f03fcc15376ULL},
        {157, 89, "BlurFilter 0.0637 0.0637 2 1", 0x361eae48836d5038ULL},
        {157, 89, "BlurFilter 0.03 0.1 1 1", 0x1c8e893a5af418b0ULL},
        {157, 89, "BlurFilter 0.2 0.05 0 3", 0x5812afc098cfd6b0ULL},
        {13, 211, "BlurMotionFilter 0.3183 360 0 1", 0xa705a77c5c5d1d10ULL},
        {13, 211, "BlurMotionFilter 0.2 180 1 1", 0x18a1e3c5d1da21f6ULL},
        {13, 211, "BlurMotionFilter 0.25 89.5 0 1", 0x6644c6e4a7da51f6ULL},
        {13, 211, "BlurMotionFilter 0.4 -17 1 2", 0x59df1bcf9ab2563bULL},
        {13, 211, "BlurMotionFilter 0.33 300 0 1", 0x3d11a801c525ddfaULL},
        {13, 211, "BlurFilter 0.0637 0.0637 2 1", 0xb651f28ec6733b1bULL},
        {13, 211, "BlurFilter 0.03 0.1 1 1", 0xb30a99f7fa8a2dd0ULL},
        {13, 211, "BlurFilter 0.2 0.05 0 3", 0x7e51db3b3799a5b4ULL},
    };
    expect_recorded(cases, translucent_pattern);
}

// Recorded before the motion blur along an axis took its opaque windows from box sums of
// whole rows: the axes' directions (slopes of about 1e-16), both kinds, odd and even
// sample counts (ties), wide and tall pictures, opaque, translucent and clear windows.
TEST(ZubBlurBytes, AxisMotionBlursKeepTheRecordedDigests) {
    const RecordedDigest cases[] = {
        {157, 89, "BlurMotionFilter 0.3183 360 0 1", 0x9b9a3a0bdd03db9aULL},
        {157, 89, "BlurMotionFilter 0.2 0 0 1", 0x4edbc4d8df8a6d76ULL},
        {157, 89, "BlurMotionFilter 0.2 180 1 1", 0x3d9fd965ad6879f7ULL},
        {157, 89, "BlurMotionFilter 0.25 90 0 1", 0x4b4d31fe91121176ULL},
        {157, 89, "BlurMotionFilter 0.3 270 1 1", 0xb21805220b6e026cULL},
        {157, 89, "BlurMotionFilter 0.1 360 0 1", 0x17614748a5c41d4aULL},
        {157, 89, "BlurMotionFilter 0.07 -360 1 1", 0xb8d4e198ee87635bULL},
        {157, 89, "BlurMotionFilter 0.5 720 0 1", 0x629ac314b71567bcULL},
        {61, 143, "BlurMotionFilter 0.3183 360 0 1", 0x7281accb60b5c92eULL},
        {61, 143, "BlurMotionFilter 0.2 0 0 1", 0xd135c054009b7c6dULL},
        {61, 143, "BlurMotionFilter 0.2 180 1 1", 0x5191a832e36de8e3ULL},
        {61, 143, "BlurMotionFilter 0.25 90 0 1", 0x77c12cd2c15886f0ULL},
        {61, 143, "BlurMotionFilter 0.3 270 1 1", 0xeadc1bfbc244f113ULL},
        {61, 143, "BlurMotionFilter 0.1 360 0 1", 0x249cc1d5ad32ba23ULL},
        {61, 143, "BlurMotionFilter 0.07 -360 1 1", 0x5b1b0c7e4a09fdf1ULL},
        {61, 143, "BlurMotionFilter 0.5 720 0 1", 0x14cacd12c21884c5ULL},
    };
    expect_recorded(cases, mixed_pattern);
}

// A line a hair off the row or the column (0.00001 degrees) still takes the box sums, but a
// mean that falls on a half exactly is left to the line's own arithmetic: there the darker
// line beside it pulls the mean below the half, and the byte rounds down.
TEST(ZubBlurBytes, AMeanOnAHalfRoundsAsTheLineDoes) {
    for (const bool columns : {false, true}) {
        // Down the columns the picture is the row's turned over its diagonal.
        ZubTestImage image(columns ? 3 : 100, columns ? 100 : 3);
        const auto set = [&](int along, int across, uint8_t value) {
            image.set(columns ? across : along, columns ? along : across, 255, value, value, value);
        };
        for (int i = 0; i < 100; ++i) {
            set(i, 0, 0);
            set(i, 1, uint8_t(10 + i % 2));
            set(i, 2, 0);
        }
        int rc = 0;
        // Four samples a window (the column's length is 100 pixels, 0.03 of it 3): every
        // window on the middle line sums to 42, a mean of 10.5.
        const ZubTestImage out = zub_run(columns ? "BlurMotionFilter 1 90.00001 0 1"
                                                 : "BlurMotionFilter 0.03 0.00001 0 1",
                                         image, &rc);
        ASSERT_EQ(rc, ZUB_OK);
        for (int i = 50; i < 98; ++i)
            EXPECT_EQ((columns ? out.at(1, i) : out.at(i, 1))[1], 10)
                << i << " columns " << columns;
    }
}
