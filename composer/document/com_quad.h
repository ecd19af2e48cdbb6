#pragma once
// The placement of a canvas object: the four canvas pixels onto which the corners of the
// object's image are mapped (top-left, top-right, bottom-right, bottom-left). The
// rectangle of the image shows it unchanged; any other quad shows it moved, scaled,
// mirrored, rotated or warped. Coordinates are inclusive integer pixel positions; every
// operation that computes in floating point rounds half away from zero.

#include <cstdint>

#include "core/model/dib_types.h"
#include "core/model/geometry.h"

class CComQuad {
  public:
    /// All corners at (0, 0); callers fill them.
    CComQuad() = default;
    CComQuad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
             int32_t y3);
    /// The w x h rectangle at (x, y).
    CComQuad(int32_t x, int32_t y, int32_t w, int32_t h);
    /// A rectangle whose right and bottom are exclusive.
    explicit CComQuad(const RECT& rect);
    /// Copies the corners; the closing point stays as it is.
    CComQuad(const CComQuad& other);
    CComQuad& operator=(const CComQuad& other);

    bool operator==(const CComQuad& other) const;
    bool operator!=(const CComQuad& other) const { return !(*this == other); }
    /// All eight coordinates negated.
    CComQuad operator-() const;
    /// The corners as four consecutive points, for the four-corner warp.
    operator const dPoint*() const { return corner; }

    void SetEmpty();
    /// Copies corner 0 into the closing point, so the outline draws as five points.
    void Close() { closing = corner[0]; }
    void Offset(int32_t dx, int32_t dy);
    void OffsetBack(int32_t dx, int32_t dy) { Offset(-dx, -dy); }
    /// Smallest x and y, largest x and y plus 1 (right and bottom exclusive).
    void GetBoundRect(RECT& rect) const;
    RECT GetBoundRect() const;
    /// The bounding rectangle's top-left.
    dPoint GetTopLeft() const;
    /// The bounding rectangle's middle, truncated toward zero.
    dPoint GetCenter() const;
    /// Moves the quad so that its bounding top-left lands on (x, y).
    void MoveTo(int32_t x, int32_t y);

    /// Scales the quad to a bounding size of w x h, keeping its top-left; a negative size
    /// mirrors it about its left (or top) edge.
    void Scale(int32_t w, int32_t h);
    /// Lengthens the edges in proportion to a content size that went from old to new,
    /// keeping corner 0 in place, so that a warped quad keeps its shape.
    void StretchEdges(int32_t old_w, int32_t old_h, int32_t new_w, int32_t new_h);
    /// Turns the quad about the middle of its bounding box by the angle of the sine and
    /// cosine given; a positive angle turns counter-clockwise on the screen.
    void Rotate(double sine, double cosine);
    void FlipHorizontal();
    void FlipVertical();
    void Rotate90Right();
    void Rotate180();
    void Rotate90Left();

    /// Where the image's top-left, top-right, bottom-right and bottom-left pixels go.
    dPoint corner[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    /// A copy of corner 0 made by `Close`; nothing else reads or writes it.
    dPoint closing = {0, 0};
};

/// Half away from zero: v + 0.5 truncated when v > 0, else v - 0.5 truncated; values beyond
/// the 32-bit range saturate.
int32_t RoundHalfAway(double v);

/// The length in pixels of an edge between two inclusive pixel positions: the rounded
/// square root of (|dx| + 1)^2 + (|dy| + 1)^2.
int EdgeLength(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
