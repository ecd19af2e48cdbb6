#pragma once
// Drawing and compositing the picture of an image frame at the frame's place on the
// logical screen. A frame's palette picture may differ in size from the frame's width
// and height; it is stretched to them.

#include <vector>

#include "core/model/color_values.h"
#include "core/model/geometry.h"

class AnmFrame;
class dDirectImage;
class ImageFrame;
class vImageHandle;
namespace platform {
class DeviceContext;
}

/// Draws the picture stretched into (left, top)-(left + w, top + h) of the place, each
/// coordinate multiplied by the zoom in double precision and truncated toward zero.
void DrawFramePicture(vImageHandle& picture, const dRectangle& place, platform::DeviceContext* dc,
                      double zoom);

/// Composites the palette picture onto the true-colour canvas in place, its transparent
/// pixels (mask 0) left out, stretched to the place by nearest pixel. True on success and
/// when the place lies wholly outside the canvas (nothing to draw); false, the canvas as it
/// was, when the picture holds no palette image or a library step fails.
bool CompositeFramePicture(const vImageHandle& picture, const dRectangle& place,
                           dDirectImage* canvas);

/// DrawFramePicture of the frame's picture at its left, top, width and height.
void DrawImageFrame(ImageFrame& frame, platform::DeviceContext* dc, double zoom);

/// CompositeFramePicture of the frame's picture at its left, top, width and height.
bool CompositeImageFrame(const ImageFrame& frame, dDirectImage* canvas);

/// Composites the image frames of `frames` before `stop` (all of them for null) onto the
/// canvas by their disposal methods, as the animation leaves the screen just before `stop`
/// is shown: methods 0 and 1 leave the frame, 2 fills its place with `background`, 3
/// leaves no trace. False when a frame cannot be composited.
bool CompositeFramesBefore(const std::vector<AnmFrame*>& frames, const AnmFrame* stop,
                           const ARGB& background, dDirectImage* canvas);
