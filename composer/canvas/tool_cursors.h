#pragma once
// The canvas's cursors for the tools that pick a point on a picture: a ring with a centre
// dot for the red-eye tool and a four-pointed star for the cross tool, both with their hot
// spot at the centre, where the click lands; and the zoom tool's magnifiers, with a plus to
// zoom in and a minus to zoom out, whose hot spot is the middle of the lens.

#include <QCursor>

QCursor RedEyeCursor();
QCursor CrossCursor();
QCursor ZoomInCursor();
QCursor ZoomOutCursor();
