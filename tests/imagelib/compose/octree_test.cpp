#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "compose/color_reduction.h"
#include "compose/octree.h"
#include "compose/octree_colormap.h"
#include "core/model/colormap_exports.h"
#include "support/image_fixtures.h"
#include "support/progress_recorder.h"
#include "support/thread_counts.h"

namespace {

struct ColormapDeleter {
    void operator()(dColormap* map) const { dDestroyColormap(map); }
};
using ColormapPtr = std::unique_ptr<dColormap, ColormapDeleter>;

uint32_t rgb(int r, int g, int b) {
    return 0xFF000000u | uint32_t(r << 16 | g << 8 | b);
}

/// The tree in preorder, children in slot order, a missing child as -1: each node's level,
/// leaf flag, child count, pixel count and colour sums.
void shape_of(const dOctreeNode* node, std::vector<int64_t>& out) {
    if (!node) {
        out.push_back(-1);
        return;
    }
    out.insert(out.end(), {node->level, node->leaf, node->children, node->pixels, node->red,
                           node->green, node->blue});
    for (const dOctreeNode* child : node->child)
        shape_of(child, out);
}

std::vector<int64_t> shape_of(const dOctree& tree) {
    std::vector<int64_t> out;
    shape_of(tree.root(), out);
    return out;
}

} // namespace

TEST(Octree, OneColourIsOneLeafAtFullDepth) {
    dOctree tree(6);
    for (int i = 0; i < 10; ++i)
        tree.add_color(200, 100, 50);
    EXPECT_EQ(tree.leaf_count(), 1);
    EXPECT_EQ(tree.find_index(200, 100, 50), -1); // not numbered yet
    ASSERT_EQ(tree.number_leaves(0), 1);
    EXPECT_EQ(tree.find_index(200, 100, 50), 0);
    EXPECT_EQ(tree.find_index(0, 100, 50), -1); // its path ends at a missing child

    const auto image = make_direct(7, 5, [](int, int) { return rgb(200, 100, 50); });
    ColormapPtr map(dCreateOctreeColormap(image.get(), 255, 6, 0));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->type(), dPlainColormapType);
    ASSERT_EQ(map->size(), 1);
    EXPECT_EQ((*map)[0].r, 200);
    EXPECT_EQ((*map)[0].g, 100);
    EXPECT_EQ((*map)[0].b, 50);
    EXPECT_EQ((*map)[0].id, 0);
}

TEST(Octree, MergingKeepsExactSumsPerFirstLevelBranch) {
    dOctree tree(8);
    std::map<int, std::array<long long, 4>> branch; // first-level slot -> sums and count
    uint32_t seed = 7;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 214013u + 2531011u;
        const int r = seed >> 8 & 0xFF, g = seed >> 16 & 0xFF, b = seed >> 24 & 0xFF;
        tree.add_color(r, g, b);
        auto& s = branch[(r >> 7) << 2 | (g >> 7) << 1 | (b >> 7)];
        s[0] += r, s[1] += g, s[2] += b, s[3] += 1;
    }
    tree.reduce_to(8);
    ASSERT_EQ(tree.leaf_count(), 8);
    ASSERT_EQ(tree.number_leaves(0), 8);
    dColormap map(8);
    ASSERT_EQ(tree.fill_colormap(&map), 8);
    // Leaves are numbered depth first, so entry k belongs to first-level slot k.
    for (const auto& [slot, s] : branch) {
        EXPECT_EQ(map[slot].r, s[0] / s[3]) << slot;
        EXPECT_EQ(map[slot].g, s[1] / s[3]) << slot;
        EXPECT_EQ(map[slot].b, s[2] / s[3]) << slot;
    }
}

TEST(Octree, MergeChoosesTheNewestOfEqualCountsAndSinglePixelsFirst) {
    dOctree tree(2);
    // Two level-1 nodes with two pixels each: under slot 0, then under slot 4.
    for (int r : {0, 64, 128, 192})
        tree.add_color(r, 0, 0);
    ASSERT_EQ(tree.leaf_count(), 4);
    ASSERT_TRUE(tree.merge_one());
    EXPECT_TRUE(tree.root()->child[4]->leaf);
    EXPECT_FALSE(tree.root()->child[0]->leaf);
    EXPECT_EQ(tree.leaf_count(), 3);

    // A node holding one pixel goes before a newer one holding more.
    dOctree other(2);
    other.add_color(0, 0, 0);
    for (int r : {128, 192, 192})
        other.add_color(r, 0, 0);
    ASSERT_TRUE(other.merge_one());
    EXPECT_TRUE(other.root()->child[0]->leaf);
    EXPECT_EQ(other.root()->child[0]->pixels, 1);
}

