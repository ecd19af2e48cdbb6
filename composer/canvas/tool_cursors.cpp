/*
 * Paints the tool cursors at run time on transparent 32 by 32 pixmaps. The point-picking and zoom
 * cursors are built as a path and pass through one outlining helper, while the paint cursor draws
 * its own cross because it also needs an icon on the same pixmap. Coordinates are pixels from the
 * top-left corner.
 */
#include "composer/canvas/tool_cursors.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 32;
constexpr int kCentre = kSize / 2;

/// Draws `shape` twice, wide in white and thin in black, so the cursor shows on any canvas.
QCursor outlined(const QPainterPath& shape, QPoint hot = QPoint(kCentre, kCentre)) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The white stroke must come first: the black one covers its middle and leaves a white edge
    // about one pixel wide on each side.
    painter.strokePath(shape, QPen(Qt::white, 3));
    painter.strokePath(shape, QPen(Qt::black, 1));
    // The painter has to let go of the pixmap before the cursor is made from it.
    painter.end();
    return QCursor(pixmap, hot.x(), hot.y());
}

/// A lens with its handle to the bottom right, and a plus (or a minus) inside it.
QCursor magnifier(bool plus) {
    constexpr int kLens = 12;
    QPainterPath shape;
    shape.addEllipse(QPointF(kLens, kLens), 8, 8);
    // The ring has radius 8, so its lower right point lies about 5.7 from the centre on both axes.
    // Starting at 6 puts the handle just outside it, and it runs from (18, 18) to (28, 28).
    shape.moveTo(kLens + 6, kLens + 6);
    shape.lineTo(kSize - 4, kSize - 4);
    shape.moveTo(kLens - 4, kLens);
    shape.lineTo(kLens + 4, kLens);
    if (plus) {
        shape.moveTo(kLens, kLens - 4);
        shape.lineTo(kLens, kLens + 4);
    }
    return outlined(shape, QPoint(kLens, kLens));
}

} // namespace

QCursor RedEyeCursor() {
    QPainterPath shape;
    shape.addEllipse(QPointF(kCentre, kCentre), 7, 7);
    shape.addEllipse(QPointF(kCentre, kCentre), 1.5, 1.5);
    // Four ticks around the ring, which spans 9 to 23. They end at 8 and start again at 24,
    // leaving a gap of one pixel.
    for (const auto& [from, to] : {std::pair{QPointF(kCentre, 2), QPointF(kCentre, 8)},
                                   std::pair{QPointF(kCentre, 24), QPointF(kCentre, 30)},
                                   std::pair{QPointF(2, kCentre), QPointF(8, kCentre)},
                                   std::pair{QPointF(24, kCentre), QPointF(30, kCentre)}}) {
        shape.moveTo(from);
        shape.lineTo(to);
    }
    return outlined(shape);
}

QCursor CrossCursor() {
    QPainterPath shape;
    // Outer tips at 3 and 29 alternate with inner corners 3 pixels off the centre, which gives the
    // star its narrow waist.
    const QPointF tips[] = {{kCentre, 3},         {kCentre + 3, kCentre - 3},
                            {kSize - 3, kCentre}, {kCentre + 3, kCentre + 3},
                            {kCentre, kSize - 3}, {kCentre - 3, kCentre + 3},
                            {3, kCentre},         {kCentre - 3, kCentre - 3}};
    shape.moveTo(tips[0]);
    for (const QPointF& tip : tips)
        shape.lineTo(tip);
    shape.closeSubpath();
    return outlined(shape);
}

QCursor ZoomInCursor() {
    return magnifier(true);
}

QCursor ZoomOutCursor() {
    return magnifier(false);
}

QCursor PaintToolCursor(uint32_t icon) {
    constexpr int kCross = 7; // the hot spot
    QPainterPath cross;
    // The arms cover 1 to 5 and 9 to 13, so the pixels around the hot spot at 7 stay clear.
    cross.moveTo(kCross, 1);
    cross.lineTo(kCross, kCross - 2);
    cross.moveTo(kCross, kCross + 2);
    cross.lineTo(kCross, 2 * kCross - 1);
    cross.moveTo(1, kCross);
    cross.lineTo(kCross - 2, kCross);
    cross.moveTo(kCross + 2, kCross);
    cross.lineTo(2 * kCross - 1, kCross);
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.strokePath(cross, QPen(Qt::white, 3));
    painter.strokePath(cross, QPen(Qt::black, 1));
    const QIcon picture(QStringLiteral(":/icons/%1.svg").arg(icon));
    // The picture starts at 15, past the cross's end at 13, and its 16 pixels end within the 32 of
    // the pixmap.
    picture.paint(&painter, QRect(kCentre - 1, kCentre - 1, 16, 16));
    painter.end();
    return QCursor(pixmap, kCross, kCross);
}
