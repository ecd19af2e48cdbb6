/*
 * Does the geometry of four-cornered placements in whole pixels. Corners are inclusive positions
 * while bounding rectangles have exclusive right and bottom edges, so sizes and corner distances
 * differ by one throughout. Many operations take the bounding box first, transform the corners
 * around the origin or a centre, and then shift them back. Results computed in floating point go
 * through `RoundHalfAway`, which also keeps them in the 32-bit range.
 */
#include "composer/document/com_quad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CComQuad::CComQuad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t x3, int32_t y3)
    : corner{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}} {}

// The last pixel is at x + w - 1: a width of 10 at x = 5 covers 5 to 14.
CComQuad::CComQuad(int32_t x, int32_t y, int32_t w, int32_t h)
    : CComQuad(x, y, x + w - 1, y, x + w - 1, y + h - 1, x, y + h - 1) {}

CComQuad::CComQuad(const RECT& rect)
    : CComQuad(rect.left, rect.top, rect.right - 1, rect.top, rect.right - 1, rect.bottom - 1,
               rect.left, rect.bottom - 1) {}

CComQuad::CComQuad(const CComQuad& other) {
    std::copy(other.corner, other.corner + 4, corner);
}

CComQuad& CComQuad::operator=(const CComQuad& other) {
    std::copy(other.corner, other.corner + 4, corner);
    return *this;
}

// Compares the corners only, so a call of `Close` does not make two quads differ.
bool CComQuad::operator==(const CComQuad& other) const {
    for (int i = 0; i < 4; ++i)
        if (corner[i].x != other.corner[i].x || corner[i].y != other.corner[i].y) return false;
    return true;
}

CComQuad CComQuad::operator-() const {
    CComQuad q(*this);
    for (dPoint& p : q.corner)
        p = dPoint(-p.x, -p.y);
    return q;
}

void CComQuad::SetEmpty() {
    for (dPoint& p : corner)
        p = dPoint(0, 0);
}

void CComQuad::Offset(int32_t dx, int32_t dy) {
    for (dPoint& p : corner)
        p.offset(dx, dy);
}

