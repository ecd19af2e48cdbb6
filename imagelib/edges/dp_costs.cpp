/*
 * Prices one link of the live-wire search in three separate terms, each a template over a channel
 * mode whose weights sum to 1. dSelectDPCosts turns the run-time mode and zero-crossing rule into
 * plain function pointers once, so the search needs no switch per link. Zero crossing and
 * magnitude judge the pixel the link enters, while direction compares the link with the edge at
 * both ends through the arc cosine table.
 */
#include "edges/dp_costs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "edges/neighbours.h"

namespace {

// Entry 8192 + n holds acos(n / 8191) / pi; the lower half mirrors it for negative n.
const std::array<float, 16384> kArcCos = [] {
    std::array<float, 16384> table{};
    const float k = 1.0f / 8191;
    // Entry 0 would stand for -8192 and stays 0; the readers below start at 8192. The clamp keeps
    // rounding in k from pushing the argument past 1, where acos gives NaN.
    for (int i = 1; i < 16384; ++i)
        table[i] =
            float(std::acos(std::clamp((i - 8192) * double(k), -1.0, 1.0)) / std::numbers::pi);
    return table;
}();

// One channel unweighted, or three combined with the mode's weights.
struct GreyMode {
    static constexpr int count = 1;
    static constexpr double weight[1] = {1.0};
};
struct RGBMode {
    static constexpr int count = 3;
    static constexpr double weight[3] = {0.299, 0.587, 0.114};
};
struct YUVMode {
    static constexpr int count = 3;
    static constexpr double weight[3] = {0.75, 0.125, 0.125};
};

constexpr float kMagnitudeScale = 0.0027729678f; // 1 / (255 sqrt 2)

template <int N> void laplacian(dDerivative* d, const dPoint& p, long* v, bool interior) {
    if constexpr (N == 1) {
        if (interior)
            d->calc_d2(v[0], p);
        else
            d->calc_d2_safe(v[0], p);
    } else if (interior) {
        d->calc_d2(v[0], v[1], v[2], p);
    } else {
        d->calc_d2_safe(v[0], v[1], v[2], p);
    }
}

template <int N> void gradient(dDerivative* d, const dPoint& p, dPoint* g) {
    if constexpr (N == 1)
        d->calc_d1_safe(g[0], p);
    else
        d->calc_d1_safe(g[0], g[1], g[2], p);
}

// Tests l against two opposite neighbours. Rule 0 marks just the smaller magnitude of a sign
// change: l = 3 against ln = -5 is marked, the same pair seen from the other side is not, and 4
// against -4 marks neither.
template <int Rule> bool crossing(long l, long ln, long lm) {
    if (l == 0) return ln * lm < 0;
    if constexpr (Rule == 0)
        return (l * ln < 0 && std::labs(l) < std::labs(ln)) ||
               (l * lm < 0 && std::labs(l) < std::labs(lm));
    else if constexpr (Rule == 1)
        return l < 0 && (ln > 0 || lm > 0);
    else
        return l > 0 && (ln < 0 || lm < 0);
}

// 0 where q lies on a zero crossing of the Laplacian, 1 elsewhere, per channel. Values
// outside the derivative's rectangle count as 0.
template <class Mode, int Rule>
float zero_crossing(dDerivative* d, const dPoint&, const dPoint& q, int) {
    constexpr int N = Mode::count;
    const dRectangle& r = d->rect();
    // Decided once for q but used for its neighbours too, hence the wide margins: with r.x = 0 and
    // r.w = 10, q.x runs 2..6 and the neighbours 1..7, so a 3 x 3 kernel around them stays inside
    // the rectangle.
    const bool interior =
        q.x >= r.x + 2 && q.x <= r.x + r.w - 4 && q.y >= r.y + 2 && q.y <= r.y + r.h - 4;
    auto read = [&](const dPoint& pt, long* v) {
        if (interior || r.contain(pt)) laplacian<N>(d, pt, v, interior);
    };
    long l[N] = {};
    read(q, l);
    bool on[N] = {};
    for (int k = 0; k < 4; ++k) {
        // k and k + 4 are opposite neighbours, so four rounds cover all eight.
        long ln[N] = {}, lm[N] = {};
        read(dNeighbour(q, k), ln);
        read(dNeighbour(q, k + 4), lm);
        for (int ch = 0; ch < N; ++ch)
            on[ch] = on[ch] || crossing<Rule>(l[ch], ln[ch], lm[ch]);
    }
    double sum = 0;
    for (int ch = 0; ch < N; ++ch)
        sum += Mode::weight[ch] * (on[ch] ? 0.0 : 1.0);
    return float(sum);
}

// Low where the gradient at q is strong; axial links are scaled by 1 / sqrt 2 so that
// they do not undercut the longer diagonal ones.
template <class Mode> float magnitude(dDerivative* d, const dPoint&, const dPoint& q, int i) {
    constexpr int N = Mode::count;
    dPoint g[N] = {};
    gradient<N>(d, q, g);
    double sum = 0;
    for (int ch = 0; ch < N; ++ch)
        sum += Mode::weight[ch] *
               (1.0 -
                std::sqrt(double(g[ch].x) * g[ch].x + double(g[ch].y) * g[ch].y) * kMagnitudeScale);
    // A negative cost would break the search, which takes the cost of a removed node as final.
    sum = std::max(sum, 0.0);
    if (i % 2 == 0) sum *= 0.7071067811865475;
    return float(sum);
}

// acos of the angle between the link and the edge direction (the gradient turned a
// quarter) at one end; an end without a gradient gives 0.5.
float direction_end(const dPoint& g, int lx, int ly, float length) {
    const double dx = g.y, dy = -g.x;
    const double norm = std::sqrt(dx * dx + dy * dy);
    if (norm == 0) return kArcCos[8192];
    // The absolute value makes both senses of the link equal. For g = (0, 10) a link (1, 0) gives
    // ce = 1 and cost 0, a link (0, 1) gives ce = 0 and cost 0.5. The min below catches a ce
    // rounded above 1.
    const double ce = std::fabs(dx * lx + dy * ly) / (norm * length);
    return kArcCos[8192 + std::min(8191, int(8191 * ce))];
}

template <class Mode> float direction(dDerivative* d, const dPoint& p, const dPoint& q, int i) {
    constexpr int N = Mode::count;
    dPoint gp[N] = {}, gq[N] = {};
    gradient<N>(d, p, gp);
    gradient<N>(d, q, gq);
    const int lx = q.x - p.x, ly = q.y - p.y;
    const float length = i % 2 ? 1.4142135f : 1.0f;
    double sum = 0;
    for (int ch = 0; ch < N; ++ch)
        sum += Mode::weight[ch] * (double(direction_end(gp[ch], lx, ly, length)) +
                                   direction_end(gq[ch], lx, ly, length));
    return float(sum);
}

template <class Mode> bool select(int rule, dDPCostFns& fns) {
    constexpr dDPCostFn zero[3] = {zero_crossing<Mode, 0>, zero_crossing<Mode, 1>,
                                   zero_crossing<Mode, 2>};
    // The rule indexes the array, so it is bounded first.
    if (rule < 0 || rule > 2) return false;
    fns.zero_crossing = zero[rule];
    fns.magnitude = magnitude<Mode>;
    fns.direction = direction<Mode>;
    return true;
}

} // namespace

bool dSelectDPCosts(int channel, int rule, dDPCostFns& fns) {
    fns = dDPCostFns();
    switch (channel) {
    case dDerivGrey:
        return select<GreyMode>(rule, fns);
    case dDerivRGB:
        return select<RGBMode>(rule, fns);
    case dDerivYUV:
        return select<YUVMode>(rule, fns);
    default:
        return false;
    }
}

float dDPArcCos(int n) {
    return kArcCos[8192 + std::clamp(n, 0, 8191)];
}
