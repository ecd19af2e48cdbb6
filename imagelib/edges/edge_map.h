#pragma once
// Snapping a rough closed outline onto an object's boundary: each outline point scans
// inward toward a centre for edge candidates, the outline is refined so that neighbouring
// points lie close, dynamic programming over the ring picks one candidate per point, and
// the snapped outline comes back with its points spaced out along the path.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/color_values.h"
#include "core/model/geometry.h"
#include "edges/derivative.h"

QUOR_API_BEGIN

/// One place where an outline point's scan crosses an edge.
struct dEdgeCandidate {
    dPoint position{0, 0};
    ARGB colour;           ///< the 3 x 3 mean colour just inside the position, alpha 255
    float cost = 0;        ///< the normalised edge cost, 0 .. 1
    float distance = 0;    ///< |position - node centre|
    int predecessor = -1;  ///< candidate index in the previous node
    float accumulated = 0; ///< the cost of the best path from the head up to here
    float link_length = 0; ///< the distance to the predecessor candidate
    int root = -1;         ///< the head candidate that best path starts from
};

constexpr int dEdgeCandidateMax = 16;

/// One outline point (given, or inserted between given ones) of the ring.
struct dEdgeNode {
    int given = 0;
    dPoint point{0, 0};
    dPoint centre{0, 0};
    dPoint scan_end{0, 0};
    dEdgeCandidate candidates[dEdgeCandidateMax];
    int candidate_count = 0;
    float distance = 0; ///< |point - centre|
    dEdgeNode* next = nullptr;
    dEdgeNode* prev = nullptr;
};

/// One point of the snapped outline.
struct dEdgeTrackEntry {
    int x;
    int y;
    float link_length;
    int kept;
};

class dEdgeMap {
  public:
    dEdgeMap() = default;
    /// The map owns its ring of nodes and its track; it is neither copied nor assigned.
    dEdgeMap(const dEdgeMap&) = delete;
    dEdgeMap& operator=(const dEdgeMap&) = delete;
    ~dEdgeMap() { destroy(); }

    /// Builds the ring for an outline of count points, measured on deriv's image (not
    /// owned), with output spacing and the fraction reach of the way to the centre that is
    /// scanned. Releases any earlier ring first. Returns 0; -1100 for null points, count
    /// below 3, no derivative image, or an outline without width or height; -1000 when a
    /// node cannot be made (also for an outline point equal to its centre).
    int create(dDerivative* deriv, const dPoint* points, int count, long spacing, float reach);
    /// Chooses the cheapest candidate path from the head along the ring. 0, or -1 without
    /// nodes.
    int find_edge();
    /// Closes the ring and writes the snapped outline, at most max points; returns the
    /// number of distinct points, or -1 without nodes or before find_edge. The path is made
    /// once and reused until destroy.
    int track_edge(dPoint* points, int max);
    /// Deletes every node and the track.
    void destroy();

    const dEdgeNode* head() const { return head_; }
    const dEdgeNode* tail() const { return tail_; }
    const dPoint& centroid() const { return centroid_; }
    const dPoint& axis_start() const { return axis_start_; }
    const dPoint& axis_end() const { return axis_end_; }
    int step() const { return step_; }
    bool elongated() const { return elongated_; }

  private:
    dPoint centre_of(const dPoint& q) const;
    dEdgeNode* make_node(const dPoint& p, int given) const;
    void insert_after(dEdgeNode* at, dEdgeNode* node);
    void refine(dEdgeNode* a, const dEdgeNode* b);
    float link(const dEdgeNode& na, const dEdgeCandidate& a, const dEdgeNode& nb,
               const dEdgeCandidate& b) const;
    float factor(float m, float far_weight) const;
    bool close_ring(dEdgeNode& head_copy, int& head_index, int& tail_index) const;
    void space_out();

    dDerivative* deriv_ = nullptr;
    dPoint centroid_{0, 0};
    int min_x_ = 0;
    int min_y_ = 0;
    int width_ = 0;
    int height_ = 0;
    dPoint axis_start_{0, 0};
    dPoint axis_end_{0, 0};
    bool elongated_ = false;
    dEdgeNode* head_ = nullptr;
    dEdgeNode* tail_ = nullptr;
    int point_count_ = 0;
    long spacing_ = 0;
    int step_ = 0;
    float reach_ = 0;
    bool optimised_ = false;
    dEdgeTrackEntry* track_ = nullptr;
    int track_count_ = 0;
};

QUOR_API_END
