#pragma once
// Small drawing helpers of the animator's windows: filling part of an image, copying a
// bitmap's bits for the player, and the swatch of a palette.

#include "core/model/color_values.h"
#include "core/model/dib_types.h"

class dColormap;
class dDirectImage;
namespace platform {
class DeviceContext;
class DibSection;
} // namespace platform

/// Fills the rectangle (x, y, w, h) of a true-colour image with the colour, clipped to the
/// image; nothing for an empty part or a missing image.
void FillImageRect(dDirectImage* image, int x, int y, int w, int h, const ARGB& colour);

/// Copies the pixel bits of one bitmap into another of the same size and format (the
/// player saves and restores its frame this way). False, nothing copied, when they differ.
bool CopyBitmapBits(const platform::DibSection& source, platform::DibSection& destination);

/// Fills the rectangle with the background entry (entry 0 when the index is not in the
/// colormap) and draws every entry as a cell of a centred n × n grid, n = ceil(√count),
/// cells (width − 4) / n by (height − 4) / n, entry i at column i mod n, row i / n. An empty
/// colormap draws nothing.
void DrawColormapSwatch(platform::DeviceContext* dc, const RECT& rect, const dColormap& colormap,
                        int background_index);
