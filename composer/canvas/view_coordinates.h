#pragma once
// The three coordinate spaces of a canvas view and the conversions between them. Document
// coordinates are canvas pixels from the canvas's top-left; zoomed coordinates are document
// coordinates times zoom / 12; client coordinates add the centring offset and subtract the
// scroll position. Every division truncates toward zero.

#include <array>
#include <cstdint>

#include "core/model/dib_types.h"
#include "core/model/geometry.h"

class CComQuad;

/// The zoom levels in twelfths, smallest first: 1/4, 1/3, 1/2, 1:1, 2, 3 and 4 times.
inline constexpr std::array<int32_t, 7> kZoomLevels = {3, 4, 6, 12, 24, 36, 48};
inline constexpr int32_t kActualSize = 12;

bool IsZoomLevel(int32_t zoom);

/// A rectangle from its top-left and size.
RECT MakeRect(int32_t left, int32_t top, int32_t width, int32_t height);

/// The state the conversions depend on.
struct ViewCoordinates {
    int32_t zoom = kActualSize;
    int32_t x_offset = 0;
    int32_t y_offset = 0;
    int32_t scroll_x = 0;
    int32_t scroll_y = 0;

    /// zoom / 12 in single precision (1/12 kept as 0.083333336).
    float GetScale() const;
    /// Document to zoomed.
    void ScalePoint(dPoint& point) const;
    void DocToClientPoint(dPoint& point) const;
    /// Document to the logical coordinates of a scrolled device context (no scroll term).
    void DocToLogicalPoint(dPoint& point) const;
    void ClientToDocPoint(dPoint& point) const;
    void LogicalToDocPoint(dPoint& point) const;
    /// Left and top, width and height are scaled each on its own, then the rectangle moves
    /// by offset minus scroll position.
    void DocToClientRect(RECT& rect) const;
    void ClientToDocRect(RECT& rect) const;
    /// The quad's bounding box is scaled and moved as a rectangle would be; the corners
    /// follow it.
    void DocToClientQuad(CComQuad& quad) const;
    void ClientToDocQuad(CComQuad& quad) const;
};
