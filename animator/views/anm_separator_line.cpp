/*
 * Places two adjacent one-pixel lines at half the shorter side and paints them in the palette's
 * dark and light colours.
 */
#include "animator/views/anm_separator_line.h"

#include <QPainter>

std::pair<QLine, QLine> SeparatorLines(int w, int h) {
    // A square counts as horizontal.
    if (w < h) return {QLine(w / 2 - 1, 0, w / 2 - 1, h - 1), QLine(w / 2, 0, w / 2, h - 1)};
    return {QLine(0, h / 2 - 1, w - 1, h / 2 - 1), QLine(0, h / 2, w - 1, h / 2)};
}

void CAnmSeparatorLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto [shadow, highlight] = SeparatorLines(width(), height());
    painter.setPen(QPen(palette().color(QPalette::Dark), 1));
    painter.drawLine(shadow);
    painter.setPen(QPen(palette().color(QPalette::Light), 1));
    painter.drawLine(highlight);
}
