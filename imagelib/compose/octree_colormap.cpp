/*
 * A colormap that owns an octree and takes its palette from the leaves. make_palette runs once the
 * tree holds its colours; from then on closest_color can answer by walking the tree.
 */
#include "compose/octree_colormap.h"

#include <new>

dOctreeColormap::dOctreeColormap(int depth, int wsc) {
    octree_ = new (std::nothrow) dOctree(depth);
    if (!octree_) {
        set_error(dErrNoMemory);
        return;
    }
    if (wsc) {
        set_wsc(1);
        offset_ = 10;
    }
}

dOctreeColormap::~dOctreeColormap() {
    delete octree_;
}

int dOctreeColormap::make_palette() {
    const int n = octree_ ? octree_->number_leaves(offset_) : -1;
    if (n <= 0) return set_error(dErrFailure);
    if (size() < n && set_size(n) != n) return error();
    octree_->fill_colormap(this);
    return n;
}

int dOctreeColormap::closest_color(int r, int g, int b) const {
    const int index = octree_ ? octree_->find_index(r, g, b) : -1;
    // Colours without a numbered leaf fall back to the base class's search.
    return index >= 0 ? index : dColormap::closest_color(r, g, b);
}
