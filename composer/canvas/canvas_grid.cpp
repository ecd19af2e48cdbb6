/*
 * Paints a grid straight into an image's pixels and moves points onto that grid. Both count
 * multiples of the spacing from coordinate 0, not from the drawn rectangle's corner, so a partial
 * repaint continues the same pattern.
 */
#include "composer/canvas/canvas_grid.h"

#include <algorithm>

#include "core/model/image.h"

namespace {

/// COLORREF 0x00BBGGRR to an opaque pixel 0xAARRGGBB.
uint32_t grid_pixel(uint32_t colorref) {
    const uint32_t red = colorref & 0xFF, green = (colorref >> 8) & 0xFF,
                   blue = (colorref >> 16) & 0xFF;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

bool on_grid(int style, int spacing, int32_t x, int32_t y) {
    const bool column = x % spacing == 0, row = y % spacing == 0;
    switch (style) {
    case kGridSolid:
        return column || row;
    case kGridDotted:
        // A row line wins at a crossing, so the dash pattern there follows x: with spacing 7 the
        // crossing at x = 14 stays blank, since 14 % 5 is 4.
        return row ? x % 5 <= 2 : column && y % 5 <= 2;
    default:
        return column && row;
    }
}

// With spacing 10, 15 has remainder 5 and goes to 10, while 16 goes to 20.
int32_t snap(int32_t value, int spacing) {
    const int32_t whole = value / spacing;
    return value % spacing > spacing / 2 ? spacing * (whole + 1) : spacing * whole;
}

} // namespace

void DrawGrid(dDirectImage* image, const RECT* rect, const CComGridSettings& grid) {
    // A size of 0 would divide by zero in on_grid.
    if (!image || !rect || !image->buffer() || grid.size < 1) return;
    const int32_t left = std::max(rect->left, 0), top = std::max(rect->top, 0);
    const int32_t right = std::min(rect->right, image->width());
    const int32_t bottom = std::min(rect->bottom, image->height());
    const uint32_t pixel = grid_pixel(grid.color);
    for (int32_t y = top; y < bottom; ++y) {
        uint32_t* row = image->pixels(y);
        for (int32_t x = left; x < right; ++x)
            if (on_grid(grid.style, grid.size, x, y)) row[x] = pixel;
    }
}

void SnapToGrid(dPoint& point, int spacing) {
    if (spacing < 1) return;
    point.x = snap(point.x, spacing);
    point.y = snap(point.y, spacing);
}
