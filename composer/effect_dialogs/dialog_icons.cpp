/*
 * Paints one icon per call onto a transparent pixmap, choosing the drawing by id. The gradient
 * shapes share swatch(), which outlines a square and fills it with the given brush, while the two
 * swap states share arrow() and differ in direction and in which corner holds which colour. Both
 * helpers leave their pen and brush set on the painter, so a case that draws more afterwards sets
 * its own first.
 */
#include "composer/effect_dialogs/dialog_icons.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

constexpr int kSize = 16;
const QColor kInk(0x2b, 0x2b, 0x2b);
const QColor kFirst(0xd2, 0x3c, 0x3c);
const QColor kSecond(0xf0, 0xc0, 0x30);

void arrow(QPainter& painter, bool to_right) {
    painter.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(3, 8), QPointF(13, 8));
    const double tip = to_right ? 13 : 3, back = to_right ? 9.5 : 6.5;
    painter.drawLine(QPointF(tip, 8), QPointF(back, 4.5));
    painter.drawLine(QPointF(tip, 8), QPointF(back, 11.5));
}

void swatch(QPainter& painter, const QBrush& brush) {
    painter.setPen(QPen(kInk, 1));
    painter.setBrush(brush);
    // The half-pixel origin puts the one-pixel outline exactly on pixel rows and columns, which
    // keeps it sharp under antialiasing.
    painter.drawRect(QRectF(1.5, 1.5, 13, 13));
}

} // namespace

QPixmap DialogIcon(int id) {
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined contents, so the parts no case paints must be cleared here.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(8, 8);
    switch (id) {
    case 935: // colour 1 leads
        painter.fillRect(QRectF(1, 1, 4, 4), kFirst);
        painter.fillRect(QRectF(11, 11, 4, 4), kSecond);
        arrow(painter, true);
        break;
    case 938: // the colours swapped
        painter.fillRect(QRectF(1, 1, 4, 4), kSecond);
        painter.fillRect(QRectF(11, 11, 4, 4), kFirst);
        arrow(painter, false);
        break;
    case 936: { // circle
        QRadialGradient gradient(centre, 7);
        gradient.setColorAt(0, kFirst);
        gradient.setColorAt(1, kSecond);
        swatch(painter, gradient);
        break;
    }
    case 941: { // square rings
        swatch(painter, kSecond);
        painter.setPen(Qt::NoPen);
        // The midpoint of kFirst and kSecond in each channel, for instance red (0xd2 + 0xf0) / 2 =
        // 0xe1.
        painter.setBrush(QColor(0xe1, 0x7e, 0x36));
        painter.drawRect(QRectF(4.5, 4.5, 7, 7));
        painter.setBrush(kFirst);
        painter.drawRect(QRectF(6.5, 6.5, 3, 3));
        break;
    }
    case 939: { // radiate
        // The sweep starts at the west and runs counter-clockwise, so kSecond at 0.5 faces east.
        // Using kFirst at both 0 and 1 hides the seam.
        QConicalGradient gradient(centre, 180);
        gradient.setColorAt(0, kFirst);
        gradient.setColorAt(0.5, kSecond);
        gradient.setColorAt(1, kFirst);
        swatch(painter, gradient);
        break;
    }
    case 937: { // linear
        QLinearGradient gradient(1.5, 0, 14.5, 0);
        gradient.setColorAt(0, kFirst);
        gradient.setColorAt(1, kSecond);
        swatch(painter, gradient);
        break;
    }
    case 942: { // waves
        swatch(painter, kSecond);
        // Without this the rings would be filled with the brush swatch() left, and each larger
        // ring would cover the smaller ones.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kFirst, 1.5));
        for (int r = 2; r <= 6; r += 2)
            painter.drawEllipse(centre, r, r);
        break;
    }
    case 940: { // spectrum
        QLinearGradient gradient(1.5, 0, 14.5, 0);
        // Hues step 0, 60, ... 300, and the modulo turns the last 360 back into 0, so both ends
        // are red.
        for (int i = 0; i <= 6; ++i)
            gradient.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 230, 240));
        swatch(painter, gradient);
        break;
    }
    case 945: { // colour
        const QColor parts[] = {QColor(0xd2, 0x3c, 0x3c), QColor(0x3a, 0x9a, 0x48),
                                QColor(0x2f, 0x6f, 0xd0)};
        painter.setPen(QPen(kInk, 0.8));
        for (int i = 0; i < 3; ++i) {
            // The discs sit at 90, 210 and 330 degrees, 3 pixels from the centre. The sine is
            // subtracted because y grows downward, which puts the first disc on top at (8, 5).
            const double a = (90 + i * 120) * 3.14159265358979 / 180;
            painter.setBrush(parts[i]);
            painter.drawEllipse(QPointF(8 + 3 * std::cos(a), 8 - 3 * std::sin(a)), 4, 4);
        }
        break;
    }
    default:
        return QPixmap();
    }
    return pixmap;
}
