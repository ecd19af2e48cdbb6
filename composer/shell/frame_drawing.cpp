#include "composer/shell/frame_drawing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRegion>

void DrawRaisedFrame(QPainter& painter, const QRect& rect) {
    if (rect.isEmpty()) return;
    const QPalette palette = QGuiApplication::palette();
    const QColor light = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Dark);
    const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // As a 3-D rectangle is drawn: the highlight stops one pixel short of the far corners,
    // which belong to the shadow.
    painter.fillRect(x, y, w - 1, 1, light);
    painter.fillRect(x, y, 1, h - 1, light);
    painter.fillRect(x + w - 1, y, 1, h, shadow);
    painter.fillRect(x, y + h - 1, w, 1, shadow);
}

void FillAroundRect(QPainter& painter, const QRect& outer, const QRect& inner) {
    painter.save();
    painter.setClipRegion(QRegion(outer).subtracted(QRegion(inner)));
    painter.fillRect(outer, QGuiApplication::palette().color(QPalette::Button));
    painter.restore();
}
