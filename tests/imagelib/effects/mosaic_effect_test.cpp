/*
 * Checks the mosaic effect, which paints each block of an image in one colour chosen by a numbered
 * rule, and its 3D form, which adds lighter and darker bevels. The helpers compute each rule's
 * colour straight from a block's pixels, and the flat mosaic is compared with them for several
 * sizes, block shapes and thread counts. The 3D test takes the flat result as its base colour, so
 * it relies on the flat mosaic being right. The last test covers error codes, progress counts and
 * what a cancelled call leaves behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/pixels/color_space.h"
#include "effects/mosaic_effect.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

// Pixels are compared as whole words, so a transparent block must also have these white colour
// bits.
const uint32_t kClear = 0x00FFFFFFu;

// The weights add up to 16384, so the shift by 14 divides them out and 8192 rounds. The result is
// then scaled by alpha, with 257 / 65536 standing for 1 / 255: opaque white gives 255, and zero
// alpha gives 0 whatever the colour.
unsigned weighted_luma(uint32_t p) {
    unsigned y =
        ((4899 * ((p >> 16) & 0xFF) + 9617 * ((p >> 8) & 0xFF) + 1868 * (p & 0xFF) + 8192) >> 14) &
        0xFF;
    return (257 * y * (p >> 24) + 32639) >> 16;
}

unsigned ch(uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

// The block colour of every rule, by its definition over the pixels in reading order.
uint32_t reference_colour(const std::vector<uint32_t>& px, int type) {
    std::vector<uint32_t> shown;
    for (uint32_t p : px)
        if (p >> 24) shown.push_back(p);
    const bool any_clear = shown.size() != px.size();
    switch (type) {
    case 1: {
        // One transparent pixel clears the whole block. Otherwise min_element returns the first of
        // equally dark pixels, so reading order decides ties.
        if (any_clear) return kClear;
        return *std::min_element(px.begin(), px.end(), [](uint32_t a, uint32_t b) {
            return weighted_luma(a) < weighted_luma(b);
        });
    }
    case 2: {
        if (shown.empty()) return kClear;
        uint32_t best = shown[0];
        // Transparent pixels are left out, and the strict comparison keeps the first of equally
        // bright ones.
        for (uint32_t p : shown)
            if (weighted_luma(p) > weighted_luma(best)) best = p;
        return best;
    }
    case 3: {
        // Transparent pixels take part here with luma 0, so they can push the median down or be
        // the median themselves. The stable sort keeps ties in reading order, which matters
        // because equal luma can belong to different colours.
        auto ranked = px;
        std::stable_sort(ranked.begin(), ranked.end(), [](uint32_t a, uint32_t b) {
            return weighted_luma(a) < weighted_luma(b);
        });
        uint32_t p = ranked[ranked.size() / 2];
        return p >> 24 ? p : kClear;
    }
    case 4:
    case 5: {
        // The minimum is cleared by a single transparent pixel, the maximum only when no pixel is
        // visible. The loop below runs up to shift 24, so alpha is chosen like the colour
        // channels, and the result need not be a colour found in the block.
        if (type == 4 ? any_clear : shown.empty()) return kClear;
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8) {
            unsigned v = type == 4 ? 255 : 0;
            for (uint32_t p : shown)
                v = type == 4 ? std::min(v, ch(p, s)) : std::max(v, ch(p, s));
            out |= v << s;
        }
        return out;
    }
    case 6: {
        std::vector<unsigned> alphas;
        for (uint32_t p : px)
            alphas.push_back(p >> 24);
        std::sort(alphas.begin(), alphas.end());
        // The alpha median counts the transparent pixels, while the colour medians below use the
        // visible ones only. An even count takes the upper middle value, index 2 of 4.
        unsigned a = shown.empty() ? 0 : alphas[alphas.size() / 2];
        if (a == 0) return kClear;
        uint32_t out = a << 24;
        for (int s : {16, 8, 0}) {
            std::vector<unsigned> v;
            for (uint32_t p : shown)
                v.push_back(ch(p, s));
            std::sort(v.begin(), v.end());
            out |= v[v.size() / 2] << s;
        }
        return out;
    }
    default: {
        unsigned long long a = 0;
        for (uint32_t p : px)
            a += p >> 24;
        // Alpha is averaged over all pixels but colour over the visible ones, so transparent
        // pixels thin the block without tinting it. The division truncates: a lone alpha of 64
        // among 400 pixels gives 0 and clears the block.
        a /= px.size();
        if (a == 0 || shown.empty()) return kClear;
        uint32_t out = uint32_t(a) << 24;
        for (int s : {16, 8, 0}) {
            unsigned long long sum = 0;
            for (uint32_t p : shown)
                sum += ch(p, s);
            out |= uint32_t(sum / shown.size()) << s;
        }
        return out;
    }
    }
}

// Blocks at the right and bottom edges are cut off at the image. Pixels are gathered row by row,
// the order on which the ties above depend.
std::vector<uint32_t> block_pixels(const dDirectImage& src, int x0, int y0, int bw, int bh) {
    std::vector<uint32_t> px;
    for (int y = y0; y < std::min(src.height(), y0 + bh); ++y)
        for (int x = x0; x < std::min(src.width(), x0 + bw); ++x)
            px.push_back(src.pixels(y)[x]);
    return px;
}

// Noise with few levels (many equal K) and about one transparent pixel in five.
DirectPtr mosaic_noise(int w, int h, uint32_t seed) {
    auto image = noise_direct(w, h, seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = image->pixels(y)[x];
            // Each colour channel keeps only four levels, while alpha keeps its full range until
            // the cut below.
            p &= 0xFFC0C0C0u;
            if ((p >> 24) < 0x30) p &= 0x00FFFFFFu;
        }
    return image;
}

uint32_t scale_luma(uint32_t c, int f) {
    uint8_t y, u, v, r, g, b;
    dTransformYUV(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), &y, &u, &v);
    // Large factors can push the luma past 255, so it is clamped before narrowing; alpha is
    // carried over untouched.
    dYUVTransform(uint8_t(std::clamp(y * f / 100, 0, 255)), u, v, &r, &g, &b);
    return (c & 0xFF000000u) | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

} // namespace

TEST(MosaicImage, EveryRuleMatchesItsDefinitionOnClippedBlocks) {
    const std::pair<int, int> sizes[] = {{1, 1}, {10, 1}, {1, 9}, {10, 7}, {37, 29}};
    const std::pair<int, int> blocks[] = {{1, 1}, {4, 4}, {3, 2}, {20, 20}};
    for (int count : kThreadCounts)
        for (auto [w, h] : sizes)
            for (auto [bw, bh] : blocks)
                for (int type = 0; type <= 7; ++type) {
                    ThreadCountScope scope(count);
                    auto src = mosaic_noise(w, h, 31);
                    DirectPtr out(dMosaicImage(src.get(), bw, bh, dMosaicType(type)));
                    ASSERT_TRUE(out);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            ASSERT_EQ(out->pixels(y)[x],
                                      reference_colour(
                                          block_pixels(*src, x - x % bw, y - y % bh, bw, bh), type))
                                << count << " threads, " << w << "x" << h << " block " << bw << "x"
                                << bh << " rule " << type << " at " << x << "," << y;
                }
}

TEST(MosaicImage, RedGreenBlueWhiteBlock) {
    const uint32_t px[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    auto src = make_direct(2, 2, [&](int x, int y) { return px[2 * y + x]; });
    // The lumas are 76, 150, 29 and 255, so the darkest is blue, the brightest white and the
    // median, index 2 of the sorted four, green. Each channel is 255 in two of the four pixels, so
    // the mean is 510 / 4 = 127, or 0x7F.
    const std::pair<int, uint32_t> cases[] = {{1, 0xFF0000FF}, {2, 0xFFFFFFFF}, {3, 0xFF00FF00},
                                              {4, 0xFF000000}, {5, 0xFFFFFFFF}, {0, 0xFF7F7F7F}};
    for (auto [type, want] : cases) {
        DirectPtr out(dMosaicImage(src.get(), 2, 2, dMosaicType(type)));
        EXPECT_EQ(out->pixels(1)[1], want) << type;
    }
}

TEST(Mosaic3DImage, TilesMatchTheBandsOfTheirBlocks) {
    for (auto [w, h] : {std::pair{1, 1}, {13, 1}, {1, 11}, {13, 11}})
        for (int sunken : {0, 1})
            for (int strength : {0, 20, 150}) {
                auto src = mosaic_noise(w, h, 37);
                const int bw = 6, bh = 5, bevel = 2;
                DirectPtr flat(dMosaicImage(src.get(), bw, bh, dMosaicMean));
                DirectPtr out(
                    dMosaic3DImage(src.get(), bw, bh, bevel, strength, sunken, dMosaicMean));
                ASSERT_TRUE(out);
                // Strength 20 gives 120 and 100 - 25 = 75 percent. At 150 the light factor is 250,
                // and the dark one would be -87, so it stops at 0.
                const int light = 100 + strength, dark = std::max(0, 100 - 5 * strength / 4);
                const int shade = std::max(0, 100 - 7 * strength / 8);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const uint32_t c = flat->pixels(y)[x];
                        // A sunken tile swaps the two factors, so its top band is dark and its
                        // bottom band light.
                        const uint32_t a = scale_luma(c, sunken ? dark : light);
                        const uint32_t b = scale_luma(c, sunken ? light : dark);
                        const uint32_t face = sunken ? scale_luma(c, shade) : c;
                        const int x0 = x - x % bw, y0 = y - y % bh;
                        const int dt = y - y0, dl = x - x0;
                        // Distances to the far edges use the clipped block, so a cut-off tile
                        // still has its bevel at the image border.
                        const int db = std::min(h, y0 + bh) - 1 - y,
                                  dr = std::min(w, x0 + bw) - 1 - x;
                        uint32_t want = face;
                        // A band is bevel + 1 pixels thick, as distances 0 to 2 pass. Corners are
                        // split diagonally: at the top right, dt = 2 and dr = 1 gives b, while the
                        // diagonal itself, dr equal to dt, stays with a.
                        if (dt <= bevel)
                            want = dr <= bevel && dr < dt ? b : a;
                        else if (db <= bevel)
                            want = dl <= bevel && dl < db ? a : b;
                        else if (dl <= bevel)
                            want = a;
                        else if (dr <= bevel)
                            want = b;
                        ASSERT_EQ(out->pixels(y)[x], want)
                            << w << "x" << h << " sunken " << sunken << " strength " << strength
                            << " at " << x << "," << y;
                    }
            }
}

TEST(MosaicImage, CodesProgressAndCancel) {
    auto src = noise_direct(10, 7);
    auto dst = make_direct(10, 7, [](int, int) { return 0u; });
    auto other = noise_direct(7, 10);
    EXPECT_EQ(dMosaicImage(dst.get(), nullptr, 2, 2, dMosaicMean), -1110);
    EXPECT_EQ(dMosaicImage(nullptr, src.get(), 2, 2, dMosaicMean), -1110);
    EXPECT_EQ(src->error(), -1110);
    EXPECT_EQ(dMosaicImage(other.get(), src.get(), 2, 2, dMosaicMean), -1110);
    EXPECT_EQ(dMosaicImage(dst.get(), src.get(), 0, 2, dMosaicMean), -1100);
    // In 4 x 4 blocks a bevel of 2 is accepted and 3 is refused. This accepted call also paints
    // dst.
    EXPECT_EQ(dMosaic3DImage(dst.get(), src.get(), 4, 4, 2, 20, 0, dMosaicMean), 0);
    EXPECT_EQ(dMosaic3DImage(dst.get(), src.get(), 4, 4, 3, 20, 0, dMosaicMean), -1100);
    EXPECT_EQ(dMosaic3DImage(dst.get(), src.get(), 4, 4, 0, 20, 0, dMosaicMean), -1100);
    EXPECT_EQ(dMosaic3DImage(dst.get(), src.get(), 4, 4, 1, -1, 0, dMosaicMean), -1100);
    EXPECT_EQ(src->error(), -1100);
    DirectPtr empty(dCreateDirectImage());
    EXPECT_EQ(dMosaicImage(empty.get(), 2, 2, dMosaicMean), nullptr);
    EXPECT_EQ(empty->error(), -1110);

    // 10 x 7 in 4 x 4 blocks: 3 x 2 blocks, total 7.
    ProgressRecorder progress;
    auto arg = progress.arg();
    src->set_monitor_arg(&arg);
    DirectPtr full(dMosaicImage(src.get(), 4, 4, dMosaicMaximum));
    EXPECT_EQ(progress.calls[0].id, dMosaicProgressId);
    EXPECT_EQ(progress.currents(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(progress.calls[0].total, 7);

    // Rows of blocks are the loop's units: the first is painted before the cancel is seen,
    // the second stays as it was.
    progress = ProgressRecorder();
    progress.cancel_at = 1;
    // A fresh zero image is needed because the accepted 3D call above painted the old one.
    dst = make_direct(10, 7, [](int, int) { return 0u; });
    EXPECT_EQ(dMosaic3DImage(dst.get(), src.get(), 4, 4, 1, 10, 0, dMosaicMaximum), -3000);
    EXPECT_EQ(src->error(), -3000);
    EXPECT_NE(dst->pixels(0)[0], 0u);
    // Row 3 is the last row of the first blocks and row 4 the first of the second, so these checks
    // sit on both sides of the cancel.
    EXPECT_NE(dst->pixels(3)[9], 0u);
    EXPECT_EQ(dst->pixels(4)[0], 0u);
}
