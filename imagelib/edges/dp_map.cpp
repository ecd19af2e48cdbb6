/*
 * Runs a Dijkstra search over the pixels of a clipped rectangle and reads paths back from it.
 * create binds a derivative and allocates the nodes, set_seed_point picks the start, process_DP
 * settles nodes in order of cost until the target is final, and track_path follows the stored
 * direction codes back to the seed. The queue points into the node array and each queued node
 * holds its own queue position, so clear_context resets both together. state_ lets a later
 * process_DP call continue where the last one stopped.
 */
#include "edges/dp_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "core/model/linear_eqi.h"
#include "edges/neighbours.h"

namespace {

// Lies outside the real codes 0..7, which lets track reject it.
constexpr int32_t kNoDirection = 15 << dDPDirectionShift;

} // namespace

dDPMap::~dDPMap() {
    free_map();
    delete queue_;
}

void dDPMap::free_map() {
    std::free(map_);
    map_ = nullptr;
    map_size_ = 0;
}

void dDPMap::reset_map() {
    if (map_) std::memset(static_cast<void*>(map_), 0, sizeof(dDPPixel) * size_t(map_size_));
}

int dDPMap::create(dDerivative* deriv, const dRectangle& rect, int rule) {
    // Stays null on each error return below, so that process_DP refuses to run. The queue is
    // emptied next, before free_map can release the nodes it points to.
    deriv_ = nullptr;
    clear_context();
    if (!deriv || !deriv->image()) return dErrInvalidArg;
    const dDirectImage* image = deriv->image();
    if (image->width() < 1 || image->height() < 1) return dErrNoImage;
    // Without all three terms the search could not price a link.
    if (!dSelectDPCosts(deriv->channel(), rule, costs_)) return dErrInvalidArg;

    // Clips in 64 bits so that x + w cannot overflow: x = -5 and w = 20 in an image 100 wide leave
    // x0 = 0 and w = 15.
    const int64_t x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int64_t w = std::min<int64_t>(int64_t(rect.x) + rect.w, image->width()) - x0;
    const int64_t h = std::min<int64_t>(int64_t(rect.y) + rect.h, image->height()) - y0;
    if (w <= 0 || h <= 0) return dErrInvalidArg;
    if (w * h > std::numeric_limits<int>::max()) return dErrNoMemory;
    const int nodes = int(w * h);
    if (map_size_ < nodes) {
        free_map();
        map_ = static_cast<dDPPixel*>(std::malloc(sizeof(dDPPixel) * size_t(nodes)));
        if (!map_) return dErrNoMemory;
        map_size_ = nodes;
    }
    rect_.set_value(int32_t(x0), int32_t(y0), int32_t(w), int32_t(h));
    reset_map();
    deriv_ = deriv;
    return dOk;
}

void dDPMap::destroy() {
    free_map();
}

int dDPMap::set_seed_point(const dPoint& p) {
    if (!map_ || !rect_.contain(p)) return dErrInvalidArg;
    seed_ = p;
    return clear_context();
}

int dDPMap::clear_context() {
    reset_map();
    if (queue_) queue_->clear();
    state_ = 0;
    processed_ = 0;
    return dOk;
}

float dDPMap::calc_local_cost(const dPoint& p, const dPoint& q, int i) {
    const float z = costs_.zero_crossing(deriv_, p, q, i);
    const float g = costs_.magnitude(deriv_, p, q, i);
    const float d = costs_.direction(deriv_, p, q, i);
    // Each term lies in 0..1 and the weights add up to 1, so a link costs between 0 and about 1.
    return 0.43f * (z + d) + 0.14f * g;
}

int dDPMap::start_search(const dPoint* target) {
    if (state_ == 2) return 1;
    if (state_ == 0) {
        if (!queue_) {
            queue_ = new (std::nothrow) dDPHeap;
            if (!queue_) return dErrNoMemory;
        }
        // Entries can remain here when an earlier call failed after queueing the seed, for example
        // in build_band; the search then starts again from zeroed nodes.
        if (queue_->top()) clear_context();
        if (!rect_.contain(seed_)) return dErrInvalidArg;
        dDPPixel* seed = get_seed_pixel();
        seed->cost = 0;
        seed->flags = kNoDirection | dDPSeed;
        if (int rc = queue_->push(seed)) return rc;
    }
    // A target already settled by an earlier run needs no more work.
    if (state_ == 1 && target && rect_.contain(*target) && (get_pixel(*target)->flags & dDPDone))
        return 1;
    return 0;
}

dDPMap::Band::~Band() {
    std::free(rows);
}

// q must lie inside r, since the row index is not checked; null rows mean no band.
bool dDPMap::Band::contains(const dRectangle& r, const dPoint& q) const {
    if (!rows) return true;
    const BandRow& row = per_column ? rows[q.x - r.x] : rows[q.y - r.y];
    const int v = per_column ? q.y : q.x;
    return row.lo <= v && v <= row.hi;
}

