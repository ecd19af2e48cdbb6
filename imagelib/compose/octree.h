#pragma once
// The octree colour quantizer: collects the colours of an image in a tree of up to eight
// levels, merges the least-populated branches until no more than a requested number of
// leaves remain, and numbers the leaves as palette indices.

#include <cstdint>
#include <memory>

#include "core/api/quor_api.h"
#include "core/model/colormap.h"
#include "core/model/image.h"

QUOR_API_BEGIN

class dProgress;

/// One node of a dOctree. A leaf was created at the tree's depth or has been merged.
struct dOctreeNode {
    uint8_t level = 0;
    uint8_t leaf = 0;
    uint8_t children = 0; ///< number of child nodes
    int pixels = 0;
    int index = -1;  ///< palette index, -1 until numbered
    int64_t red = 0; ///< colour sums; 64 bits so that no image can overflow them
    int64_t green = 0;
    int64_t blue = 0;
    dOctreeNode* child[8] = {};
    dOctreeNode* parent = nullptr;
    dOctreeNode* next = nullptr; ///< neighbours in the reducible list of the node's level
    dOctreeNode* prev = nullptr;
};

/// Child slot of a colour at a level: the level decides the colour bit of weight 2^(7-level).
inline int dOctreeChildSlot(int r, int g, int b, int level) {
    const int shift = 7 - level;
    return ((r >> shift) & 1) << 2 | ((g >> shift) & 1) << 1 | ((b >> shift) & 1);
}

class dOctree {
  public:
    /// Leaf count above which adding merges at once, so that memory stays bounded.
    static constexpr int kMaxLeaves = 65536;

    /// depth (levels below the root) is clamped to 2..8; the tree starts empty.
    explicit dOctree(int depth);
    dOctree(const dOctree&) = delete;
    dOctree& operator=(const dOctree&) = delete;
    ~dOctree();

    /// Adds one pixel. When a node cannot be allocated the pixel is not counted.
    void add_color(int r, int g, int b);
    /// Adds a group of pixels whose colours share the path of (r, g, b) down to the tree's
    /// depth: their count and channel sums. The tree is the one adding them one by one
    /// gives, as long as no merge for kMaxLeaves would fall between them.
    void add_colors(int r, int g, int b, int pixels, int64_t red, int64_t green, int64_t blue);
    /// Adds count pixels (0x..RRGGBB, alpha ignored) one after another, as add_color does.
    void add_pixels(const uint32_t* pixels, int count);
    /// Merges until at most n leaves remain, or until only the root's children are left
    /// (so fewer than eight colours may not be reached). Nothing happens for n < 1.
    void reduce_to(int n);
    /// Merges the least-populated deepest branch into one leaf; false when nothing below
    /// the root can be merged.
    bool merge_one();
    /// Numbers the leaves depth first from first_index: the leaf count, -1 for an empty
    /// tree, dErrNoMemory when memory runs out.
    int number_leaves(int first_index);
    /// Palette index of the leaf holding the colour; -1 when the leaves are not numbered or
    /// the colour's path ends at a missing child.
    int find_index(int r, int g, int b) const;
    /// Writes each numbered leaf's average colour at its index (when the colormap may set
    /// it): the leaf count, or -1 when the leaves are not numbered.
    int fill_colormap(dColormap* map) const;

    /// True while the leaves are numbered (find_index answers).
    bool numbered() const { return leaves_ != nullptr; }
    int depth() const { return depth_; }
    int leaf_count() const { return leaf_count_; }
    /// True while every colour added has a path that ends at a leaf: false once a node
    /// could not be allocated.
    bool holds_every_color() const { return !lost_color_; }
    const dOctreeNode* root() const { return root_; }

  private:
    /// A node of the shortcut level, valid while the tree's generation is the one it was
    /// recorded in.
    struct Shortcut {
        dOctreeNode* node = nullptr;
        uint64_t generation = 0;
    };
    /// The level whose nodes a colour's walk starts from once its path there is known:
    /// every pixel would otherwise walk the same upper levels again.
    static constexpr int kShortcutLevel = 4;

    dOctreeNode* make_node(int level, dOctreeNode* parent);
    dOctreeNode* leaf_for(int r, int g, int b);
    void add(int r, int g, int b, int pixels, int64_t red, int64_t green, int64_t blue);
    void free_subtree(dOctreeNode* node);
    void unlink(dOctreeNode* node);
    dOctreeNode* choose_reducible() const;
    void number_subtree(dOctreeNode* node, int first_index, int& k);
    void drop_numbering();

    int depth_;
    int leaf_count_ = 0;
    bool lost_color_ = false;
    dOctreeNode* root_ = nullptr;
    dOctreeNode* reducible_[9] = {};
    int numbered_ = 0;
    dOctreeNode** leaves_ = nullptr;
    /// For each path down to kShortcutLevel its node there (trees deeper than that level
    /// only; null when memory ran out). A merge that frees nodes of that level starts a new
    /// generation, which drops every shortcut recorded before.
    std::unique_ptr<Shortcut[]> shortcuts_;
    uint64_t generation_ = 1;
};

/// find_index's answers for a numbered tree that does not change meanwhile, with the node
/// each path of four levels leads to looked up once: a colour's walk then starts there.
class dOctreeIndexLookup {
  public:
    static constexpr int kTopLevels = 4;

    /// Looks up the nodes of tree (numbered); false when memory runs out.
    bool build(const dOctree& tree);
    /// The palette index of the leaf holding the colour; -1 when its path ends at a missing
    /// child. Only after build succeeded.
    int find_index(int r, int g, int b) const {
        constexpr int shift = 8 - kTopLevels;
        const dOctreeNode* node = top_[size_t((r >> shift) << 2 * kTopLevels |
                                              (g >> shift) << kTopLevels | (b >> shift))];
        while (node && !node->leaf)
            node = node->child[dOctreeChildSlot(r, g, b, node->level)];
        return node ? node->index : -1;
    }

  private:
    std::unique_ptr<const dOctreeNode*[]> top_;
};

/// Adds every pixel of src (width x height from row 0; alpha ignored) to the octree and
/// reduces it to colors leaves after each row, stepping the progress once per row. 0,
/// dErrInvalidArg for a null octree, dErrCancelled when the progress callback cancels.
int dOctreeAddImage(dOctree* octree, const dDirectImage* src, int width, int height, int colors,
                    dProgress* progress);

QUOR_API_END
