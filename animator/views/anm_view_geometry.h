#pragma once
// The arithmetic of the main animation view: zoom levels, the zoomed screen, its place in
// the view, and which picture pixel a click on a frame lands on.

#include <QPoint>
#include <QRect>
#include <QSize>

/// Zoom level -3..3: level + 1 from 0 up, 1 / (1 - level) below 0.
double AnmZoomFactor(int level);
bool IsAnmZoomLevel(int level);
/// The screen's size times the factor, each side truncated.
QSize ZoomedScreenSize(int width, int height, double factor);
/// Where the image starts on one axis: half the spare room, 0 when there is none.
int CentredOffset(int client, int image);

/// A frame's place on the screen and the size of its picture.
struct AnmFramePlace {
    int left, top, width, height;
    int pictureWidth, pictureHeight;
};

/// The picture pixel under `point` (scroll coordinates) of a frame shown in `image` (the
/// zoomed screen) at `factor`; false when the point misses the frame. A frame whose
/// picture has another size than the frame maps the point proportionally.
bool PickPicturePixel(QPoint point, const QRect& image, double factor, const AnmFramePlace& frame,
                      QPoint& pixel);
