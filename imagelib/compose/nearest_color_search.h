#pragma once
// The nearest-colour search of a plain colormap, prepared once for the many lookups of one
// dithering call.

#include <cstdint>
#include <vector>

#include "core/model/colormap.h"

/// The answer of dColormap::closest_color: among the usable entries (flag not 0, id not -1)
/// the one with the least sum of channel distances, the lowest index among equals, -1
/// without one. A palette of up to kWholeEntries usable entries is measured whole, sixteen
/// entries a step; a larger one is kept sorted by r + g + b: an entry whose sum differs from
/// the colour's by more than the best distance found cannot be closer, so the search walks
/// out from the colour's sum in both directions and stops there.
class dNearestColorSearch {
  public:
    static constexpr int kWholeEntries = 256;

    /// Takes the entries as they are now; later changes to the colormap are not seen.
    /// False when memory runs out (the search is then empty and answers -1).
    bool build(const dColormap& map);
    int closest(int r, int g, int b) const;

  private:
    struct Entry {
        int key; ///< r + g + b
        int r, g, b;
        int index;
    };
    int closest_sorted(int r, int g, int b) const;

    std::vector<Entry> entries_;
    /// The whole palette's channels, usable entries in index order, padded to whole steps
    /// with entries farther than any colour; empty for a larger palette.
    std::vector<int16_t> reds_, greens_, blues_;
    std::vector<int> indices_; ///< the colormap index of each entry there
};
