/*
 * Gathers colours in a tree, merges it down and turns the remaining leaves into palette entries.
 * Adding a colour walks to its leaf, creating missing nodes, and counts it there and in the leaf's
 * parent; a merge passes a node's totals one level further up, so a parent already holds its sums
 * when it becomes a leaf itself. Inner nodes wait in one list per level, and merges take from the
 * deepest. Numbering has to follow the last merge and precede index lookups and colormap filling,
 * because a merge drops it.
 */
#include "compose/octree.h"

#include <new>

namespace {

void count(dOctreeNode* node, int pixels, int64_t red, int64_t green, int64_t blue) {
    node->pixels += pixels;
    node->red += red, node->green += green, node->blue += blue;
}

uint8_t average(int64_t sum, int pixels) {
    // An inner node whose child could not be allocated can later be merged with no pixels at all,
    // hence the zero test. The division truncates: a sum of 509 over 2 pixels gives 254.
    if (pixels == 0) return 0;
    if (pixels == 1) return uint8_t(sum);
    return uint8_t(sum / pixels);
}

} // namespace

dOctree::dOctree(int depth) : depth_(depth < 2 ? 2 : depth > 8 ? 8 : depth) {
    // One entry for each of the 8^4 = 4096 paths. Entries start at generation 0 and the tree at 1,
    // so none matches before it is recorded.
    if (depth_ > kShortcutLevel)
        shortcuts_.reset(new (std::nothrow) Shortcut[size_t(1) << 3 * kShortcutLevel]);
}

dOctree::~dOctree() {
    // The root owns every node; the level lists, the leaf array and the shortcuts only refer to
    // them.
    free_subtree(root_);
    delete[] leaves_;
}

void dOctree::free_subtree(dOctreeNode* node) {
    if (!node) return;
    for (auto* c : node->child)
        free_subtree(c);
    delete node;
}

dOctreeNode* dOctree::make_node(int level, dOctreeNode* parent) {
    auto* node = new (std::nothrow) dOctreeNode;
    if (!node) return nullptr;
    node->level = uint8_t(level);
    node->parent = parent;
    if (parent) ++parent->children;
    // Leaves made at full depth enter no list, so they are never picked for merging.
    if (level == depth_) {
        node->leaf = 1;
        ++leaf_count_;
    } else {
        node->next = reducible_[level];
        if (node->next) node->next->prev = node;
        reducible_[level] = node;
    }
    return node;
}

// The walk and the count are inline: called for every pixel, they must not go through the
// shared library's symbol table.
inline dOctreeNode* dOctree::leaf_for(int r, int g, int b) {
    dOctreeNode** slot = &root_;
    dOctreeNode* parent = nullptr;
    int level = 0;
    Shortcut* shortcut = nullptr;
    if (shortcuts_) {
        constexpr int shift = 8 - kShortcutLevel;
        shortcut = &shortcuts_[size_t((r >> shift) << 2 * kShortcutLevel |
                                      (g >> shift) << kShortcutLevel | (b >> shift))];
        if (shortcut->generation == generation_) {
            // The walk from the root would pass the same nodes: those above a node that
            // exists are never leaves, as merges go deepest first.
            dOctreeNode* node = shortcut->node;
            // The node may have been merged since it was recorded; it still exists and now takes
            // the colour itself.
            if (node->leaf) return node;
            parent = node;
            // For (0xA3, 0x5F, 0x10) the table index is 0xA51, and the next level reads bit 3 of
            // each channel: 0, 1, 0, so child 2.
            slot = &node->child[dOctreeChildSlot(r, g, b, kShortcutLevel)];
            level = kShortcutLevel + 1;
            shortcut = nullptr;
        }
    }
    for (;; ++level) {
        // Nodes already created on this path stay in the tree when a deeper one fails.
        if (!*slot && !(*slot = make_node(level, parent))) {
            lost_color_ = true;
            return nullptr;
        }
        // A path that ends at a leaf higher up returns before this level and gets no shortcut.
        if (level == kShortcutLevel && shortcut) *shortcut = {*slot, generation_};
        if ((*slot)->leaf) return *slot;
        parent = *slot;
        slot = &parent->child[dOctreeChildSlot(r, g, b, level)];
    }
}

inline void dOctree::add(int r, int g, int b, int pixels, int64_t red, int64_t green,
                         int64_t blue) {
    dOctreeNode* leaf = leaf_for(r, g, b);
    if (!leaf) return;
    count(leaf, pixels, red, green, blue);
    if (leaf->parent) count(leaf->parent, pixels, red, green, blue);
    // Merging a node with a single child leaves the leaf count unchanged, so several rounds may be
    // needed. The leaf found above may be freed here and must not be used afterwards.
    while (leaf_count_ > kMaxLeaves && merge_one()) {
    }
}

void dOctree::add_color(int r, int g, int b) {
    add(r, g, b, 1, r, g, b);
}

void dOctree::add_pixels(const uint32_t* pixels, int count) {
    // The walk inline in the loop: a row's pixels go in without a call each.
    for (int x = 0; x < count; ++x) {
        const uint32_t p = pixels[x];
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        add(r, g, b, 1, r, g, b);
    }
}

