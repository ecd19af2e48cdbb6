// Filling an octree from an image. The tree changes after every row (the reduction), so
// the rows go in one after another on the calling thread. What a row adds does not depend
// on the tree, though: its pixels grouped by their path down to the tree's depth, with each
// group's count and channel sums, in the order the row first meets each path. Adding the
// groups in that order makes the nodes in the order the pixels would make them and leaves
// every node the same count and sums, so the tree is the one adding pixel by pixel gives.
// The groups of a block of rows are counted on the library's threads; the calling thread
// then walks the tree once per group instead of once per pixel.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "compose/octree.h"
#include "core/model/progress.h"
#include "core/parallel/row_bands.h"
#include "core/parallel/thread_count.h"

namespace {

/// Deeper trees take their pixels one by one: a path table of 8^depth entries on each
/// thread would hold 8 MB at depth 7 and 64 MB at depth 8.
constexpr int kMaxGroupedDepth = 6;
/// The pixels counted per block: work for eight threads at the loop's default share, few
/// enough that the groups (at most one per pixel) stay within ten megabytes.
constexpr int64_t kBlockPixels = int64_t(1) << 19;
/// Rows wider than a block take their pixels one by one, so that a block's groups stay
/// that small (and a row's channel sums fit a group's 32 bits).
constexpr int kMaxGroupedWidth = int(kBlockPixels);
/// Counting a pixel costs about two pixels of the cheapest kernels.
constexpr int64_t kCountWork = 2;

struct Group {
    uint32_t path; ///< each channel's top depth bits, red highest
    uint32_t pixels;
    uint32_t red, green, blue;
};

struct FreeMemory {
    void operator()(uint32_t* p) const { std::free(p); }
};

/// For each path, where its group stands in the row a thread counted last. Entries are
/// never cleared: one belongs to the current row when it points inside the row's groups at
/// a group of its own path.
using PathTable = std::unique_ptr<uint32_t[], FreeMemory>;

void add_row_pixels(dOctree* octree, const dDirectImage& src, int y, int width) {
    octree->add_pixels(src.pixels(y), width);
}

/// The groups of each row of a block, counted on the library's threads.
class RowGroups {
  public:
    RowGroups(const dDirectImage& src, int depth, int width, int block_rows, int threads)
        : src_(src), depth_(depth), width_(width), tables_(size_t(threads)),
          groups_(new (std::nothrow) Group[size_t(block_rows) * size_t(width)]),
          sizes_(new (std::nothrow) int[size_t(block_rows)]) {}

    bool allocated() const { return groups_ && sizes_; }

    /// Counts rows [y0, y0 + rows); false when a thread found no memory for its table.
    bool count(int y0, int rows) {
        y0_ = y0;
        failed_.store(false, std::memory_order_relaxed);
        auto band = [](void* context, int slot, int first, int end) {
            auto* self = static_cast<RowGroups*>(context);
            for (int i = first; i < end; ++i)
                self->count_row(slot, i);
        };
        dRunRowBands(rows, band, this, nullptr, kCountWork * width_, int(tables_.size()));
        return !failed_.load(std::memory_order_relaxed);
    }

    /// Adds the groups of the block's row i to the tree.
    void add_row(dOctree* octree, int i) const {
        const int shift = 8 - depth_;
        const uint32_t mask = (1u << depth_) - 1;
        const Group* group = row_groups(i);
        for (int k = 0; k < sizes_[i]; ++k, ++group) {
            const uint32_t path = group->path;
            octree->add_colors(int(path >> 2 * depth_) << shift,
                               int(path >> depth_ & mask) << shift, int(path & mask) << shift,
                               int(group->pixels), group->red, group->green, group->blue);
        }
    }

    int size(int i) const { return sizes_[i]; }

  private:
    Group* row_groups(int i) const { return groups_.get() + size_t(i) * size_t(width_); }

    void count_row(int slot, int i) {
        PathTable& table = tables_[size_t(slot)];
        if (!table) table.reset(static_cast<uint32_t*>(std::calloc(size_t(1) << 3 * depth_, 4)));
        if (!table) {
            failed_.store(true, std::memory_order_relaxed);
            return;
        }
        uint32_t* where = table.get();
        const uint32_t* pixel = src_.pixels(y0_ + i);
        Group* groups = row_groups(i);
        const int shift = 8 - depth_;
        uint32_t n = 0;
        for (int x = 0; x < width_; ++x) {
            const uint32_t p = pixel[x];
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            const uint32_t path = uint32_t(r >> shift) << 2 * depth_ |
                                  uint32_t(g >> shift) << depth_ | uint32_t(b >> shift);
            uint32_t k = where[path];
            if (k >= n || groups[k].path != path) {
                k = n++;
                where[path] = k;
                groups[k] = {path, 0, 0, 0, 0};
            }
            Group& group = groups[k];
            ++group.pixels;
            group.red += r, group.green += g, group.blue += b;
        }
        sizes_[i] = int(n);
    }

    const dDirectImage& src_;
    const int depth_;
    const int width_;
    int y0_ = 0;
    std::vector<PathTable> tables_;
    std::unique_ptr<Group[]> groups_;
    std::unique_ptr<int[]> sizes_;
    std::atomic<bool> failed_{false};
};

/// The rows one at a time, pixel by pixel, with the reduction and a progress step after each.
int add_pixels(dOctree* octree, const dDirectImage& src, int width, int height, int colors,
               dProgress* progress) {
    for (int y = 0; y < height; ++y) {
        add_row_pixels(octree, src, y, width);
        octree->reduce_to(colors);
        if (progress && !progress->step()) return dErrCancelled;
    }
    return dOk;
}

} // namespace

int dOctreeAddImage(dOctree* octree, const dDirectImage* src, int width, int height, int colors,
                    dProgress* progress) {
    if (!octree) return dErrInvalidArg;
    // One thread, and a picture without work for two, take the plain way.
    const int threads = dThreadCount();
    const int64_t work = kCountWork * width * int64_t(std::max(height, 0));
    if (threads <= 1 || work < 2 * dWorkPerThread() || octree->depth() > kMaxGroupedDepth ||
        width < 1 || width > kMaxGroupedWidth)
        return add_pixels(octree, *src, width, height, colors, progress);
    const int block = int(std::clamp<int64_t>(kBlockPixels / width, 1, std::max(height, 1)));
    RowGroups groups(*src, octree->depth(), width, block, threads);
    if (!groups.allocated()) return add_pixels(octree, *src, width, height, colors, progress);
    for (int y0 = 0; y0 < height; y0 += block) {
        const int rows = std::min(block, height - y0);
        const bool counted = groups.count(y0, rows);
        for (int i = 0; i < rows; ++i) {
            // A row that could pass the leaf bound goes pixel by pixel: the bound's merges
            // fall between its pixels.
            if (counted && octree->leaf_count() + groups.size(i) <= dOctree::kMaxLeaves)
                groups.add_row(octree, i);
            else
                add_row_pixels(octree, *src, y0 + i, width);
            octree->reduce_to(colors);
            if (progress && !progress->step()) return dErrCancelled;
        }
    }
    return dOk;
}
