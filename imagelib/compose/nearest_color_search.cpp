#include "compose/nearest_color_search.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

bool dNearestColorSearch::build(const dColormap& map) {
    entries_.clear();
    try {
        entries_.reserve(size_t(std::max(map.size(), 0)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < map.size(); ++i) {
        const dColorPacket& e = map[i];
        if (e.id == -1 || e.flag == 0) continue;
        entries_.push_back({e.r + e.g + e.b, e.r, e.g, e.b, i});
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    return true;
}

int dNearestColorSearch::closest(int r, int g, int b) const {
    const int key = r + g + b;
    const auto start = std::lower_bound(entries_.begin(), entries_.end(), key,
                                        [](const Entry& e, int k) { return e.key < k; });
    int best = -1, best_sum = INT_MAX;
    const auto consider = [&](const Entry& e) {
        const int sum = std::abs(r - e.r) + std::abs(g - e.g) + std::abs(b - e.b);
        if (sum < best_sum || (sum == best_sum && e.index < best)) best = e.index, best_sum = sum;
    };
    // |dr + dg + db| <= |dr| + |dg| + |db|: entries further out in the key than the best
    // distance are never closer, and those at exactly that distance are still looked at for
    // a lower index.
    auto up = start;
    auto down = start;
    for (bool more = true; more;) {
        more = false;
        if (up != entries_.end() && up->key - key <= best_sum) consider(*up++), more = true;
        if (down != entries_.begin() && key - (down - 1)->key <= best_sum)
            consider(*--down), more = true;
    }
    return best;
}
