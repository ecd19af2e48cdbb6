/*
 * Scores pixels by how weak the gradient is and returns the cheapest one, searching either along a
 * line or in a square around a point. Both searches first reject a derivative that cannot be
 * measured, then keep the lowest score that edge_cost gives them.
 */
#include "edges/find_edge.h"

#include <cmath>
#include <cstdlib>

#include "core/model/linear_eqi.h"
#include "edges/neighbours.h"

namespace {

// Larger than the 1.0e8 both searches start from, so a pixel outside the image can never become
// the result.
constexpr float kOutside = 2147483648.0f;
constexpr float kMagnitudeScale = 0.0027729678f; // 1 / (255 sqrt 2)

struct ChannelWeights {
    int count;
    double weight[3];
};

// Indexed by channel mode. Each row's weights sum to 1, which keeps the weighted cost within the
// same range as a single channel's.
constexpr ChannelWeights kWeights[3] = {
    {1, {1.0, 0, 0}}, {3, {0.299, 0.587, 0.114}}, {3, {0.75, 0.125, 0.125}}};

// Must hold before edge_cost runs, since the channel indexes kWeights, which has three rows.
bool has_costs(const dDerivative* deriv) {
    return deriv && deriv->image() && deriv->channel() >= 0 && deriv->channel() <= 2;
}

void gradients(dDerivative* deriv, const dPoint& p, dPoint* g) {
    if (deriv->channel() == dDerivGrey)
        deriv->calc_d1_safe(g[0], p);
    else
        deriv->calc_d1_safe(g[0], g[1], g[2], p);
}

// Low where the gradient, averaged along the strongest of the four axes through p, is
// strong: 0..1 inside the image, 2^31 outside.
float edge_cost(dDerivative* deriv, const dPoint& p) {
    const dRectangle& image = deriv->image_rect();
    if (!image.contain(p)) return kOutside;
    const ChannelWeights& w = kWeights[deriv->channel()];
    dPoint g[3] = {};
    gradients(deriv, p, g);
    float best = kOutside;
    for (int k = 0; k < 4; ++k) {
        // Neighbours start as copies of the centre's gradient, so one outside the image leaves the
        // divisor of 3 valid.
        dPoint gn[3] = {g[0], g[1], g[2]}, gm[3] = {g[0], g[1], g[2]};
        const dPoint n = dNeighbour(p, k), m = dNeighbour(p, k + 4);
        if (image.contain(n)) gradients(deriv, n, gn);
        if (image.contain(m)) gradients(deriv, m, gm);
        double sum = 0;
        for (int ch = 0; ch < w.count; ++ch) {
            // Vectors are averaged before the length is taken, so opposing gradients cancel. Three
            // gradients of (255, 0) give 1 - 0.707, a cost of about 0.29.
            const float mx = float(g[ch].x + gn[ch].x + gm[ch].x) / 3;
            const float my = float(g[ch].y + gn[ch].y + gm[ch].y) / 3;
            sum += w.weight[ch] * (1.0 - std::sqrt(mx * mx + my * my) * kMagnitudeScale);
        }
        if (float(sum) < best) best = float(sum);
    }
    return best;
}

} // namespace

dPoint dFindEdge(dDerivative* deriv, const dPoint& from, const dPoint& to, float threshold) {
    if (!has_costs(deriv)) return from;
    const dLinearEqi line(from, to);
    const bool steep = std::llabs(line.raw_c()) < std::llabs(line.raw_a());
    const int start = steep ? from.y : from.x, end = steep ? to.y : to.x;
    const int step = end > start ? 1 : -1;
    float best = 1.0e8f;
    dPoint result = from;
    // With equal start and end the loop does not run and from is returned.
    for (int v = start; v != end; v += step) {
        const dPoint p = steep ? dPoint(line.x(v), v) : dPoint(v, line.y(v));
        const float cost = edge_cost(deriv, p);
        if (cost < best) {
            best = cost, result = p;
            if (cost <= threshold) break;
        }
    }
    return result;
}

dPoint dFindEdge(dDerivative* deriv, const dPoint& centre, int radius, float threshold) {
    if (!has_costs(deriv) || radius < 1) return centre;
    float best = 1.0e8f;
    dPoint result = centre;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const dPoint p(centre.x + dx, centre.y + dy);
            // The distance term favours near pixels: at radius 5 an offset of (3, 4) adds 1, as
            // much as the whole range of edge costs.
            const float total =
                edge_cost(deriv, p) +
                std::sqrt(float(dx) * float(dx) + float(dy) * float(dy)) / float(radius);
            if (total < best) {
                best = total, result = p;
                if (total <= threshold) break;
            }
        }
    return deriv->image_rect().contain(result) ? result : centre;
}
