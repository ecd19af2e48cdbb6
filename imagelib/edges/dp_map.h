#pragma once
// The live-wire (intelligent scissors) search: from a seed pixel, the cheapest paths over
// the 8-connected pixels of a rectangle, where a link's cost comes from the Laplacian zero
// crossings, the gradient magnitude and the gradient direction of a derivative. Every
// reached pixel then knows its cheapest way back to the seed.

#include "core/api/quor_api.h"
#include "core/model/dib_types.h"
#include "core/model/geometry.h"
#include "edges/derivative.h"
#include "edges/dp_costs.h"
#include "edges/dp_queue.h"

QUOR_API_BEGIN

class dDPMap {
  public:
    dDPMap() = default;
    /// The map owns its nodes and its queue; it is neither copied nor assigned.
    dDPMap(const dDPMap&) = delete;
    dDPMap& operator=(const dDPMap&) = delete;
    ~dDPMap();

    /// Binds the map to deriv (not owned; it and its image must outlive the map's use) and
    /// to rect clipped to the image, with a zero-crossing rule 0, 1 or 2. Returns 0; -1100
    /// without a derivative image, for a channel mode or rule out of range, or when nothing
    /// of rect is left; -1110 for an image without pixels; -1000 out of memory. A map large
    /// enough from an earlier create is reused.
    int create(dDerivative* deriv, const dRectangle& rect, int rule);
    /// Frees the nodes; the queue, seed, state and derivative stay.
    void destroy();

    /// -1100 without nodes or for a point outside the rectangle; else stores the seed and
    /// clears the context.
    int set_seed_point(const dPoint& p);
    /// Zeroes every node, empties the queue, state and processed count 0. Returns 0.
    int clear_context();

    /// Runs or continues the search until target (may be null) is final or the queue is
    /// exhausted. Returns 0, -1100 without nodes or a seed inside the rectangle, -1000 out
    /// of memory, -1 at the queue's size limit.
    int process_DP(const dPoint* target);
    /// As process_DP(target), searching only a band around the line from the seed to
    /// target wide enough for about limit nodes (no band when limit covers the rectangle).
    /// -1100 also for a null target or one equal to the seed.
    int process_DP(const dPoint* target, long limit);

    /// Writes the path from end back to the seed into points (at most count of them) and
    /// returns its length, end and seed included (more than count when the array was
    /// short). -1100 for a null or empty array or an end outside the rectangle; -1 when end
    /// has not been reached yet.
    int track_path(dPoint* points, int count, const dPoint& end);
    int track_path(POINT* points, int count, const dPoint& end);

    const dRectangle& rect() const { return rect_; }
    const dPoint& seed_point() const { return seed_; }
    dDerivative* deriv() const { return deriv_; }
    int map_size() const { return map_size_; }
    /// 0 not started, 1 target reached with nodes still queued, 2 finished.
    int state() const { return state_; }
    int num_processed() const { return processed_; }

  private:
    struct BandRow {
        int lo;
        int hi;
    };
    struct Band {
        BandRow* rows = nullptr;
        bool per_column = false;
        ~Band();
        bool contains(const dRectangle& r, const dPoint& q) const;
    };

    dDPPixel* get_pixel(const dPoint& p) const {
        return map_ + (p.y - rect_.y) * rect_.w + (p.x - rect_.x);
    }
    dPoint get_point(const dDPPixel* node) const {
        const int index = int(node - map_);
        return dPoint(index % rect_.w + rect_.x, index / rect_.w + rect_.y);
    }
    dDPPixel* get_seed_pixel() const { return get_pixel(seed_); }
    float calc_local_cost(const dPoint& p, const dPoint& q, int i);
    void free_map();
    void reset_map();
    /// Steps 2 to 4 of a search: 1 when there is nothing left to do, 0 to go on, or a code.
    int start_search(const dPoint* target);
    int build_band(const dPoint& target, long limit, Band& band) const;
    int search(const dPoint* target, const Band& band);
    template <class Point> int track(Point* points, int count, const dPoint& end);

    dDerivative* deriv_ = nullptr;
    dRectangle rect_{0, 0, 0, 0};
    dPoint seed_{0, 0};
    int map_size_ = 0;
    dDPPixel* map_ = nullptr;
    dDPQueue* queue_ = nullptr;
    int state_ = 0;
    int processed_ = 0;
    dDPCostFns costs_;
};

QUOR_API_END
