#include "compose/nearest_color_search.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/model/avx2_clones.h"

namespace {

using Lanes = int16_t __attribute__((vector_size(32)));
constexpr int kLanes = int(sizeof(Lanes) / sizeof(int16_t));
/// The channels of a padding entry: three channel distances of at least 1024 each stay above
/// any real one (at most 3 x 255) and within 16 bits.
constexpr int16_t kFar = -1024;

// The position (in index order) of the least sum of channel distances, the first among
// equals: each lane keeps its least sum and the step that first gave it.
QUOR_AVX2_CLONES int whole_closest(const int16_t* reds, const int16_t* greens, const int16_t* blues,
                                   int steps, int r, int g, int b) {
    Lanes best = Lanes{} + int16_t(SHRT_MAX), best_step = Lanes{};
    for (int k = 0; k < steps; ++k) {
        Lanes dr, dg, db;
        std::memcpy(&dr, reds + k * kLanes, sizeof dr);
        std::memcpy(&dg, greens + k * kLanes, sizeof dg);
        std::memcpy(&db, blues + k * kLanes, sizeof db);
        dr -= int16_t(r), dg -= int16_t(g), db -= int16_t(b);
        const Lanes sum = (dr < 0 ? -dr : dr) + (dg < 0 ? -dg : dg) + (db < 0 ? -db : db);
        const Lanes closer = sum < best;
        best = closer ? sum : best;
        best_step = closer ? Lanes{} + int16_t(k) : best_step;
    }
    // Each lane's sum above its position (a palette has at most 256, every sum is below
    // 2^15): the least key is the least sum, the first position among equals, found
    // without a branch a lane.
    static_assert(dNearestColorSearch::kWholeEntries <= 256, "a position takes 8 bits");
    int least = INT_MAX;
    for (int lane = 0; lane < kLanes; ++lane)
        least = std::min(least, int(best[lane]) << 8 | (best_step[lane] * kLanes + lane));
    return least & 0xFF;
}

} // namespace

bool dNearestColorSearch::build(const dColormap& map) {
    entries_.clear();
    reds_.clear(), greens_.clear(), blues_.clear(), indices_.clear();
    try {
        for (int i = 0; i < map.size(); ++i) {
            const dColorPacket& e = map[i];
            if (e.id == -1 || e.flag == 0) continue;
            entries_.push_back({e.r + e.g + e.b, e.r, e.g, e.b, i});
        }
        if (!entries_.empty() && entries_.size() <= size_t(kWholeEntries)) {
            const size_t padded = (entries_.size() + kLanes - 1) / kLanes * kLanes;
            reds_.assign(padded, kFar), greens_.assign(padded, kFar), blues_.assign(padded, kFar);
            for (size_t k = 0; k < entries_.size(); ++k) {
                const Entry& e = entries_[k];
                reds_[k] = int16_t(e.r), greens_[k] = int16_t(e.g), blues_[k] = int16_t(e.b);
                indices_.push_back(e.index);
            }
            return true;
        }
    } catch (const std::bad_alloc&) {
        entries_.clear();
        reds_.clear(), greens_.clear(), blues_.clear(), indices_.clear();
        return false;
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    return true;
}

int dNearestColorSearch::closest(int r, int g, int b) const {
    if (indices_.empty()) return closest_sorted(r, g, b);
    const int steps = int(reds_.size()) / kLanes;
    return indices_[size_t(
        whole_closest(reds_.data(), greens_.data(), blues_.data(), steps, r, g, b))];
}

int dNearestColorSearch::closest_sorted(int r, int g, int b) const {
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
