#pragma once
// Snapping a point to the strongest nearby edge, measured with a derivative's gradients.

#include "core/api/quor_api.h"
#include "core/model/geometry.h"
#include "edges/derivative.h"

QUOR_API_BEGIN

/// The point of least edge cost on the line from `from` toward `to` (`to` itself is not
/// examined); the walk stops at the first point that costs threshold or less. Returns
/// `from` without a derivative, with a channel mode other than 0..2, or when no point is
/// examined.
dPoint dFindEdge(dDerivative* deriv, const dPoint& from, const dPoint& to, float threshold);
/// The point of least edge cost plus distance / radius in the square of half-size radius
/// around centre; a row is left at the first point that costs threshold or less. Returns
/// centre without a derivative, for a radius below 1, or when the best point lies outside
/// the image.
dPoint dFindEdge(dDerivative* deriv, const dPoint& centre, int radius, float threshold);

QUOR_API_END