// The strip between two copies of the line from the seed to target, moved apart across
// the axis the line advances along, wide enough for about limit nodes.
int dDPMap::build_band(const dPoint& target, long limit, Band& band) const {
    const dLinearEqi line(seed_, target);
    band.per_column = std::llabs(line.raw_a()) < std::llabs(line.raw_c());
    const int count = band.per_column ? rect_.w : rect_.h;
    // Half the width of the strip, at least 1: limit 5000 over 100 columns gives trunc(51 x 0.5) =
    // 25 nodes on either side of the line.
    const int half = int(std::max(1.0, std::trunc((double(limit) / count + 1) * 0.5)));
    const dPoint offset = band.per_column ? dPoint(0, half) : dPoint(half, 0);
    band.rows = static_cast<BandRow*>(std::malloc(sizeof(BandRow) * size_t(count)));
    if (!band.rows) return dErrNoMemory;
    const dLinearEqi low(dPoint(seed_.x - offset.x, seed_.y - offset.y),
                         dPoint(target.x - offset.x, target.y - offset.y));
    const dLinearEqi high(dPoint(seed_.x + offset.x, seed_.y + offset.y),
                          dPoint(target.x + offset.x, target.y + offset.y));
    for (int j = 0; j < count; ++j)
        band.rows[j] = band.per_column ? BandRow{low.y(rect_.x + j), high.y(rect_.x + j)}
                                       : BandRow{low.x(rect_.y + j), high.x(rect_.y + j)};
    return dOk;
}

int dDPMap::search(const dPoint* target, const Band& band) {
    for (;;) {
        dDPPixel* node = queue_->remove(nullptr);
        if (!node) {
            state_ = 2;
            return dOk;
        }
        // Link costs are not negative, so no later path can improve on the cheapest queued node.
        node->flags |= dDPDone;
        ++processed_;
        const dPoint p = get_point(node);
        for (int i = 0; i < 8; ++i) {
            const dPoint q = dNeighbour(p, i);
            if (!rect_.contain(q) || !band.contains(rect_, q)) continue;
            dDPPixel* next = get_pixel(q);
            if (next->flags & dDPDone) continue;
            const float cost = float(calc_local_cost(p, q, i) + node->cost);
            if (next->flags & dDPQueued) {
                // An equal cost hands the node to the later link.
                if (!(next->cost >= cost)) continue;
                // The heap is ordered by cost, so the node leaves it before its cost changes and
                // goes back in afterwards.
                queue_->remove(next);
            }
            next->cost = cost;
            // Stores the way back to p, which is the opposite code: a link taken with i = 1 stores
            // 5.
            next->flags = (next->flags & ~dDPDirectionMask) | (((i + 4) & 7) << dDPDirectionShift);
            if (int rc = queue_->push(next)) return rc;
        }
        // Tested after the neighbours are queued, so that a later call can go on from here.
        if (target && p.x == target->x && p.y == target->y) {
            state_ = queue_->top() ? 1 : 2;
            return dOk;
        }
    }
}

int dDPMap::process_DP(const dPoint* target) {
    if (!map_ || !deriv_) return dErrInvalidArg;
    const int rc = start_search(target);
    if (rc) return rc < 0 ? rc : dOk;
    return search(target, Band());
}

int dDPMap::process_DP(const dPoint* target, long limit) {
    if (!map_ || !deriv_ || !target || (target->x == seed_.x && target->y == seed_.y))
        return dErrInvalidArg;
    if (int rc = start_search(target)) return rc < 0 ? rc : dOk;
    Band band;
    if (limit < int64_t(rect_.w) * rect_.h)
        if (int rc = build_band(*target, limit, band)) return rc;
    return search(target, band);
}

template <class Point> int dDPMap::track(Point* points, int count, const dPoint& end) {
    if (!map_ || !points || count <= 0 || !rect_.contain(end)) return dErrInvalidArg;
    dPoint at = end;
    // Counts on past the end of points to return the full length: a path of 10 with count 3 stores
    // the 3 points nearest end and returns 10.
    for (int n = 1;; ++n) {
        if (!rect_.contain(at)) return dErrFailure;
        const dDPPixel* node = get_pixel(at);
        // A node that is merely queued may still change direction, so only settled ones are
        // followed.
        if (!(node->flags & dDPDone)) return dErrFailure;
        if (n <= count) points[n - 1].x = at.x, points[n - 1].y = at.y;
        if (node->flags & dDPSeed) return n;
        const int direction = (node->flags & dDPDirectionMask) >> dDPDirectionShift;
        if (direction >= 8) return dErrFailure;
        at = dNeighbour(at, direction);
    }
}

int dDPMap::track_path(dPoint* points, int count, const dPoint& end) {
    return track(points, count, end);
}

int dDPMap::track_path(POINT* points, int count, const dPoint& end) {
    return track(points, count, end);
}
