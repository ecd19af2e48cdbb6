/*
 * Stateless arithmetic that turns zoom levels into factors and sizes, and a click back into a
 * picture pixel.
 */
#include "animator/views/anm_view_geometry.h"

#include <algorithm>

double AnmZoomFactor(int level) {
    return level >= 0 ? double(level + 1) : 1.0 / double(1 - level);
}

bool IsAnmZoomLevel(int level) {
    return level >= -3 && level <= 3;
}

QSize ZoomedScreenSize(int width, int height, double factor) {
    return QSize(int(width * factor), int(height * factor));
}

int CentredOffset(int client, int image) {
    return std::max(0, (client - image) / 2);
}

bool PickPicturePixel(QPoint point, const QRect& image, double factor, const AnmFramePlace& frame,
                      QPoint& pixel) {
    if (!image.contains(point) || frame.width <= 0 || frame.height <= 0) return false;
    // With factor 2, image left 10 and frame left 5, x 40 gives u 10.
    const int u = int((point.x() - image.left()) / factor) - frame.left;
    const int v = int((point.y() - image.top()) / factor) - frame.top;
    if (u < 0 || u >= frame.width || v < 0 || v >= frame.height) return false;
    // In a frame 20 wide with a picture 40 wide, u 10 becomes pixel 20; 64 bits keep the product
    // from overflowing.
    pixel = QPoint(int(int64_t(u) * frame.pictureWidth / frame.width),
                   int(int64_t(v) * frame.pictureHeight / frame.height));
    return true;
}