void CComQuad::GetBoundRect(RECT& rect) const {
    // Starts from a corner and not from zeros, which would pull the origin into the box. Corners
    // from x = 3 to 7 give left 3 and right 8, a width of 5.
    rect = {corner[0].x, corner[0].y, corner[0].x, corner[0].y};
    for (const dPoint& p : corner) {
        rect.left = std::min(rect.left, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.right = std::max(rect.right, p.x);
        rect.bottom = std::max(rect.bottom, p.y);
    }
    rect.right += 1;
    rect.bottom += 1;
}

RECT CComQuad::GetBoundRect() const {
    RECT rect;
    GetBoundRect(rect);
    return rect;
}

dPoint CComQuad::GetTopLeft() const {
    const RECT r = GetBoundRect();
    return dPoint(r.left, r.top);
}

dPoint CComQuad::GetCenter() const {
    const RECT r = GetBoundRect();
    return dPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void CComQuad::MoveTo(int32_t x, int32_t y) {
    const dPoint tl = GetTopLeft();
    Offset(x - tl.x, y - tl.y);
}

namespace {

/// One axis of `Scale`: `lo` and `hi` pick the two corners on the far side of the axis
/// (1 and 2 for x, 2 and 3 for y); `get` reaches the coordinate.
template <class Get>
void scale_axis(dPoint (&corner)[4], int32_t box, int32_t target, int near_a, int near_b, int far_a,
                int far_b, Get get) {
    // The distance between the first and last pixel is one less than the size: 100 gives 99, and
    // -100 gives -99, which puts the far side on the other side of zero.
    const int32_t extent = target >= 1 ? target - 1 : target + 1;
    // A box one pixel wide has no extent to multiply, and box - 1 would be a zero divisor, so the
    // corners are set directly.
    if (box == 1) {
        get(corner[near_a]) = 0;
        get(corner[near_b]) = 0;
        get(corner[far_a]) = extent;
        get(corner[far_b]) = extent;
        return;
    }
    // From 50 to 99 pixels the factor is 98 / 49 = 2, and the corner at 49 goes to 98.
    const double factor = double(extent) / double(box - 1);
    if (factor == 1.0) return;
    for (dPoint& p : corner)
        get(p) = RoundHalfAway(get(p) * factor);
}

} // namespace

void CComQuad::Scale(int32_t w, int32_t h) {
    const RECT r = GetBoundRect();
    // Scaling multiplies coordinates, so the box's top-left has to be at (0, 0) for it to stay in
    // place.
    OffsetBack(r.left, r.top);
    scale_axis(corner, r.right - r.left, w, 0, 3, 1, 2, [](dPoint& p) -> int32_t& { return p.x; });
    scale_axis(corner, r.bottom - r.top, h, 0, 1, 2, 3, [](dPoint& p) -> int32_t& { return p.y; });
    Offset(r.left, r.top);
}

namespace {

/// `to` becomes `from` plus (to - from) x factor, each coordinate rounded.
void stretch_from(const dPoint& from, dPoint& to, double factor) {
    to = dPoint(from.x + RoundHalfAway((to.x - from.x) * factor),
                from.y + RoundHalfAway((to.y - from.y) * factor));
}

} // namespace

void CComQuad::StretchEdges(int32_t old_w, int32_t old_h, int32_t new_w, int32_t new_h) {
    const RECT r = GetBoundRect();
    double sx = 1.0, sy = 1.0;
    // Either width of 1 rules out a ratio: the old content width would divide by zero, and a flat
    // box has nothing to stretch. The sides are then set upright, new_w pixels apart.
    if (old_w == 1 || r.right - r.left == 1) {
        corner[0].x = corner[3].x = r.left;
        corner[1].x = corner[2].x = r.left + new_w - 1;
    } else {
        sx = double(new_w - 1) / double(old_w - 1);
    }
    if (old_h == 1 || r.bottom - r.top == 1) {
        corner[0].y = corner[1].y = r.top;
        corner[2].y = corner[3].y = r.top + new_h - 1;
    } else {
        sy = double(new_h - 1) / double(old_h - 1);
    }
    // Moves whole edge vectors, so slanted edges keep their direction apart from rounding. Going
    // from width 10 to 19 gives 18 / 9 = 2, and an edge from (0, 0) to (9, 3) then ends at (18,
    // 6).
    if (sx != 1.0) {
        stretch_from(corner[0], corner[1], sx);
        stretch_from(corner[3], corner[2], sx);
    }
    if (sy != 1.0) {
        stretch_from(corner[0], corner[3], sy);
        stretch_from(corner[1], corner[2], sy);
    }
}

void CComQuad::Rotate(double sine, double cosine) {
    const RECT r = GetBoundRect();
    // The middle of the inclusive pixels: a box from 0 to 9 has right = 10 and turns about 4.5.
    const double cx = (double(r.left) + r.right - 1) * 0.5;
    const double cy = (double(r.top) + r.bottom - 1) * 0.5;
    for (dPoint& p : corner) {
        const double dx = p.x - cx, dy = p.y - cy;
        p = dPoint(RoundHalfAway(cx + dx * cosine + dy * sine),
                   RoundHalfAway(cy + dy * cosine - dx * sine));
    }
}

// Negating x mirrors the quad about zero, and `MoveTo` brings the box back: corners at 10 and 19
// become -10 and -19, then 19 and 10.
void CComQuad::FlipHorizontal() {
    const dPoint tl = GetTopLeft();
    for (dPoint& p : corner)
        p.x = -p.x;
    MoveTo(tl.x, tl.y);
}

void CComQuad::FlipVertical() {
    const dPoint tl = GetTopLeft();
    for (dPoint& p : corner)
        p.y = -p.y;
    MoveTo(tl.x, tl.y);
}

void CComQuad::Rotate180() {
    const dPoint tl = GetTopLeft();
    *this = -*this;
    MoveTo(tl.x, tl.y);
}

void CComQuad::Rotate90Right() {
    const dPoint c = GetCenter();
    OffsetBack(c.x, c.y);
    // With y growing downward this is clockwise: a point 3 to the right of the centre goes 3 below
    // it.
    for (dPoint& p : corner)
        p = dPoint(-p.y, p.x);
    Offset(c.x, c.y);
}

void CComQuad::Rotate90Left() {
    const dPoint c = GetCenter();
    OffsetBack(c.x, c.y);
    for (dPoint& p : corner)
        p = dPoint(p.y, -p.x);
    Offset(c.x, c.y);
}

// The range is tested before the cast, because converting a double outside it to int32_t is
// undefined. 2.5 gives 3 and -2.5 gives -3.
int32_t RoundHalfAway(double v) {
    const double r = v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
    if (!(r >= double(INT32_MIN))) return INT32_MIN; // also NaN
    if (r > double(INT32_MAX)) return INT32_MAX;
    return int32_t(r);
}

int EdgeLength(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Counts both end pixels and subtracts as doubles, so distant points cannot overflow. From (0,
    // 0) to (2, 3) the sides are 3 and 4 and the length is 5.
    const double dx = std::abs(double(x2) - x1) + 1, dy = std::abs(double(y2) - y1) + 1;
    return RoundHalfAway(std::sqrt(dx * dx + dy * dy));
}
