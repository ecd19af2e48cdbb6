/*
 * Converts points, rectangles and quads between document and view by scaling with integers and
 * then shifting by offset and scroll. The reverse conversions undo these steps in the opposite
 * order. At actual size the scaling is skipped and the conversion is exact, while at other zooms
 * truncation can lose pixels on a round trip. The conversions change their argument in place, and
 * zoom must not be zero.
 */
#include "composer/canvas/view_coordinates.h"

#include <algorithm>

#include "composer/document/com_quad.h"

namespace {

// Multiplies in 64 bits before dividing, so the product can't overflow and no precision is lost
// early. 5 at zoom 3 gives 5 * 3 / 12 = 1, and -5 gives -1.
int32_t scale(int32_t value, int32_t numerator, int32_t denominator) {
    return int32_t(int64_t(value) * numerator / denominator);
}

} // namespace

bool IsZoomLevel(int32_t zoom) {
    return std::find(kZoomLevels.begin(), kZoomLevels.end(), zoom) != kZoomLevels.end();
}

RECT MakeRect(int32_t left, int32_t top, int32_t width, int32_t height) {
    return RECT{left, top, left + width, top + height};
}

float ViewCoordinates::GetScale() const {
    return float(zoom) * (1.0f / 12.0f);
}

void ViewCoordinates::ScalePoint(dPoint& point) const {
    point.x = scale(point.x, zoom, kActualSize);
    point.y = scale(point.y, zoom, kActualSize);
}

void ViewCoordinates::DocToClientPoint(dPoint& point) const {
    DocToLogicalPoint(point);
    point.x -= scroll_x;
    point.y -= scroll_y;
}

void ViewCoordinates::DocToLogicalPoint(dPoint& point) const {
    if (zoom != kActualSize) ScalePoint(point);
    point.x += x_offset;
    point.y += y_offset;
}

// Does not always return the starting point: at zoom 3 with no offset or scroll, document 5 shows
// at 1, and 1 converts back to 4.
void ViewCoordinates::ClientToDocPoint(dPoint& point) const {
    point.x += scroll_x;
    point.y += scroll_y;
    LogicalToDocPoint(point);
}

void ViewCoordinates::LogicalToDocPoint(dPoint& point) const {
    // The offset is in view pixels, so it must come off before the division by the zoom.
    point.x -= x_offset;
    point.y -= y_offset;
    if (zoom != kActualSize) {
        point.x = scale(point.x, kActualSize, zoom);
        point.y = scale(point.y, kActualSize, zoom);
    }
}

void ViewCoordinates::DocToClientRect(RECT& rect) const {
    // Scaling the size rather than the right edge keeps the width independent of the position. At
    // zoom 6, left 1 and right 4 become left 0 and width 1, so right is 1, whereas scaling 4 by
    // itself would give 2.
    if (zoom != kActualSize)
        rect = MakeRect(scale(rect.left, zoom, kActualSize), scale(rect.top, zoom, kActualSize),
                        scale(rect.right - rect.left, zoom, kActualSize),
                        scale(rect.bottom - rect.top, zoom, kActualSize));
    const int32_t dx = x_offset - scroll_x, dy = y_offset - scroll_y;
    rect = RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

void ViewCoordinates::ClientToDocRect(RECT& rect) const {
    const int32_t dx = scroll_x - x_offset, dy = scroll_y - y_offset;
    rect = RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    if (zoom != kActualSize)
        rect = MakeRect(scale(rect.left, kActualSize, zoom), scale(rect.top, kActualSize, zoom),
                        scale(rect.right - rect.left, kActualSize, zoom),
                        scale(rect.bottom - rect.top, kActualSize, zoom));
}

void ViewCoordinates::DocToClientQuad(CComQuad& quad) const {
    if (zoom != kActualSize) {
        const RECT bound = quad.GetBoundRect();
        dPoint top_left(bound.left, bound.top);
        // The size travels as a point so that ScalePoint can truncate width and height as it does
        // positions.
        dPoint size(bound.right - bound.left, bound.bottom - bound.top);
        ScalePoint(top_left);
        ScalePoint(size);
        quad.Scale(size.x, size.y);
        quad.MoveTo(top_left.x, top_left.y);
    }
    quad.Offset(x_offset - scroll_x, y_offset - scroll_y);
}

void ViewCoordinates::ClientToDocQuad(CComQuad& quad) const {
    quad.Offset(scroll_x - x_offset, scroll_y - y_offset);
    if (zoom != kActualSize) {
        // Taken before the quad is resized, because the new position must come from the old
        // top-left corner.
        const RECT bound = quad.GetBoundRect();
        quad.Scale(scale(bound.right - bound.left, kActualSize, zoom),
                   scale(bound.bottom - bound.top, kActualSize, zoom));
        quad.MoveTo(scale(bound.left, kActualSize, zoom), scale(bound.top, kActualSize, zoom));
    }
}