// Each tree holds red levels only, so a palette is its list of reds; merging any node but
// the right one leaves a different list.
TEST(Octree, ReductionMergesTheDeepestLeastPopulatedNode) {
    struct Case {
        const char* what;
        int depth;
        std::vector<int> reds; // added in this order
        int colours;
        std::vector<int> palette;
    };
    const Case cases[] = {
        // Under root slot 0: 0 and 64 (two pixels); under slot 4, newer: 128, 192, 192.
        {"fewer pixels, though older", 2, {0, 64, 128, 192, 192}, 3, {32, 128, 192}},
        {"fewer pixels, newer", 2, {0, 64, 64, 128, 192}, 3, {0, 64, 160}},
        // The level-2 nodes go first (single pixels before the pair), then the level-1
        // nodes compete with the counts their merged children gave them: 2 against 3.
        {"counts climb to the parent", 3, {0, 64, 128, 192, 192}, 3, {32, 128, 192}},
        // The level-1 nodes hold no pixels of their own yet and must wait for level 2.
        {"deepest level first", 3, {0, 32, 128}, 2, {16, 128}},
    };
    for (const Case& c : cases) {
        dOctree tree(c.depth);
        for (int r : c.reds)
            tree.add_color(r, 0, 0);
        tree.reduce_to(c.colours);
        ASSERT_EQ(tree.leaf_count(), int(c.palette.size())) << c.what;
        ASSERT_EQ(tree.number_leaves(0), int(c.palette.size())) << c.what;
        dColormap map(int(c.palette.size()));
        ASSERT_EQ(tree.fill_colormap(&map), int(c.palette.size())) << c.what;
        std::vector<int> reds;
        for (int i = 0; i < map.size(); ++i)
            reds.push_back(map[i].r);
        EXPECT_EQ(reds, c.palette) << c.what;
    }
}

TEST(Octree, ReductionBelowTheRootsChildrenStopsThere) {
    dOctree tree(8);
    for (int slot = 0; slot < 8; ++slot)
        for (int k = 0; k < 3; ++k)
            tree.add_color((slot >> 2) * 128 + k, (slot >> 1 & 1) * 128 + k, (slot & 1) * 128 + k);
    tree.reduce_to(1); // cannot be reached: must end with one leaf per root child
    EXPECT_EQ(tree.leaf_count(), 8);
    EXPECT_FALSE(tree.merge_one());
    tree.reduce_to(0); // ignored
    EXPECT_EQ(tree.leaf_count(), 8);

    const auto image = noise_direct(32, 32);
    ColormapPtr map(dCreateOctreeColormap(image.get(), 1, 6, 0));
    ASSERT_TRUE(map);
    EXPECT_LE(map->size(), 8);
}

TEST(Octree, AColourMetAgainAfterItsBranchWasMergedCountsAtTheMergedLeaf) {
    // 0 and 16 part at level 3. Merging down to one leaf frees both level-4 nodes; the
    // colour met again must count at the level-3 leaf, not at a freed node of its old path.
    for (int depth : {5, 6, 8}) {
        dOctree tree(depth);
        tree.add_color(0, 0, 0);
        tree.add_color(16, 0, 0);
        tree.reduce_to(1);
        ASSERT_EQ(tree.leaf_count(), 1) << "depth " << depth;
        tree.add_color(0, 0, 0);
        tree.add_color(0, 4, 0);
        EXPECT_EQ(tree.leaf_count(), 1) << "depth " << depth;
        const dOctreeNode* node = tree.root();
        for (int level = 0; level < 3; ++level)
            node = node->child[0];
        ASSERT_TRUE(node->leaf) << "depth " << depth;
        EXPECT_EQ(node->pixels, 4) << "depth " << depth;
        EXPECT_EQ(node->red, 16) << "depth " << depth;
        EXPECT_EQ(node->green, 4) << "depth " << depth;
    }
}

