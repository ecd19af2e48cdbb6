#pragma once
// The nearest-colour search of a plain colormap, sorted once for the many lookups of one
// dithering call.

#include <vector>

#include "core/model/colormap.h"

/// The answer of dColormap::closest_color: among the usable entries (flag not 0, id not -1)
/// the one with the least sum of channel distances, the lowest index among equals, -1
/// without one. The entries are kept sorted by r + g + b; an entry whose sum differs from
/// the colour's by more than the best distance found cannot be closer, so the search walks
/// out from the colour's sum in both directions and stops there.
class dNearestColorSearch {
  public:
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
    std::vector<Entry> entries_;
};
