#pragma once
// The pixel loops of dithering and palette quantizing, written over pixel cursors so that
// one loop serves palette images and 8-bit BMP rasters. Each walks a true-colour source
// with a dDirectPixelCursor, writes (alpha, index) through the destination cursor, steps
// the progress once per row and returns 0, or dErrCancelled when the callback cancels.

#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "compose/nearest_color_search.h"
#include "compose/octree_colormap.h"
#include "core/model/colormap.h"
#include "core/model/heap_block.h"
#include "core/model/progress.h"
#include "core/parallel/row_bands.h"
#include "core/pixels/pixel_cursor.h"
#include "core/status/status.h"

/// The inverse-colour cache: for each 4 x 4 x 4 cell of colours the index found for the
/// first colour met in it, none while none was. A cell takes 8 bits for a colormap of up to
/// 256 entries, 16 for one of up to 65535, else 32: the smaller the table, the more of it
/// stays in the core's own cache, and each pixel of a diffusion waits for its read. In 8
/// bits the value 255 means none, unless a second table of one bit a cell says the cell
/// holds index 255. The cells of each 4 x 4 x 4 block of cells lie side by side, so that
/// the colours a picture meets one after another, which are near each other, share the
/// lines of memory they read.
class dInverseColorCache {
  public:
    static constexpr int kEntries = 64 * 64 * 64;

    /// Allocates the table for a colormap of map_size entries, every cell without an
    /// index; false when memory runs out.
    bool allocate(int map_size) {
        bits_ = map_size <= 256 ? 8 : map_size <= kNone ? 16 : 32;
        const size_t cells = size_t(bits_ / 8) * kEntries;
        const size_t marks = bits_ == 8 ? kEntries / 8 : 0;
        if (!block_.allocate(cells + marks)) return false;
        std::memset(block_.get(), 0xFF, cells);
        std::memset(block_.as<uint8_t>() + cells, 0, marks);
        return true;
    }
    /// The cell of a colour: the block of its channels' top four bits, then the place in
    /// the block of the next two.
    static size_t cell(int r, int g, int b) {
        return size_t((r >> 4) << 14 | (g >> 4) << 10 | (b >> 4) << 6 | (r >> 2 & 3) << 4 |
                      (g >> 2 & 3) << 2 | (b >> 2 & 3));
    }
    /// The index stored in a cell, -1 for none.
    int index(size_t cell) const {
        if (bits_ == 8) {
            const uint8_t i = block_.as<uint8_t>()[cell];
            if (i != 0xFF) [[likely]]
                return i;
            return marks()[cell >> 3] >> (cell & 7) & 1 ? 0xFF : -1;
        }
        if (bits_ == 32) return block_.as<int32_t>()[cell];
        const uint16_t i = block_.as<uint16_t>()[cell];
        return i == kNone ? -1 : i;
    }
    /// Stores a colormap index (0 .. the colormap's size - 1) in a cell.
    void store(size_t cell, int index) {
        if (bits_ == 8) {
            block_.as<uint8_t>()[cell] = uint8_t(index);
            if (index == 0xFF) marks()[cell >> 3] |= uint8_t(1 << (cell & 7));
        } else if (bits_ == 32) {
            block_.as<int32_t>()[cell] = index;
        } else {
            block_.as<uint16_t>()[cell] = uint16_t(index);
        }
    }

  private:
    static constexpr int kNone = 0xFFFF;
    uint8_t* marks() const { return block_.as<uint8_t>() + kEntries; }
    dHeapBlock block_;
    int bits_ = 16;
};

/// The nearest-colour answers of a colormap for one dithering call: the colormap's own,
/// except that the search over every entry of a plain colormap, and of an octree colormap
/// for colours outside its tree, goes through a search sorted once, with the same answers.
class dColorLookup {
  public:
    explicit dColorLookup(const dColormap& map) : map_(map) {
        // Only these exact classes: a class derived from them may answer otherwise.
        const bool plain = typeid(map) == typeid(dColormap);
        if (typeid(map) == typeid(dOctreeColormap))
            tree_ = static_cast<const dOctreeColormap&>(map).octree();
        sorted_ = (plain || tree_) && search_.build(map);
        // The tree stays as it is for the call: its upper levels are walked once.
        top_ = tree_ && tree_->numbered() && top_levels_.build(*tree_);
    }
    const dColormap& map() const { return map_; }
    int closest_color(int r, int g, int b) const {
        if (!sorted_) return map_.closest_color(r, g, b);
        const int leaf = !tree_ ? -1
                         : top_ ? top_levels_.find_index(r, g, b)
                                : tree_->find_index(r, g, b);
        return leaf >= 0 ? leaf : search_.closest(r, g, b);
    }