TEST(Octree, AMergeThatFreesTheShortcutLevelDropsItsShortcuts) {
    // 0 and 16 part at level 3. Eight merges leave both level-4 nodes as leaves, and the
    // colour added then records its shortcut to one of them; the merge at level 3 frees
    // them, so the next add must walk again and count at the level-3 leaf and its parent
    // (a freed node whose parent field survived would pass the pixel on to the leaf alone).
    dOctree tree(8);
    tree.add_color(0, 0, 0);
    tree.add_color(16, 0, 0);
    for (int merge = 0; merge < 8; ++merge)
        ASSERT_TRUE(tree.merge_one()) << "merge " << merge;
    tree.add_color(0, 0, 0);
    ASSERT_TRUE(tree.merge_one());
    tree.add_color(0, 0, 0);
    const dOctreeNode* parent = tree.root()->child[0]->child[0];
    const dOctreeNode* leaf = parent->child[0];
    ASSERT_TRUE(leaf->leaf);
    EXPECT_EQ(leaf->pixels, 4);
    EXPECT_EQ(leaf->red, 16);
    EXPECT_EQ(parent->pixels, 4);
}

TEST(Octree, LeafCountStaysCappedWhileAdding) {
    dOctree tree(8);
    for (int i = 0; i < dOctree::kMaxLeaves + 5000; ++i)
        tree.add_color(i & 0xFF, i >> 8 & 0xFF, (i * 37) >> 4 & 0xFF);
    EXPECT_LE(tree.leaf_count(), dOctree::kMaxLeaves);
    EXPECT_GT(tree.leaf_count(), 0);
}

TEST(Octree, FillingFromAnImageGivesThePixelByPixelTreeOnEveryThreadCount) {
    // Noise meets a new path at almost every pixel; the stripes repeat each path along
    // their rows, in an order that differs from row to row.
    const DirectPtr noise = noise_direct(400, 300, 4);
    const DirectPtr stripes = make_direct(301, 97, [](int x, int y) {
        return rgb((x / 7 * 13 + y) & 0xFF, (y * 5 + x / 31) & 0xFF, (x * y / 50) & 0xFF);
    });
    // Without a reduction (0 colours) the crowd's first 128 rows fill the leaf bound: 16384
    // nodes above the leaves with four one-pixel leaves each. Its last rows pass the bound
    // with new paths met five times or more each; merging after each pixel takes every new
    // node while it has one pixel, not an older one of four.
    const DirectPtr crowd = make_direct(512, 130, [](int x, int y) {
        if (y < 128) {
            const int leaf = y * 512 + x, node = leaf >> 2;
            return rgb((node >> 10 & 15) << 3, ((node >> 5 & 31) << 1 | (leaf >> 1 & 1)) << 2,
                       ((node & 31) << 1 | (leaf & 1)) << 2);
        }
        const int path = (y - 128) * 100 + x % 100;
        return rgb((16 + (path & 15)) << 3, (path >> 4) << 3, 0);
    });
    const struct {
        const dDirectImage* image;
        int depth, colors;
    } cases[] = {{noise.get(), 6, 64},    {crowd.get(), 6, 0},     {noise.get(), 3, 5},
                 {noise.get(), 8, 255},   {stripes.get(), 6, 20},  {stripes.get(), 5, 1},
                 {stripes.get(), 2, 255}, {stripes.get(), 7, 100}, {stripes.get(), 6, 256}};
    for (const auto& c : cases) {
        const int w = c.image->width(), h = c.image->height();
        dOctree plain(c.depth);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t p = c.image->pixels(y)[x];
                plain.add_color(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
            }
            plain.reduce_to(c.colors);
        }
        const std::vector<int64_t> expected = shape_of(plain);
        for (int count : kThreadCounts) {
            ThreadCountScope scope(count);
            dOctree tree(c.depth);
            ASSERT_EQ(dOctreeAddImage(&tree, c.image, w, h, c.colors, nullptr), dOk);
            EXPECT_TRUE(shape_of(tree) == expected)
                << w << " x " << h << ", depth " << c.depth << ", " << c.colors << " colours, "
                << count << " threads";
            EXPECT_TRUE(tree.holds_every_color());
        }
    }
}

