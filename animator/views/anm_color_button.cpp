/*
 * Paints a push button whose face is a colour patch instead of a label: SetColor stores the colour
 * and queues a repaint, and paintEvent draws the bevel, the focus frame and the patch, in that
 * order.
 */
#include "animator/views/anm_color_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

CAnmColorButton::CAnmColorButton(QWidget* parent) : QPushButton(parent) {}

void CAnmColorButton::SetColor(uint32_t colour) {
    m_color = colour;
    update();
}

QRect ColorButtonSwatch(int width, int height) {
    // Both corner points belong to the rectangle: a 40 x 20 button gives (4, 4) to (34, 14), 31 x
    // 11 pixels.
    return QRect(QPoint(4, 4), QPoint(width - 6, height - 6));
}

void CAnmColorButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const QRect swatch = ColorButtonSwatch(width(), height());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // One pixel larger on each side than the patch, so the fill below does not cover it.
        focus.rect = swatch.adjusted(-1, -1, 1, 1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
    // A disabled button shows grey whatever its colour.
    const QColor fill = isEnabled() ? QColor(int(m_color & 0xFF), int(m_color >> 8 & 0xFF),
                                             int(m_color >> 16 & 0xFF))
                                    : QColor(0x7F, 0x7F, 0x7F);
    // Red sits in the low byte: 0x00FF8000 fills with red 0, green 0x80 and blue 0xFF.
    painter.fillRect(swatch, fill);
}
