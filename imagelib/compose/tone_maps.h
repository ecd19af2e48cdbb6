#pragma once
// Tone maps: 256 output bytes, one for each input value of a channel. Every maker writes
// all 256 entries (unless said otherwise) and returns 0, or dErrInvalidArg without writing when its
// parameters are refused. Range parameters are clamped first (a low value below 0 counts as
// 0, a high value above 255 as 255); each range must then span at least 1.

#include "core/api/quor_api.h"
#include "core/model/geometry.h"

QUOR_API_BEGIN

/// Straight ramp from (in_low, out_low) to (in_high, out_high), flat outside the input range.
int dCreateLinearmap(unsigned char* map, int in_low, int in_high, int out_low, int out_high);

/// Gamma curve 255 (i / 255)^(1 / gamma), rounded; gamma must be above 0.
int dCreateGammamap(unsigned char* map, double gamma);

/// Gamma curve over the input range onto the output range, flat outside the input range.
int dCreateGammamap(unsigned char* map, double gamma, int in_low, int in_high, int out_low,
                    int out_high);

/// Natural cubic spline through n >= 3 points of increasing x; writes only the entries from
/// the first to the last point's x. Two points at the same x are refused (dErrInvalidArg);
/// dErrNoMemory when the work arrays cannot be allocated.
int dCreateNSplinemap(unsigned char* map, const dPoint* points, int n);

/// Histogram equalisation of a 256-bin histogram.
int dCreateEqualizemap(unsigned char* map, const int histogram[256]);

/// Blends the identity toward an S curve by s in 0..1 (more contrast).
int dCreateSharpenmap(unsigned char* map, double s);

/// Blends the identity away from the S curve by s in 0..1 (less contrast).
int dCreateDullmap(unsigned char* map, double s);

/// Keeps the entries up to threshold x 2.56 and inverts the ones above.
int dCreateSolarizemap(unsigned char* map, double threshold);

/// A cubic Bezier curve from (0, 0) to (255, 255) bent by the two ranges.
int dCreateNonlinearmap(unsigned char* map, int in_low, int in_high, int out_low, int out_high);

QUOR_API_END
