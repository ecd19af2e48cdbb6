#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "compose/warp_cubic.h"
#include "compose/warp_image.h"
#include "support/image_fixtures.h"

namespace {

constexpr uint32_t kBackground = 0x5A5A5A5Au;

struct CubicParameters {
    double B, C;
};
constexpr CubicParameters kKernels[] = {{0, 1}, {1.0 / 3, 1.0 / 3}};

// What the walk must write for the positions from `at` by `step`: the plain sample where the
// position lies inside the source, the background elsewhere.
std::vector<uint32_t> plain_walk(const dDirectImage& src, dVector3 at, const dVector3& step,
                                 long count, CubicParameters k) {
    std::vector<uint32_t> out(size_t(count), kBackground);
    for (long n = 0; n < count; ++n, at.add(step, at)) {
        const float u = at.x / at.z, v = at.y / at.z;
        if (u >= 0 && u < float(src.width()) && v >= 0 && v < float(src.height()))
            out[size_t(n)] = warp_cubic::sample(&src, u, v, k.B, k.C, true);
    }
    return out;
}

} // namespace

// Positions whose fractions sit on the kernel's seams: whole numbers, the float just below
// one (whose farthest tap then lies at distance 2 exactly), fractions too small to move
// f + 1, the last row and column and just below the size; and positions outside the source,
// NaN among them, which must get the background.
TEST(WarpCubic, WalkMatchesThePlainSampleOnTheKernelsSeams) {
    const auto src = noise_direct(37, 23, 9);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float below_one = std::nextafter(1.0f, 0.0f);
    const std::vector<float> us = {0,         below_one, 1,     1e-9f, 0.5f,
                                   1 + 1e-7f, 17.25f,    35.5f, 36,    std::nextafter(37.0f, 0.0f),
                                   37,        -1e-9f,    nan,   1e9f};
    const std::vector<float> vs = {0, below_one, 2.75f, 22, std::nextafter(23.0f, 0.0f), 23, nan};
    for (const CubicParameters k : kKernels) {
        const warp_cubic::CubicRows rows(src.get(), k.B, k.C, true);
        for (const float u : us)
            for (const float v : vs) {
                uint32_t out = 0;
                if (!rows.walk(&out, {u, v, 1}, {}, 1, kBackground)) GTEST_SKIP() << "no AVX2";
                EXPECT_EQ(out, plain_walk(*src, {u, v, 1}, {}, 1, k)[0])
                    << u << ", " << v << " B " << k.B;
            }
    }
}

// Turns and perspectives across the source and past its edges, in runs of every length
// around the walk's blocks of eight and chunks of 256.
TEST(WarpCubic, WalkMatchesThePlainSampleAlongTurnsAndPerspectives) {
    const auto src = noise_direct(61, 47, 21);
    std::mt19937 gen(63);
    std::uniform_real_distribution<float> spread(-1, 1);
    for (const CubicParameters k : kKernels) {
        const warp_cubic::CubicRows rows(src.get(), k.B, k.C, true);
        for (int round = 0; round < 60; ++round) {
            const long count = round < 20 ? round + 1 : long(gen() % 700) + 1;
            const float z = 1 + 0.2f * spread(gen);
            const dVector3 at{(30 + 40 * spread(gen)) * z, (23 + 30 * spread(gen)) * z, z};
            const dVector3 step{0.4f * spread(gen), 0.4f * spread(gen),
                                round % 2 ? 0.0005f * spread(gen) : 0.0f};
            std::vector<uint32_t> out(size_t(count), 0);
            if (!rows.walk(out.data(), at, step, count, kBackground)) GTEST_SKIP() << "no AVX2";
            ASSERT_EQ(out, plain_walk(*src, at, step, count, k)) << "round " << round;
        }
    }
}

// An image warped onto itself reads pixels that the same row has already written: the walk
// of a skewed quad of the image's own frame must read and write in the plain warp's order.
TEST(WarpCubic, WarpOntoItselfGivesThePlainWarpsPixels) {
    const auto original = noise_direct(40, 30, 77);
    const dPoint whole[4] = {{0, 0}, {39, 0}, {39, 29}, {0, 29}};
    const dPoint skewed[4] = {{0, 3}, {39, 0}, {36, 29}, {2, 27}};
    const ARGB background(0x80, 1, 2, 3);
    for (const dInterType type : {dInterCubic, dInterMitchell}) {
        const auto warped = [&](bool plain) {
            auto image = make_direct(40, 30, [&](int x, int y) { return original->pixels(y)[x]; });
            dForceGeneralWarp(plain);
            EXPECT_EQ(dTrans424Image(image.get(), image.get(), skewed, whole, background, type), 0);
            dForceGeneralWarp(false);
            return pixels_of(*image);
        };
        EXPECT_EQ(warped(false), warped(true)) << "type " << type;
    }
}