void dOctree::add_colors(int r, int g, int b, int pixels, int64_t red, int64_t green,
                         int64_t blue) {
    add(r, g, b, pixels, red, green, blue);
}

void dOctree::unlink(dOctreeNode* node) {
    // Without a predecessor the node is its list's head, so the head moves on instead.
    if (node->prev)
        node->prev->next = node->next;
    else
        reducible_[node->level] = node->next;
    if (node->next) node->next->prev = node->prev;
    node->next = node->prev = nullptr;
}

dOctreeNode* dOctree::choose_reducible() const {
    // The deepest non-empty list; never the root's, so the root's children always remain.
    for (int level = depth_; level >= 1; --level) {
        dOctreeNode* best = nullptr;
        for (dOctreeNode* n = reducible_[level]; n; n = n->next) {
            // One pixel or none is as good as the minimum, so the rest of the list need not be
            // scanned.
            if (n->pixels <= 1) return n;
            if (!best || n->pixels < best->pixels) best = n;
        }
        if (best) return best;
    }
    return nullptr;
}

bool dOctree::merge_one() {
    dOctreeNode* node = choose_reducible();
    if (!node) return false;
    unlink(node);
    // Its children are freed: the shortcuts to them, if they are of that level, with them.
    if (node->level + 1 == kShortcutLevel) ++generation_;
    int k = 0;
    for (auto*& c : node->child) {
        if (!c) continue;
        // Since no inner node is deeper, these children are leaves: merging five of them removes
        // five and adds one, a change of -4.
        free_subtree(c);
        c = nullptr;
        ++k;
    }
    node->children = 0;
    node->leaf = 1;
    leaf_count_ += 1 - k;
    if (dOctreeNode* p = node->parent) {
        p->pixels += node->pixels;
        p->red += node->red, p->green += node->green, p->blue += node->blue;
    }
    // The leaf array may point at the freed children.
    drop_numbering();
    return true;
}

void dOctree::reduce_to(int n) {
    if (!root_ || n < 1) return;
    // The result can fall below n: with 10 leaves and n = 8, merging a node of five children
    // leaves 6.
    while (leaf_count_ > n && merge_one()) {
    }
}

void dOctree::drop_numbering() {
    delete[] leaves_;
    leaves_ = nullptr;
    numbered_ = 0;
}

void dOctree::number_subtree(dOctreeNode* node, int first_index, int& k) {
    if (node->leaf) {
        node->index = first_index + k;
        // The array was sized from leaf_count_, so that count must match the leaves this walk
        // meets.
        leaves_[k++] = node;
        return;
    }
    for (auto* c : node->child)
        if (c) number_subtree(c, first_index, k);
}

int dOctree::number_leaves(int first_index) {
    if (!root_) return -1;
    drop_numbering();
    leaves_ = new (std::nothrow) dOctreeNode*[leaf_count_ > 0 ? leaf_count_ : 1];
    if (!leaves_) return dErrNoMemory;
    numbered_ = leaf_count_;
    int k = 0;
    number_subtree(root_, first_index, k);
    return numbered_;
}

int dOctree::find_index(int r, int g, int b) const {
    if (!leaves_) return -1;
    const dOctreeNode* node = root_;
    for (int level = 0; node && !node->leaf; ++level)
        node = node->child[dOctreeChildSlot(r, g, b, level)];
    return node ? node->index : -1;
}

int dOctree::fill_colormap(dColormap* map) const {
    if (!leaves_) return -1;
    for (int k = 0; k < numbered_; ++k) {
        const dOctreeNode* leaf = leaves_[k];
        if (leaf->index < 0) return -1;
        // An entry that may not be set keeps its colour but still counts in the returned number.
        if (!map->settable(leaf->index)) continue;
        map->set_color(leaf->index, average(leaf->red, leaf->pixels),
                       average(leaf->green, leaf->pixels), average(leaf->blue, leaf->pixels), 255);
    }
    return numbered_;
}

bool dOctreeIndexLookup::build(const dOctree& tree) {
    constexpr int paths = 1 << 3 * kTopLevels;
    top_.reset(new (std::nothrow) const dOctreeNode*[paths]);
    if (!top_) return false;
    constexpr int shift = 8 - kTopLevels;
    for (int path = 0; path < paths; ++path) {
        // Path 0xABC becomes (0xA0, 0xB0, 0xC0); the low four bits do not matter, as levels 0 to 3
        // read only bits 7 to 4.
        const int r = (path >> 2 * kTopLevels) << shift;
        const int g = (path >> kTopLevels & ((1 << kTopLevels) - 1)) << shift;
        const int b = (path & ((1 << kTopLevels) - 1)) << shift;
        // The walk of find_index, over the levels these bits decide.
        const dOctreeNode* node = tree.root();
        for (int level = 0; level < kTopLevels && node && !node->leaf; ++level)
            node = node->child[dOctreeChildSlot(r, g, b, level)];
        // This may be an inner node, a leaf from a higher level or null; the lookup continues from
        // the node's own level.
        top_[size_t(path)] = node;
    }
    return true;
}
