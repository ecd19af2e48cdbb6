#pragma once
// The 3-D edges of Windows controls, drawn on the outermost pixels of a rectangle. Sunken:
// shadow along the top and left, highlight along the bottom and right. Raised: highlight
// along the top and left, shadow along the bottom and right, the two far corners in the
// shadow.

#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QRect>

namespace platform {

/// Draws the sunken edge on the outermost pixels of r, in the palette's own colours.
inline void DrawSunkenFrame(QPainter& painter, const QRect& r, const QPalette& palette) {
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

/// Draws the raised edge on the outermost pixels of r: the top and left in `light`, the
/// bottom and right in `shadow`.
inline void DrawRaisedFrame(QPainter& painter, const QRect& r, const QColor& light,
                            const QColor& shadow) {
    if (r.isEmpty()) return;
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // As a 3-D rectangle is drawn: the highlight stops one pixel short of the far corners,
    // which belong to the shadow.
    painter.fillRect(x, y, w - 1, 1, light);
    painter.fillRect(x, y, 1, h - 1, light);
    painter.fillRect(x + w - 1, y, 1, h, shadow);
    painter.fillRect(x, y + h - 1, w, 1, shadow);
}

/// The raised edge in the palette's own colours.
inline void DrawRaisedFrame(QPainter& painter, const QRect& r, const QPalette& palette) {
    DrawRaisedFrame(painter, r, palette.color(QPalette::Light), palette.color(QPalette::Dark));
}

} // namespace platform
