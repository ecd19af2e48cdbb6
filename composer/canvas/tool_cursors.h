#pragma once
// The canvas's cursors for the tools that pick a point on a picture: a ring with a centre
// dot for the red-eye tool and a four-pointed star for the cross tool, both with their hot
// spot at the centre, where the click lands; the zoom tool's magnifiers, with a plus to
// zoom in and a minus to zoom out, whose hot spot is the middle of the lens; and the paint
// tools' cursors: a small cross whose centre is the hot spot, with the tool's picture beside
// it, so the point that paints stays visible.

#include <QCursor>

#include <cstdint>

QCursor RedEyeCursor();
QCursor CrossCursor();
QCursor ZoomInCursor();
QCursor ZoomOutCursor();
/// The cursor of a paint tool by the number of its picture (":/icons/<icon>.svg").
QCursor PaintToolCursor(uint32_t icon);
