#pragma once
// The canvas's cursors for the tools that pick a point on a picture: a ring with a centre
// dot for the red-eye tool and a four-pointed star for the cross tool. Both have their hot
// spot at the centre, where the click lands.

#include <QCursor>

QCursor RedEyeCursor();
QCursor CrossCursor();
