// Palette quantizing on every thread count gives the bytes of the plain definition: the
// pixels into the octree one by one with a reduction after each row, then every pixel, in
// order, mapped through the inverse-colour cache (which keeps the first answer met in each
// cell of colours).

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "compose/dither_kernels.h"
#include "compose/octree_colormap.h"
#include "compose/quantize_image.h"
#include "support/image_fixtures.h"
#include "support/thread_counts.h"

namespace {

PseudoPtr plain_quantize(const dDirectImage& src, const dQuantizeArg& arg) {
    const int w = src.width(), h = src.height();
    dOctreeColormap palette(arg.octree_depth, arg.wsc);
    if (!arg.colormap) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t p = src.pixels(y)[x];
                palette.octree()->add_color(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
            }
            palette.octree()->reduce_to(std::clamp(arg.max_colors, 1, arg.wsc ? 236 : 256));
        }
        EXPECT_GT(palette.make_palette(), 0);
    }
    const dColormap& map = arg.colormap ? *arg.colormap : palette;
    PseudoPtr out = make_pseudo(w, h, [](int, int) { return 0; });
    out->set_colormap(map);
    dInverseColorCache cache;
    EXPECT_TRUE(cache.allocate(map.size()));
    dDirectPixelCursor in(src);
    dPseudoPixelCursor cursor(*out);
    dProgress progress(0, h);
    const dColorLookup colors(map);
    EXPECT_EQ(dMapNearestColor(cursor, in, w, h, colors, arg.no_cache ? nullptr : &cache, progress),
              dOk);
    return out;
}

dQuantizeArg octree_arg(int colors, int depth, int wsc = 0, int no_cache = 0) {
    dQuantizeArg arg;
    arg.max_colors = colors, arg.octree_depth = depth, arg.wsc = wsc, arg.no_cache = no_cache;
    return arg;
}

} // namespace

TEST(QuantizeImage, EveryThreadCountGivesThePlainPaletteAndIndices) {
    // Noise (alpha included) meets a new colour at every pixel; the gradient shares its
    // colours along the rows.
    const DirectPtr noise = noise_direct(157, 101, 6);
    const DirectPtr gradient = make_direct(263, 119, [](int x, int y) {
        return uint32_t(0xFF - x % 3) << 24 | uint32_t((x + y / 3) & 0xFF) << 16 |
               uint32_t((y * 2 + x / 9) & 0xFF) << 8 | uint32_t((x * y / 40) & 0xFF);
    });
    // Colours a step apart share a cache cell, but not a leaf of a tree 8 levels deep.
    const DirectPtr fine = make_direct(64, 48, [](int x, int y) {
        return 0xFF000000u | uint32_t(x & 3) << 16 | uint32_t(y & 3) << 8 | uint32_t((x + y) & 3);
    });
    // A given colormap with two entries in one cell.
    dColormap given(5);
    const int entries[5][3] = {{0, 0, 0}, {3, 3, 3}, {255, 0, 0}, {0, 255, 0}, {40, 90, 255}};
    for (int i = 0; i < 5; ++i)
        given.set_color(i, entries[i][0], entries[i][1], entries[i][2], 255);
    dQuantizeArg given_cached, given_uncached;
    given_cached.colormap = given_uncached.colormap = &given;
    given_uncached.no_cache = 1;
    const dQuantizeArg args[] = {octree_arg(64, 6),  octree_arg(255, 6, 1), octree_arg(16, 4, 0, 1),
                                 octree_arg(200, 8), octree_arg(3, 2),      octree_arg(40, 7, 0, 1),
                                 given_cached,       given_uncached};
    for (const dDirectImage* image : {noise.get(), gradient.get(), fine.get()})
        for (const dQuantizeArg& arg : args) {
            const PseudoPtr plain = plain_quantize(*image, arg);
            for (int count : kThreadCounts) {
                ThreadCountScope scope(count);
                const PseudoPtr out(dQuantizeImage(image, &arg));
                ASSERT_TRUE(out);
                EXPECT_TRUE(pixels_of(*out) == pixels_of(*plain))
                    << arg.max_colors << " colours, depth " << arg.octree_depth << ", " << count
                    << " threads";
                ASSERT_TRUE(out->colormap());
                EXPECT_TRUE(*out->colormap() == *plain->colormap());
            }
        }
}

TEST(InverseColorCache, CellsKeepEveryIndexOfTheirColormap) {
    // Colormap sizes at each change of cell width; 255 is also what an empty 8-bit cell
    // holds, so a cell with index 255 sits beside empty ones.
    const struct {
        int map_size;
        std::vector<int> indices;
    } cases[] = {{2, {0, 1}},
                 {256, {0, 254, 255}},
                 {257, {0, 255, 256}},
                 {65535, {255, 65534}},
                 {65536, {65534, 65535}}};
    for (const auto& c : cases) {
        dInverseColorCache cache;
        ASSERT_TRUE(cache.allocate(c.map_size));
        for (size_t k = 0; k < c.indices.size(); ++k)
            cache.store(dInverseColorCache::cell(0, 0, 4 * int(k)), c.indices[k]);
        for (size_t k = 0; k < c.indices.size(); ++k)
            EXPECT_EQ(cache.index(dInverseColorCache::cell(0, 0, 4 * int(k))), c.indices[k])
                << c.map_size << " entries";
        EXPECT_EQ(cache.index(dInverseColorCache::cell(0, 0, 4 * int(c.indices.size()))), -1)
            << c.map_size << " entries";
        EXPECT_EQ(cache.index(dInverseColorCache::cell(255, 255, 255)), -1)
            << c.map_size << " entries";
    }
}
