#pragma once
// The three terms of the live-wire link cost: Laplacian zero crossing, gradient magnitude
// and gradient direction, for grey, RGB and YUV derivatives.

#include "core/model/geometry.h"
#include "edges/derivative.h"

/// The cost of the link from p to its neighbour q in direction code i.
using dDPCostFn = float (*)(dDerivative* deriv, const dPoint& p, const dPoint& q, int i);

struct dDPCostFns {
    dDPCostFn zero_crossing = nullptr;
    dDPCostFn magnitude = nullptr;
    dDPCostFn direction = nullptr;
};

/// The cost terms for a channel mode (0 grey, 1 RGB, 2 YUV) and a zero-crossing rule (0 any
/// sign change toward the smaller magnitude, 1 negative to positive, 2 positive to
/// negative). Returns false, leaving fns empty, for any other mode or rule.
bool dSelectDPCosts(int channel, int rule, dDPCostFns& fns);

/// acos(n / 8191) / pi for n = 0..8191, read from the table built when the library loads.
float dDPArcCos(int n);
