#pragma once
// The sunken 3-D edge of Windows controls: shadow along the top and left, highlight along
// the bottom and right, in the widget palette's own colours.

#include <QPainter>
#include <QPalette>
#include <QRect>

namespace platform {

/// Draws the edge on the outermost pixels of r.
inline void DrawSunkenFrame(QPainter& painter, const QRect& r, const QPalette& palette) {
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

} // namespace platform
