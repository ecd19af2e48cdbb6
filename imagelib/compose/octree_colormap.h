#pragma once
// The octree palette: a colormap fitted to an image's colours by the octree quantizer.

#include "compose/octree.h"
#include "core/api/quor_api.h"
#include "core/model/colormap.h"

QUOR_API_BEGIN

class dOctreeColormap : public dColormap {
  public:
    /// An empty colormap owning an octree of the given depth; with wsc 256 entries holding
    /// the system colours, own colours from index 10. dErrNoMemory in the status when the octree
    /// cannot be allocated.
    dOctreeColormap(int depth, int wsc);
    dOctreeColormap(const dOctreeColormap&) = delete;
    dOctreeColormap& operator=(const dOctreeColormap&) = delete;
    ~dOctreeColormap() override;

    /// Numbers the octree's leaves from the offset and writes their colours, growing the
    /// colormap when it is too small: the leaf count, or -1 (also in the status) when the
    /// tree is empty or cannot be numbered.
    int make_palette();
    /// The octree's leaf for the colour; the plain nearest-colour search when it has none.
    int closest_color(int r, int g, int b) const override;
    int type() const override { return dOctreeColormapType; }

    dOctree* octree() const { return octree_; }
    int offset() const { return offset_; }

  private:
    dOctree* octree_ = nullptr;
    int offset_ = 0;
};

QUOR_API_END
