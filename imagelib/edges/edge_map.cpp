/*
 * Pulls a rough closed outline onto nearby image edges. create turns the outline points and
 * midpoints between them into a linked list of nodes, each holding low-cost candidate positions
 * found on a scan toward the centre. find_edge then runs dynamic programming along the list to
 * pick a predecessor for the candidates, and track_edge closes the ring, caches the resulting
 * track and thins it to the requested spacing. The calls must come in that order; destroy, which
 * create runs first, drops nodes, track and the optimised flag together.
 */
#include "edges/edge_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/model/linear_eqi.h"
#include "edges/rgb_measures.h"

namespace {

constexpr float kMagnitudeScale = 0.0027729678f; // 1 / (255 sqrt 2)
constexpr float kUnreached = 1.0e8f;
// More samples than any image can hold means a reach that makes no sense.
constexpr double kMaxSamples = 1 << 26;

float distance(const dPoint& a, const dPoint& b) {
    const float dx = float(a.x - b.x), dy = float(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Low where the smoothed colour gradient is strong.
float sample_cost(const dDirectImage* image, const dPoint& p) {
    dPoint g[3];
    dRGBGradient7x7(g[0], g[1], g[2], image, p);
    // A channel gradient of (255, 255) has length 360.6 and contributes about 0; a flat area
    // contributes 1.
    float sum = 0;
    for (const dPoint& c : g)
        sum += 1 - std::sqrt(float(c.x) * float(c.x) + float(c.y) * float(c.y)) * kMagnitudeScale;
    return sum * (1.0f / 3);
}

ARGB mean_colour(const dDirectImage* image, const dPoint& p) {
    int r, g, b;
    dRGBMean3x3(r, g, b, image, p);
    return ARGB(uint8_t(r), uint8_t(g), uint8_t(b));
}

} // namespace

void dEdgeMap::destroy() {
    for (dEdgeNode* node = head_; node;) {
        dEdgeNode* next = node->next;
        delete node;
        node = next;
    }
    head_ = tail_ = nullptr;
    std::free(track_);
    track_ = nullptr;
    track_count_ = 0;
    optimised_ = false;
}

// For a long outline this is the point of the axis nearest to q: with an axis from (30, 20) to
// (70, 20), q = (10, 5) maps to (30, 20) and q = (50, 0) to (50, 20).
dPoint dEdgeMap::centre_of(const dPoint& q) const {
    if (!elongated_) return centroid_;
    if (axis_start_.y == axis_end_.y)
        return dPoint(std::clamp(q.x, axis_start_.x, axis_end_.x), axis_start_.y);
    return dPoint(axis_start_.x, std::clamp(q.y, axis_start_.y, axis_end_.y));
}

int dEdgeMap::create(dDerivative* deriv, const dPoint* points, int count, long spacing,
                     float reach) {
    destroy();
    if (!points || count <= 2 || !deriv || !deriv->image()) return dErrInvalidArg;
    deriv_ = deriv;
    point_count_ = count;
    int64_t sx = 0, sy = 0;
    int max_x = points[0].x, max_y = points[0].y;
    min_x_ = points[0].x, min_y_ = points[0].y;
    for (int i = 0; i < count; ++i) {
        sx += points[i].x, sy += points[i].y;
        min_x_ = std::min(min_x_, points[i].x), max_x = std::max(max_x, points[i].x);
        min_y_ = std::min(min_y_, points[i].y), max_y = std::max(max_y, points[i].y);
    }
    centroid_.set_value(int32_t(sx / count), int32_t(sy / count));
    width_ = max_x - min_x_, height_ = max_y - min_y_;
    if (width_ == 0 || height_ == 0) return dErrInvalidArg;

    // A long thin outline scans toward its middle axis rather than one central point.
    const dPoint mid((min_x_ + max_x) / 2, (min_y_ + max_y) / 2);
    elongated_ = false;
    if (height_ < width_) {
        const int g = (width_ - height_) / 2;
        // A box 100 x 40 gives g = 30 against 20, so the axis runs 30 to each side of the middle
        // and stops 20 short of the box ends; 100 x 60 gives 20 against 30 and keeps the centroid.
        if (height_ / 2 < g) {
            elongated_ = true;
            axis_start_.set_value(mid.x - g, mid.y), axis_end_.set_value(mid.x + g, mid.y);
        }
    } else {
        const int g = (height_ - width_) / 2;
        if (width_ / 2 < g) {
            elongated_ = true;
            axis_start_.set_value(mid.x, mid.y - g), axis_end_.set_value(mid.x, mid.y + g);
        }
    }
    spacing_ = spacing;
    // The gap at which refine starts to split, and the unit for judging link lengths: spacing 100
    // gives 25, spacing 20 gives 8.
    step_ = int(std::clamp<long>(spacing / 4, 8, 128));
    reach_ = reach;

    for (int i = 0; i < count; ++i) {
        dEdgeNode* node = make_node(points[i], 1);
        if (!node) {
            destroy();
            return dErrNoMemory;
        }
        insert_after(tail_, node);
    }
    // refine inserts between a and b, so b is read first and the loop ends at the original tail.
    // The gap from tail to head comes afterwards, and its midpoints extend the list past that
    // tail.
    const dEdgeNode* last = tail_;
    for (dEdgeNode* a = head_; a != last;) {
        dEdgeNode* b = a->next;
        refine(a, b);
        a = b;
    }
    refine(tail_, head_);
    return dOk;
}

// A null at requires an empty list, because node then gets no successor and becomes both head and
// tail.
void dEdgeMap::insert_after(dEdgeNode* at, dEdgeNode* node) {
    node->prev = at;
    node->next = at ? at->next : nullptr;
    if (node->next)
        node->next->prev = node;
    else
        tail_ = node;
    if (at)
        at->next = node;
    else
        head_ = node;
}

// Inserts midpoints after a until no gap toward b is a step or more; a midpoint that
// yields no node leaves its gap as it is.
void dEdgeMap::refine(dEdgeNode* a, const dEdgeNode* b) {
    if (distance(a->point, b->point) < float(step_)) return;
    const dPoint mid(int32_t((int64_t(a->point.x) + b->point.x) / 2),
                     int32_t((int64_t(a->point.y) + b->point.y) / 2));
    dEdgeNode* node = make_node(mid, 0);
    if (!node) return;
    insert_after(a, node);
    refine(a, node);
    refine(node, b);
}

namespace {

// The samples of a node's scan: from the outline point one pixel at a time along the axis
// on which the line toward the centre advances faster.
struct Scan {
    dLinearEqi line;
    bool along_x;
    int from;
    int s;
    int samples;

    dPoint at(int v) const { return along_x ? dPoint(v, line.y(v)) : dPoint(line.x(v), v); }
    dPoint sample(int i) const { return at(from + i * s); }
    /// The point three pixels further in, where the mean colour is taken.
    dPoint inner(int i) const { return at(from + (i + 3) * s); }
};

// The local minima of the cost clearly below the mean, at most 16, in scan order.
void pick_candidates(dEdgeNode& node, const Scan& scan, const float* costs,
                     const dDirectImage* image) {
    float lo = costs[0], hi = costs[0], sum = 0, squares = 0;
    for (int i = 0; i < scan.samples; ++i) {
        lo = std::min(lo, costs[i]), hi = std::max(hi, costs[i]);
        sum += costs[i], squares += costs[i] * costs[i];
    }
    const float mean = sum / scan.samples;
    const float sigma = std::sqrt(squares / scan.samples - mean * mean);
    for (int i = 0; i < scan.samples && node.candidate_count < dEdgeCandidateMax; ++i) {
        const float cost = costs[i];
        // Equal neighbours pass, so a flat valley can yield several candidates, and the first and
        // last samples are compared with themselves. The negated test also drops the sample when
        // rounding makes sigma NaN.
        if (!(cost < mean - 0.1f * sigma) || cost > costs[std::max(i - 1, 0)] ||
            cost > costs[std::min(i + 1, scan.samples - 1)])
            continue;
        dEdgeCandidate& cand = node.candidates[node.candidate_count++];
        cand.position = scan.sample(i);
        cand.colour = mean_colour(image, scan.inner(i));
        // Rescaled to the range of this scan: 0.3 between 0.2 and 0.7 becomes 0.2.
        cand.cost = (cost - lo) / (hi - lo);
        cand.distance = distance(cand.position, node.centre);
    }
}

} // namespace

// Scans from p toward its centre and returns a node with at least one candidate, which the caller
// owns. Null means that p lies on its centre, the scan is too long or memory ran out.
dEdgeNode* dEdgeMap::make_node(const dPoint& p, int given) const {
    const dPoint c = centre_of(p);
    const float d = distance(p, c);
    if (!(d > 0)) return nullptr;
    Scan scan{dLinearEqi(p, c), false, 0, 0, 0};
    scan.along_x = std::llabs(scan.line.raw_a()) <= std::llabs(scan.line.raw_c());
    scan.from = scan.along_x ? p.x : p.y;
    const int to = scan.along_x ? c.x : c.y;
    scan.s = scan.from < to ? 1 : -1;
    // From 10 to 60 with reach 0.5 gives 25 samples; a reach above 1 goes past the centre. The
    // negated comparison below also refuses a NaN reach.
    const double n = std::fabs(std::trunc(double(to - scan.from) * reach_));
    if (!(n <= kMaxSamples)) return nullptr;
    scan.samples = int(n);

    const std::unique_ptr<float, decltype(&std::free)> costs(
        static_cast<float*>(std::malloc(sizeof(float) * size_t(scan.samples))), &std::free);
    if (scan.samples > 0 && !costs) return nullptr;
    auto* node = new (std::nothrow) dEdgeNode;
    if (!node) return nullptr;
    node->given = given;
    node->point = p;
    node->centre = c;
    node->scan_end = scan.sample(scan.samples);
    node->distance = d;
    const dDirectImage* image = deriv_->image();
    for (int i = 0; i < scan.samples; ++i)
        costs.get()[i] = sample_cost(image, scan.sample(i));
    if (scan.samples > 0) pick_candidates(*node, scan, costs.get(), image);
    // Falls back to the outline point, so that find_edge meets no node without candidates.
    if (node->candidate_count == 0) {
        dEdgeCandidate& cand = node->candidates[node->candidate_count++];
        cand.position = p;
        cand.distance = d;
    }
    return node;
}

// Adds up the colour change, the change in relative distance from the centre, the drift inward
// from the outline and b's own edge cost. With equal colours, both candidates at 0.9 and b.cost =
// 0.5 it gives 0.2 x 0.1 + 0.4 x 0.5 = 0.22. The edge cost of a belongs to the link that enters a.
// Both node distances are above 0, as make_node ensures.
float dEdgeMap::link(const dEdgeNode& na, const dEdgeCandidate& a, const dEdgeNode& nb,
                     const dEdgeCandidate& b) const {
    const float xa = a.distance / na.distance, xb = b.distance / nb.distance;
    const int colour = std::abs(a.colour.r - b.colour.r) + std::abs(a.colour.g - b.colour.g) +
                       std::abs(a.colour.b - b.colour.b);
    return 0.2f * (float(colour) * (1.0f / 765) + std::fabs(xa - xb) + (1 - xb)) + 0.4f * b.cost;
}

// Links longer than a step cost more, ten times more when the search had to reach beyond
// two steps.
float dEdgeMap::factor(float m, float far_weight) const {
    return m > float(step_) ? far_weight * m / float(step_) : 1.0f;
}

int dEdgeMap::find_edge() {
    if (!head_) return dErrFailure;
    for (int i = 0; i < head_->candidate_count; ++i)
        head_->candidates[i].accumulated = 0;
    const float limit = 2.0f * float(step_);
    for (dEdgeNode* b_node = head_->next; b_node; b_node = b_node->next) {
        const dEdgeNode& a_node = *b_node->prev;
        for (int j = 0; j < b_node->candidate_count; ++j) {
            dEdgeCandidate& b = b_node->candidates[j];
            b.accumulated = kUnreached;
            b.predecessor = -1;
            // The second pass, without the length limit, runs only if the first found no
            // predecessor.
            for (int pass = 0; pass < 2 && b.predecessor < 0; ++pass)
                for (int i = 0; i < a_node.candidate_count; ++i) {
                    const dEdgeCandidate& a = a_node.candidates[i];
                    const float m = distance(a.position, b.position);
                    if (pass == 0 && m > limit) continue;
                    const float total =
                        link(a_node, a, *b_node, b) * factor(m, pass ? 10.0f : 1.0f) +
                        a.accumulated;
                    if (total < b.accumulated) {
                        b.accumulated = total;
                        b.predecessor = i;
                        b.link_length = m;
                        // Carries the index of the head candidate the path began at, so that
                        // close_ring can end at the same one.
                        b.root = &a_node == head_ ? i : a.root;
                    }
                }
        }
    }
    optimised_ = true;
    return dOk;
}

// The cheapest link from a tail candidate back to the head candidate its path started
// from, on a copy of the head.
bool dEdgeMap::close_ring(dEdgeNode& head_copy, int& head_index, int& tail_index) const {
    // Working on a copy keeps the zero totals of the real head, from which the paths start.
    // Entering the head here also adds the edge cost of its candidate, which find_edge leaves out.
    head_copy = *head_;
    for (int i = 0; i < head_copy.candidate_count; ++i)
        head_copy.candidates[i].accumulated = kUnreached;
    const float limit = 2.0f * float(step_);
    float best = kUnreached;
    head_index = tail_index = -1;
    for (int pass = 0; pass < 2 && tail_index < 0; ++pass)
        for (int t = 0; t < tail_->candidate_count; ++t) {
            const dEdgeCandidate& tc = tail_->candidates[t];
            if (tc.root < 0 || tc.root >= head_copy.candidate_count) continue;
            dEdgeCandidate& h = head_copy.candidates[tc.root];
            const float m = distance(tc.position, h.position);
            if (pass == 0 && m > limit) continue;
            const float total =
                link(*tail_, tc, head_copy, h) * factor(m, pass ? 10.0f : 1.0f) + tc.accumulated;
            if (total < h.accumulated) {
                h.accumulated = total;
                h.predecessor = t;
                h.link_length = m;
            }
            if (total < best) best = total, head_index = tc.root, tail_index = t;
        }
    return tail_index >= 0;
}

int dEdgeMap::track_edge(dPoint* points, int max) {
    if (!tail_ || !optimised_) return dErrFailure;
    // Built on the first call and then reused, so a caller can ask for the length with null points
    // and fetch them with a second call.
    if (!track_) {
        dEdgeNode head_copy;
        int head_index, tail_index;
        if (!close_ring(head_copy, head_index, tail_index)) return dErrFailure;
        int nodes = 0;
        for (const dEdgeNode* node = head_; node; node = node->next)
            ++nodes;
        track_ =
            static_cast<dEdgeTrackEntry*>(std::calloc(size_t(nodes) + 1, sizeof(dEdgeTrackEntry)));
        if (!track_) return 0;
        track_count_ = nodes + 1;
        const dEdgeCandidate& first = head_copy.candidates[head_index];
        // Entry 0 is the head as reached from the tail, and the walk below ends at the head again,
        // hence nodes + 1 entries. Up to the last entry, link_length is the distance to the
        // following one.
        track_[0] = {first.position.x, first.position.y, first.link_length, head_->given};
        int k = 1, c = tail_index;
        for (const dEdgeNode* node = tail_; node && c >= 0 && k < track_count_;
             node = node->prev, ++k) {
            const dEdgeCandidate& cand = node->candidates[c];
            track_[k] = {cand.position.x, cand.position.y, cand.link_length, node->given};
            c = cand.predecessor;
        }
        space_out();
    }
    int counted = 0;
    for (int k = 0; k < track_count_; ++k) {
        if (!track_[k].kept) continue;
        if (points && counted < max) points[counted].set_value(track_[k].x, track_[k].y);
        ++counted;
    }
    // The closing entry repeats the first position, so it is not counted, though it is written to
    // points if there is room.
    return counted - 1;
}

// Between neighbouring kept entries, keeps the entry where the path has run the spacing,
// as long as at least the spacing remains before the next kept one.
void dEdgeMap::space_out() {
    const float spacing = float(spacing_);
    for (int lo = 0; lo < track_count_ - 1;) {
        int hi = lo + 1;
        while (hi < track_count_ && !track_[hi].kept)
            ++hi;
        if (hi == track_count_) break;
        for (;;) {
            // With links of 10, spacing 40 and kept entries 0 and 10, run reaches 40 at i = 3 and
            // 70 remain, so 3 is kept; then 6, with 40 left. From 6 the run reaches 40 at 9, where
            // only 10 remain, and the loop stops.
            float run = 0;
            int i = lo;
            for (; i < hi; ++i) {
                run += track_[i].link_length;
                if (run >= spacing) break;
            }
            if (!(lo < i && i < hi)) break;
            float rest = 0;
            for (int j = i; j < hi; ++j)
                rest += track_[j].link_length;
            if (!(rest >= spacing)) break;
            track_[i].kept = 1;
            lo = i;
        }
        lo = hi;
    }
}