  private:
    const dColormap& map_;
    const dOctree* tree_ = nullptr;
    dOctreeIndexLookup top_levels_;
    bool top_ = false;
    dNearestColorSearch search_;
    bool sorted_ = false;
};

/// The colormap index of a colour through the cache (when there is one); a negative answer
/// of the colormap becomes 0 and is not cached.
inline int dLookupColor(const dColorLookup& colors, dInverseColorCache* cache, int r, int g,
                        int b) {
    if (!cache) {
        const int i = colors.closest_color(r, g, b);
        return i < 0 ? 0 : i;
    }
    const size_t cell = dInverseColorCache::cell(r, g, b);
    const int known = cache->index(cell);
    if (known >= 0) return known;
    const int i = colors.closest_color(r, g, b);
    if (i < 0) return 0;
    cache->store(cell, i);
    return i;
}

/// Row y of nearest colours: each pixel to the colormap's closest entry.
template <class Dst>
void dMapNearestRow(Dst& dst, dDirectPixelCursor& src, int32_t y, int32_t width,
                    const dColorLookup& colors, dInverseColorCache* cache) {
    src.move_to(y, 0);
    dst.move_to(y, 0);
    for (int32_t x = 0; x < width; ++x, src.next_column(), dst.next_column()) {
        uint8_t a, r, g, b;
        src.get_argb(a, r, g, b);
        dst.set_index(a, uint8_t(dLookupColor(colors, cache, r, g, b)));
    }
}

/// Nearest colour: every pixel to the colormap's closest entry.
template <class Dst>
int dMapNearestColor(Dst& dst, dDirectPixelCursor& src, int32_t width, int32_t height,
                     const dColorLookup& colors, dInverseColorCache* cache, dProgress& progress) {
    for (int32_t y = 0; y < height; ++y) {
        dMapNearestRow(dst, src, y, width, colors, cache);
        if (!progress.step()) return dErrCancelled;
    }
    return dOk;
}

/// Nearest colour over the library's row bands, each band with cursors of its own: every
/// pixel gets the answer dMapNearestColor gives without a cache, on any thread count. With
/// cache_each_thread each thread keeps an inverse-colour cache of its own, for lookups
/// whose answers the cache does not change; a thread whose cache finds no memory looks up
/// without. The lookups may run on several threads at once.
template <class Dst>
int dMapNearestColorInBands(const Dst& dst, const dDirectPixelCursor& src, int32_t width,
                            int32_t height, const dColorLookup& colors, bool cache_each_thread,
                            dProgress& progress) {
    struct Cache {
        dInverseColorCache cache;
        bool tried = false;
        bool ready = false;
    };
    auto band = [&](Cache& scratch, int y0, int y1) {
        if (cache_each_thread && !scratch.tried) {
            scratch.tried = true;
            scratch.ready = scratch.cache.allocate(colors.map().size());
        }
        dInverseColorCache* table = scratch.ready ? &scratch.cache : nullptr;
        Dst out = dst;
        dDirectPixelCursor in = src;
        for (int32_t y = y0; y < y1; ++y)
            dMapNearestRow(out, in, y, width, colors, table);
    };
    // A lookup walks a few levels of a tree or a sorted search: some pixels of the cheapest
    // kernels each.
    constexpr int64_t lookup_work = 4;
    if (!dParallelRowsWithScratch<Cache>(height, band, progress.active() ? &progress : nullptr,
                                         lookup_work * width))
        return dErrCancelled;
    return dOk;
}

/// The colour of entry index, for the error of a diffusion; an index outside the colormap
/// (only an empty colormap answers one) leaves no error.
inline void dEntryColor(const dColormap& map, int index, const int v[3], int e[3]) {
    if (index >= map.size()) {
        e[0] = e[1] = e[2] = 0;
        return;
    }
    const dColorPacket& c = map[index];
    e[0] = v[0] - c.r, e[1] = v[1] - c.g, e[2] = v[2] - c.b;
}

