/*
 * Paints only the ring between two rectangles, by clipping the inner one out.
 */
#include "composer/shell/frame_drawing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRegion>

void FillAroundRect(QPainter& painter, const QRect& outer, const QRect& inner) {
    // Saved so the clip ends with this call.
    painter.save();
    painter.setClipRegion(QRegion(outer).subtracted(QRegion(inner)));
    painter.fillRect(outer, QGuiApplication::palette().color(QPalette::Button));
    painter.restore();
}