TEST(OctreeColormap, SystemColoursStayAndOwnColoursStartAtTen) {
    const auto image = noise_direct(64, 64, 3);
    ColormapPtr map(dCreateOctreeColormap(image.get(), 255, 6, 1));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->size(), 256);
    EXPECT_EQ(map->wsc(), 1);
    EXPECT_EQ(dFindWSColorID((*map)[9].r, (*map)[9].g, (*map)[9].b), 9);
    EXPECT_EQ(dFindWSColorID((*map)[246].r, (*map)[246].g, (*map)[246].b), 246);
    int own = 0;
    for (int i = 10; i < 246; ++i)
        own += (*map)[i].id == i;
    EXPECT_GT(own, 200);
    EXPECT_LE(own, 236);

    // The octree answers colours from its leaves first.
    dOctreeColormap octree(6, 0);
    octree.octree()->add_color(10, 20, 30);
    octree.octree()->add_color(250, 20, 30);
    ASSERT_EQ(octree.make_palette(), 2);
    EXPECT_EQ(octree.closest_color(250, 20, 30), 1);
    EXPECT_EQ(octree.closest_color(11, 20, 30), 0); // same leaf path at depth 6
    EXPECT_EQ(octree.closest_color(0, 200, 30), 0); // no leaf: plain search
    dOctreeColormap empty(6, 0);
    EXPECT_EQ(empty.make_palette(), -1);
    EXPECT_EQ(empty.error(), -1);
}

TEST(OctreeColormap, CreationChecksAndProgress) {
    EXPECT_EQ(dCreateOctreeColormap(nullptr, 10, 6, 0), nullptr);
    const auto empty = DirectPtr(dCreateDirectImage());
    EXPECT_EQ(dCreateOctreeColormap(empty.get(), 10, 6, 0), nullptr);
    EXPECT_EQ(empty->error(), -1120);

    const auto image = noise_direct(8, 3);
    ProgressRecorder rec;
    const dMonitorArg arg = rec.arg();
    image->set_monitor_arg(&arg);
    ColormapPtr map(dCreateOctreeColormap(image.get(), 16, 5, 0));
    ASSERT_TRUE(map);
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rec.calls[0].id, 12001);
    EXPECT_EQ(rec.calls[0].total, 4);

    ProgressRecorder cancel;
    cancel.cancel_at = 2;
    const dMonitorArg carg = cancel.arg();
    image->set_monitor_arg(&carg);
    EXPECT_EQ(dCreateOctreeColormap(image.get(), 16, 5, 0), nullptr);
    EXPECT_EQ(image->error(), -3000);
}

TEST(OctreeIndexLookup, AnswersAsTheTreeForEveryColour) {
    // Trees shallower and deeper than the looked-up levels, reduced until leaves stand on
    // every level, with paths that end at missing children.
    const DirectPtr noise = noise_direct(97, 61, 3);
    for (const auto& [depth, colors] : {std::pair{2, 3}, {3, 255}, {4, 20}, {6, 40}, {8, 9}}) {
        dOctree tree(depth);
        ASSERT_EQ(dOctreeAddImage(&tree, noise.get(), 97, 61, colors, nullptr), dOk);
        ASSERT_GT(tree.number_leaves(0), 0);
        dOctreeIndexLookup lookup;
        ASSERT_TRUE(lookup.build(tree));
        int differ = 0;
        for (int r = 0; r < 256; r += 3)
            for (int g = 0; g < 256; g += 5)
                for (int b = 0; b < 256; b += 7)
                    differ += lookup.find_index(r, g, b) != tree.find_index(r, g, b);
        EXPECT_EQ(differ, 0) << "depth " << depth << ", " << colors << " colours";
    }
}

TEST(OctreeIndexLookup, AnswersAsTheTreeWhenLeavesLieBelowTheLookedUpLevels) {
    // Unreduced, the two colours' leaves lie at depth 8, and they part at level 4, on the
    // first bit the looked-up levels do not decide.
    dOctree tree(8);
    tree.add_color(0, 0, 0);
    tree.add_color(8, 0, 0);
    ASSERT_EQ(tree.number_leaves(0), 2);
    dOctreeIndexLookup lookup;
    ASSERT_TRUE(lookup.build(tree));
    for (const int r : {0, 8}) {
        EXPECT_EQ(lookup.find_index(r, 0, 0), tree.find_index(r, 0, 0)) << "red " << r;
        EXPECT_GE(tree.find_index(r, 0, 0), 0) << "red " << r;
    }
}
