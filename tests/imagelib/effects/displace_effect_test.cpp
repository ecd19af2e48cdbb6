/*
 * Checks the displacement effects by replaying the same random sequence in plain reference code
 * and comparing every pixel. A guard fixes the seed the effects start from, and each reference
 * reseeds with that value, so both sides draw the same numbers as long as they draw them in the
 * same order. The last test covers return codes, progress and cancelling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/model/crt_random.h"
#include "effects/displace_effect.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

constexpr long long kSeed = 4242;

// Holds the fixed seed for one scope; the destructor passes -1 even when an ASSERT returns from
// the test early.
struct DisplaceSeedGuard {
    DisplaceSeedGuard() { dFixTimeSeed(kSeed); }
    ~DisplaceSeedGuard() { dFixTimeSeed(-1); }
};

// Takes two numbers, the sign first and then the size, in separate statements so that their order
// is certain. For amount 3 the size is dRand() % 4, which gives -3 to 3.
int offset(int amount) {
    int sign = (dRand() & 1) ? -1 : 1;
    return sign * (dRand() % (amount + 1));
}

std::vector<uint32_t> reference_displace(const dDirectImage& src, int amount) {
    dSrand(uint32_t(kSeed));
    std::vector<uint32_t> out;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            // The vertical offset is drawn before the horizontal one; swapping them would shift
            // the whole sequence out of step with the effect.
            int dy = offset(amount);
            int dx = offset(amount);
            // A target outside the picture takes the nearest edge pixel: x = 10 with dx = 3 in a
            // width of 11 reads column 10.
            out.push_back(src.pixels(
                std::clamp(y + dy, 0, src.height() - 1))[std::clamp(x + dx, 0, src.width() - 1)]);
        }
    return out;
}

std::vector<uint32_t> reference_tiles(const dDirectImage& src, int tw, int th, uint32_t fill,
                                      int amount) {
    const int W = src.width(), H = src.height();
    std::vector<uint32_t> out(size_t(W * H), fill);
    dSrand(uint32_t(kSeed));
    for (int sy = 0; sy < H; sy += th)
        for (int sx = 0; sx < W; sx += tw) {
            // Offsets are drawn even for tiles that end up wholly outside, so later tiles keep
            // their place in the sequence.
            int dy = offset(amount);
            int dx = offset(amount);
            // Every pixel of the tile lands at its shifted place, except those pushed past
            // the top or left edge, which are pressed against it and push the far side out.
            int ty = sy + dy, tx = sx + dx, h = th, w = tw;
            // With sy = 0, dy = -2 and th = 5 the tile's first three rows land on rows 0 to 2 and
            // its last two are lost. A shift beyond the tile's size makes h negative, and nothing
            // is drawn.
            if (ty < 0) h += ty, ty = 0;
            if (tx < 0) w += tx, tx = 0;
            for (int i = 0; i < h; ++i)
                for (int j = 0; j < w; ++j)
                    if (ty + i < H && tx + j < W && sy + i < H && sx + j < W)
                        out[size_t((ty + i) * W + tx + j)] = src.pixels(sy + i)[sx + j];
        }
    return out;
}

} // namespace

TEST(DisplaceImage, ReplaysTheGeneratorAndClampsAtTheEdges) {
    DisplaceSeedGuard seed;
    for (auto [w, h] : {std::pair{1, 1}, {9, 1}, {1, 8}, {11, 7}})
        for (int amount : {1, 3, 40}) {
            auto src = noise_direct(w, h, 2);
            DirectPtr out(dDisplaceImage(src.get(), amount));
            ASSERT_TRUE(out);
            EXPECT_EQ(pixels_of(*out), reference_displace(*src, amount))
                << w << "x" << h << " amount " << amount;
        }
}

TEST(DisplaceImage, EveryThreadCountReplaysTheSequenceAndLeavesTheGeneratorAfterIt) {
    DisplaceSeedGuard seed;
    const auto src = noise_direct(43, 37, 5);
    const auto want = reference_displace(*src, 6);
    const int next = dRand(); // the number after the reference's pass
    expect_same_for_thread_counts([&] {
        DirectPtr out(dDisplaceImage(src.get(), 6));
        EXPECT_EQ(pixels_of(*out), want);
        // Each run must start from the seed again and leave the generator just after the last
        // draw, as the serial pass does, however the rows were shared out.
        EXPECT_EQ(dRand(), next);
        return pixels_of(*out);
    });
}

TEST(DisplaceTileImage, ReplaysTheGeneratorWithClippedTiles) {
    // Tiles shifted onto each other: the later one shows, on any thread count, and over the
    // source itself too.
    DisplaceSeedGuard seed;
    const ARGB background(0x80, 0x11, 0x22, 0x33);
    for (int count : kThreadCounts)
        for (auto [w, h] : {std::pair{1, 1}, {9, 1}, {1, 8}, {11, 7}, {40, 33}})
            for (auto [tw, th] : {std::pair{1, 1}, {3, 2}, {4, 5}, {50, 50}})
                for (int amount : {0, 1, 3, 10}) {
                    ThreadCountScope scope(count);
                    auto src = noise_direct(w, h, 2);
                    const auto expected = reference_tiles(*src, tw, th, 0x80112233u, amount);
                    DirectPtr out(dDisplaceTileImage(src.get(), tw, th, background, amount));
                    ASSERT_TRUE(out);
                    EXPECT_EQ(pixels_of(*out), expected)
                        << count << " threads, " << w << "x" << h << " tile " << tw << "x" << th
                        << " amount " << amount;
                    ASSERT_EQ(dDisplaceTileImage(src.get(), src.get(), tw, th, background, amount),
                              dOk);
                    // src now holds the result, so the reference needs a fresh copy of the same
                    // noise.
                    EXPECT_EQ(pixels_of(*src),
                              reference_tiles(*noise_direct(w, h, 2), tw, th, 0x80112233u, amount))
                        << "over itself, " << count << " threads";
                }
}

TEST(DisplaceTileImage, AmountZeroReproducesTheSource) {
    auto src = noise_direct(10, 7);
    // Size % 1 is 0, so each tile lands on itself. Tiles of 3 x 4 do not divide 10 x 7, so the
    // clipped ones at the right and bottom are covered too.
    DirectPtr out(dDisplaceTileImage(src.get(), 3, 4, ARGB(1, 2, 3), 0));
    EXPECT_EQ(pixels_of(*out), pixels_of(*src));
}

TEST(DisplaceImage, CodesProgressAndCancel) {
    // One thread: the rows after the cancelled one stay as they were.
    ThreadCountScope one_thread(1);
    auto src = noise_direct(5, 4);
    auto dst = make_direct(5, 4, [](int, int) { return 0u; });
    // Same number of pixels as src but with the sides swapped, so comparing areas would not notice
    // the mismatch.
    auto other = noise_direct(4, 5);
    const ARGB fill(0, 0, 0);
    EXPECT_EQ(dDisplaceImage(dst.get(), nullptr, 1), -1110);
    EXPECT_EQ(dDisplaceImage(nullptr, src.get(), 1), -1110);
    EXPECT_EQ(src->error(), -1110);
    EXPECT_EQ(dDisplaceTileImage(other.get(), src.get(), 2, 2, fill, 1), -1110);
    // Amount 0 is refused here, while the tile effect accepts it and refuses only negative
    // amounts.
    EXPECT_EQ(dDisplaceImage(dst.get(), src.get(), 0), -1100);
    EXPECT_EQ(dDisplaceTileImage(dst.get(), src.get(), 0, 2, fill, 1), -1100);
    EXPECT_EQ(dDisplaceTileImage(dst.get(), src.get(), 2, 2, fill, -1), -1100);
    EXPECT_EQ(src->error(), -1100);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dDisplaceImage(empty.get(), 1), nullptr);
    EXPECT_EQ(empty->error(), -1110);

    ProgressRecorder progress;
    auto arg = progress.arg();
    src->set_monitor_arg(&arg);
    // One tile covers the whole picture, and the total is 2: one row of tiles plus one. The four
    // pixel rows below give 5 in the same way.
    DirectPtr one(dDisplaceTileImage(src.get(), 100, 100, fill, 2));
    EXPECT_EQ(progress.calls[0].id, dDisplaceTileProgressId);
    EXPECT_EQ(progress.calls[0].total, 2);

    // Assigned in place because src still reports through the arg made from this object.
    progress = ProgressRecorder();
    progress.cancel_at = 1;
    EXPECT_EQ(dDisplaceImage(dst.get(), src.get(), 1), -3000);
    EXPECT_EQ(src->error(), -3000);
    EXPECT_EQ(progress.calls[0].total, 5);
    EXPECT_EQ(dst->pixels(1)[0], 0u);
}
