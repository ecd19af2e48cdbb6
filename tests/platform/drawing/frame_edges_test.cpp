/*
 * Checks the one-pixel raised edge that DrawRaisedFrame paints, first at chosen pixels in the
 * application's palette colours, then as whole images against a reference drawn with four lines.
 * Both tests end their painters before reading the images.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/drawing/frame_edges.h"

namespace {

TEST(FrameEdges, RaisedFrameInThePaletteColours) {
    QImage image(10, 8, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // The rectangle covers columns 1 to 6 and rows 1 to 5. Light therefore ends at (5, 1) and
        // (1, 4), one pixel short of the corners that the shadow takes.
        platform::DrawRaisedFrame(painter, QRect(1, 1, 6, 5), QGuiApplication::palette());
    }
    const QPalette palette = QGuiApplication::palette();
    const QRgb light = palette.color(QPalette::Light).rgb();
    const QRgb shadow = palette.color(QPalette::Dark).rgb();
    EXPECT_EQ(image.pixel(1, 1), light);
    EXPECT_EQ(image.pixel(5, 1), light);
    EXPECT_EQ(image.pixel(1, 4), light);
    EXPECT_EQ(image.pixel(6, 1), shadow); // the far corners belong to the shadow
    EXPECT_EQ(image.pixel(1, 5), shadow);
    EXPECT_EQ(image.pixel(6, 5), shadow);
    // The inside is not filled, and the next pixel, just right of the edge, is untouched.
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(7, 1), qRgb(0, 0, 0));
}

// The edge as the object stack, the contents page and the palette grid drew it, line by
// line: the same pixels for every size, thin ones included.
TEST(FrameEdges, RaisedFrameDrawsWhatFourLinesDrew) {
    const QColor light(255, 0, 0), shadow(127, 0, 0);
    // A rectangle one pixel wide or high has its light and shadow lines on the same pixels, and
    // shadow wins.
    for (const QRect rect : {QRect(1, 1, 6, 5), QRect(0, 0, 2, 2), QRect(3, 2, 1, 4),
                             QRect(2, 3, 5, 1), QRect(0, 0, 1, 1), QRect(2, 2, 28, 4)}) {
        QImage drawn(32, 10, QImage::Format_ARGB32), lines(32, 10, QImage::Format_ARGB32);
        drawn.fill(Qt::white);
        lines.fill(Qt::white);
        {
            QPainter painter(&drawn);
            platform::DrawRaisedFrame(painter, rect, light, shadow);
        }
        {
            QPainter painter(&lines);
            painter.setPen(light);
            painter.drawLine(rect.topLeft(), rect.topRight());
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
            // Shadow has to be drawn after light, because the top right and bottom left corners
            // belong to lines of both colours.
            painter.setPen(shadow);
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
            painter.drawLine(rect.topRight(), rect.bottomRight());
        }
        EXPECT_EQ(drawn, lines) << rect.x() << "," << rect.y() << " " << rect.width() << "x"
                                << rect.height();
    }
}

} // namespace
