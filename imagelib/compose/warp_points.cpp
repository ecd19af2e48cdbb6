/*
 * Transforms the four corners of a warp and tests whether they form a convex quadrilateral.
 * Scaling and rotation compute in float and return to whole pixels through to_int, which bounds
 * the result. The test finds where the two diagonals meet, choosing between a fixed-point and a
 * floating-point method, and then checks that the meeting point lies between the ends of both.
 */
#include "compose/warp_points.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "compose/matrix3.h"
#include "core/model/linear_eqi.h"

namespace {

// trunc(v) as an int; values beyond the int range (and NaN) are held at its ends.
int32_t to_int(float v) {
    // The negated comparison is also true for NaN, which therefore ends as INT32_MIN.
    if (!(v > float(INT32_MIN))) return INT32_MIN;
    // INT32_MAX rounds up to 2147483648 as a float, so a value that passes is at most 2147483520
    // and converts without overflow.
    if (!(v < float(INT32_MAX))) return INT32_MAX;
    return int32_t(v);
}

// A negative dot product means the two vectors are more than 90 degrees apart; a zero vector gives
// 0 and fails.
bool opposite(float ax, float ay, float bx, float by) {
    return ax * bx + ay * by < 0;
}

// Where the diagonals 0-2 and 1-3 cross, by the fixed-point slopes and intercepts of the
// two lines.
bool fixed_point_crossing(const dPoint p[4], double& cx, double& cy) {
    const dLinearEqi a(p[0], p[2]), b(p[1], p[3]);
    const int64_t divisor = int64_t(a.raw_a()) - b.raw_a() + 1;
    if (divisor == 0) return false;
    const int64_t x = (int64_t(b.raw_b()) - a.raw_b()) / divisor;
    cx = double(x);
    // The intercept carries 14 fraction bits; adding 8192, half of 1 << 14, makes the shift round
    // to the nearest whole y.
    cy = double((x * a.raw_a() + a.raw_b() + 8192) >> 14);
    return true;
}

// The same crossing in floating point, for diagonals that run along an axis, where the
// fixed-point slopes are only stand-ins. False for parallel diagonals.
bool exact_crossing(const dPoint p[4], double& cx, double& cy) {
    const double x1 = p[0].x, y1 = p[0].y, dx1 = double(p[2].x) - x1, dy1 = double(p[2].y) - y1;
    const double x2 = p[1].x, y2 = p[1].y, dx2 = double(p[3].x) - x2, dy2 = double(p[3].y) - y2;
    const double den = dx1 * dy2 - dy1 * dx2;
    if (den == 0) return false;
    // t is the crossing's place along diagonal 0-2. For (5,0), (10,5), (5,10), (0,5), den is 100
    // and t is 50 / 100, giving (5, 5).
    const double t = ((x2 - x1) * dy2 - (y2 - y1) * dx2) / den;
    cx = x1 + t * dx1, cy = y1 + t * dy1;
    return true;
}

bool along_an_axis(const dPoint& p, const dPoint& q) {
    return p.x == q.x || p.y == q.y;
}

} // namespace

int dScale4Points(dPoint out[4], const dPoint in[4], float sx, float sy) {
    dMatrix3 scale;
    scale.set_scale(sx, sy);
    for (int i = 0; i < 4; ++i) {
        dVector3 v;
        dTransformVector3(v, scale, {float(in[i].x), float(in[i].y), 1});
        out[i] = {to_int(v.x / v.z), to_int(v.y / v.z)};
    }
    return 0;
}

int dRotate4Points(dPoint out[4], const dPoint in[4], const dPoint& centre, float degrees) {
    const float r = float(degrees * 0.017453292519943295);
    const float c = std::cos(r), s = std::sin(r);
    for (int i = 0; i < 4; ++i) {
        // The subtraction is done in 64 bits because two distant int coordinates can differ by
        // more than an int holds.
        const float dx = float(int64_t(in[i].x) - centre.x),
                    dy = float(int64_t(in[i].y) - centre.y);
        // Truncation applies to the offset from the centre, before the centre is added back, so it
        // pulls points towards the centre.
        out[i] = {int32_t(int64_t(to_int(c * dx - s * dy)) + centre.x),
                  int32_t(int64_t(to_int(s * dx + c * dy)) + centre.y)};
    }
    return 0;
}

int dIsQuadrangle(const dPoint points[4]) {
    if (!points) return 0;
    double cx, cy;
    const bool crossing = along_an_axis(points[0], points[2]) || along_an_axis(points[1], points[3])
                              ? exact_crossing(points, cx, cy)
                              : fixed_point_crossing(points, cx, cy);
    if (!crossing) return 0;
    float v[4][2];
    for (int i = 0; i < 4; ++i)
        v[i][0] = float(points[i].x - cx), v[i][1] = float(points[i].y - cy);
    // Both diagonals must have their ends on opposite sides of the crossing; a corner lying
    // exactly on it yields 0.
    return opposite(v[0][0], v[0][1], v[2][0], v[2][1]) &&
           opposite(v[1][0], v[1][1], v[3][0], v[3][1]);
}