inline int dClampByte(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

/// Floyd-Steinberg error diffusion in serpentine order: even rows left to right, odd rows
/// right to left; errors in sixteenths, 7 ahead, 3, 5 and 1 on the next row.
template <class Dst>
int dErrorDiffuseImage(Dst& dst, dDirectPixelCursor& src, int32_t width, int32_t height,
                       const dColorLookup& colors, dInverseColorCache* cache, dProgress& progress) {
    // Two rows of width + 2 entries of (r, g, b); entry x + 1 belongs to column x and the
    // ends take the errors that fall off the next row.
    dHeapBlock rows;
    const size_t row_ints = size_t(width + 2) * 3;
    if (!rows.allocate(2 * row_ints * sizeof(int))) return dErrNoMemory;
    std::memset(rows.get(), 0, 2 * row_ints * sizeof(int));
    int* even = rows.as<int>();
    int* odd = even + row_ints;
    // Cursors of this call alone, which the stores through them cannot reach: they stay in
    // registers instead of being stored and read back at every pixel.
    dDirectPixelCursor in = src;
    Dst out = dst;
    for (int32_t y = 0; y < height; ++y) {
        const bool forward = (y & 1) == 0;
        int* cur = forward ? even : odd;
        int* next = forward ? odd : even;
        const int d = forward ? 1 : -1;
        int32_t x = forward ? 0 : width - 1;
        in.move_to(y, x);
        out.move_to(y, x);
        // The share of the error that goes ahead on the row stays in registers: through
        // memory, each pixel would wait for the store of the one before it.
        int ahead[3] = {0, 0, 0};
        for (int32_t n = 0; n < width; ++n, x += d) {
            uint8_t a, r, g, b;
            in.get_argb(a, r, g, b);
            int* here = cur + 3 * (x + 1);
            const int v[3] = {dClampByte(r + ((here[0] + ahead[0] + 8) >> 4)),
                              dClampByte(g + ((here[1] + ahead[1] + 8) >> 4)),
                              dClampByte(b + ((here[2] + ahead[2] + 8) >> 4))};
            const int index = dLookupColor(colors, cache, v[0], v[1], v[2]);
            out.set_index(a, uint8_t(index));
            if (forward) {
                in.next_column(), out.next_column();
            } else {
                in.prev_column(), out.prev_column();
            }
            int e[3];
            dEntryColor(colors.map(), index, v, e);
            int* below = next + 3 * (x + 1);
            for (int c = 0; c < 3; ++c) {
                here[c] = 0;
                ahead[c] = 7 * e[c];
                below[c - 3 * d] += 3 * e[c];
                below[c] += 5 * e[c];
                below[c + 3 * d] += e[c];
            }
        }
        if (!progress.step()) return dErrCancelled;
    }
    return dOk;
}

/// Error carry: each pixel takes 7/16 of the error left by the pixel above plus the one
/// before it on its row, in the serpentine order of Floyd-Steinberg.
template <class Dst>
int dCarryDiffuseImage(Dst& dst, dDirectPixelCursor& src, int32_t width, int32_t height,
                       const dColorLookup& colors, dInverseColorCache* cache, dProgress& progress) {
    dHeapBlock above_block;
    if (!above_block.allocate(size_t(width) * 3 * sizeof(int))) return dErrNoMemory;
    std::memset(above_block.get(), 0, size_t(width) * 3 * sizeof(int));
    int* above = above_block.as<int>();
    for (int32_t y = 0; y < height; ++y) {
        const bool forward = (y & 1) == 0;
        const int d = forward ? 1 : -1;
        int32_t x = forward ? 0 : width - 1;
        src.move_to(y, x);
        dst.move_to(y, x);
        int run[3] = {0, 0, 0};
        for (int32_t n = 0; n < width; ++n, x += d) {
            uint8_t a, r, g, b;
            src.get_argb(a, r, g, b);
            int* up = above + 3 * x;
            const int s[3] = {r, g, b};
            int u[3], v[3];
            for (int c = 0; c < 3; ++c) {
                // 7/16 of the carried error, truncated toward zero.
                u[c] = s[c] + 7 * (up[c] + run[c]) / 16;
                v[c] = dClampByte(u[c]);
            }
            const int index = dLookupColor(colors, cache, v[0], v[1], v[2]);
            dst.set_index(a, uint8_t(index));
            if (forward) {
                src.next_column(), dst.next_column();
            } else {
                src.prev_column(), dst.prev_column();
            }
            int e[3];
            dEntryColor(colors.map(), index, u, e);
            for (int c = 0; c < 3; ++c)
                up[c] = run[c] = e[c];
        }
        if (!progress.step()) return dErrCancelled;
    }
    return dOk;
}

/// The colormap's own position-dependent dither for every pixel.
template <class Dst>
int dApplyColormapDither(Dst& dst, dDirectPixelCursor& src, int32_t width, int32_t height,
                         const dColormap& map, dProgress& progress) {
    for (int32_t y = 0; y < height; ++y) {
        src.move_to(y, 0);
        dst.move_to(y, 0);
        for (int32_t x = 0; x < width; ++x, src.next_column(), dst.next_column()) {
            uint8_t a, r, g, b;
            src.get_argb(a, r, g, b);
            dst.set_index(a, uint8_t(map.dither(x, y, r, g, b)));
        }
        if (!progress.step()) return dErrCancelled;
    }
    return dOk;
}
