#pragma once
// The canvas grid: drawn into the view's buffer over the rendered canvas (never into the
// document), and the snapping of document points to it.

#include "composer/settings/com_preferences.h"
#include "core/model/dib_types.h"
#include "core/model/geometry.h"

class dDirectImage;

/// Grid styles.
inline constexpr int kGridSolid = 0;
inline constexpr int kGridDotted = 1;
inline constexpr int kGridCrossings = 2;

/// Draws the grid lines that fall inside `rect` (document pixels, the image's own
/// coordinates) in the grid colour at full opacity: style 0 solid lines, 1 three pixels of
/// every five along the lines, any other style only the crossings. Nothing is drawn without
/// an image or a rectangle, or for a spacing below 1; the rectangle is clipped to the image.
void DrawGrid(dDirectImage* image, const RECT* rect, const CComGridSettings& grid);

/// Moves each coordinate to the nearer grid line; a remainder of exactly half the spacing
/// rounds down. A spacing below 1 leaves the point as it is.
void SnapToGrid(dPoint& point, int spacing);
