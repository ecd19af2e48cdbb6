/*
 * Shows a palette as a square grid of cells and turns mouse events into cell indices for its
 * callbacks. Colours are kept as 0xRRGGBB00 words, with converters to and from the order with red
 * in the lowest byte. Painting and hit testing share GetCellRect, so what is drawn and what is
 * clicked agree. The grid does not select on a click itself; that is left to the callback.
 */
#include "animator/shell/anm_palette_grid.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "core/model/colormap.h"
#include "platform/drawing/frame_edges.h"

namespace {

QColor grid_colour(uint32_t rgb00) {
    return QColor(int(rgb00 >> 24), int((rgb00 >> 16) & 0xFF), int((rgb00 >> 8) & 0xFF));
}

} // namespace

// 0x000080FF (red 255, green 128) becomes 0xFF800000; GridToColorRef turns it back.
uint32_t ColorRefToGrid(uint32_t colour) {
    return (colour & 0xFF) << 24 | ((colour >> 8) & 0xFF) << 16 | ((colour >> 16) & 0xFF) << 8;
}

uint32_t GridToColorRef(uint32_t rgb00) {
    return (rgb00 >> 24) | ((rgb00 >> 16) & 0xFF) << 8 | ((rgb00 >> 8) & 0xFF) << 16;
}

CAnmPaletteGrid::CAnmPaletteGrid(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves would arrive only while a button is held and onHover would miss the
    // rest.
    setMouseTracking(true);
    setMinimumSize(128, 128);
}

void CAnmPaletteGrid::SetColormap(const dColormap& colormap) {
    m_colors.assign(size_t(std::max(0, colormap.size())), 0);
    for (int i = 0; i < colormap.size(); ++i)
        m_colors[size_t(i)] = uint32_t(colormap[i].r) << 24 | uint32_t(colormap[i].g) << 16 |
                              uint32_t(colormap[i].b) << 8;
    update();
}

int CAnmPaletteGrid::ToColormap(dColormap& colormap) const {
    colormap.set_size(GetCount());
    // Bounded by both sizes, in case the colormap did not take the requested one.
    for (int i = 0; i < GetCount() && i < colormap.size(); ++i)
        if (colormap.settable(i)) {
            const uint32_t c = m_colors[size_t(i)];
            colormap.set_color(i, int(c >> 24), int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), 255);
        }
    return colormap.size();
}

// `colour` has red in the lowest byte, unlike the argument of SetColor. An index outside the list
// appends, and the index actually used is returned.
int CAnmPaletteGrid::InsertColor(int index, uint32_t colour) {
    if (index < 0 || index > GetCount()) index = GetCount();
    m_colors.insert(m_colors.begin() + index, ColorRefToGrid(colour));
    update();
    return index;
}

int CAnmPaletteGrid::DeleteSelected() {
    if (m_selected >= 0 && m_selected < GetCount()) {
        m_colors.erase(m_colors.begin() + m_selected);
        // Deleting the last of four entries selects index 2; deleting the only one leaves -1.
        if (m_selected >= GetCount()) m_selected = GetCount() - 1;
    }
    update();
    return GetCount();
}

void CAnmPaletteGrid::SetSelection(int index) {
    m_selected = index;
    update();
}

void CAnmPaletteGrid::SetColor(int index, uint32_t rgb00) {
    if (index < 0 || index >= GetCount()) return;
    m_colors[size_t(index)] = rgb00;
    update();
}

int CAnmPaletteGrid::side() const {
    // The smallest square that holds all entries: 16 for 256 colours, 5 for 17. At least 1,
    // because GetCellRect divides by it.
    return std::max(1, int(std::ceil(std::sqrt(double(GetCount())))));
}

QRect CAnmPaletteGrid::GetCellRect(int i) const {
    const int n = side();
    if (i < 0 || i >= n * n) return {};
    const int w = width() / n, h = height() / n;
    // Centres what the whole-pixel cells leave over: 200 pixels with 16 columns give cells of 12
    // and a margin of 4.
    const int x0 = (width() - n * w) / 2, y0 = (height() - n * h) / 2;
    return QRect(x0 + (i % n) * w, y0 + (i / n) * h, w, h);
}

int CAnmPaletteGrid::HitTest(QPoint point) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetCellRect(i).contains(point)) return i;
    return -1;
}

void CAnmPaletteGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Button);
    painter.fillRect(rect(), background);
    for (int i = 0; i < GetCount(); ++i) {
        QRect cell = GetCellRect(i);
        // Cells shrink to nothing when the widget has fewer pixels than columns or rows.
        if (cell.isEmpty()) continue;
        if (!m_readOnly) {
            const bool selected = i == m_selected;
            // One pixel of this fill stays visible around the frame, red for the selected cell.
            painter.fillRect(cell, selected ? QColor(255, 0, 0) : background);
            cell.adjust(1, 1, -1, -1);
            if (selected)
                platform::DrawRaisedFrame(painter, cell, QColor(255, 0, 0), QColor(127, 0, 0));
            else
                platform::DrawRaisedFrame(painter, cell, palette());
            cell.adjust(1, 1, -1, -1);
        }
        painter.fillRect(cell, grid_colour(m_colors[size_t(i)]));
    }
}

// Misses are passed on as -1, so the callback must handle that value.
void CAnmPaletteGrid::mousePressEvent(QMouseEvent* event) {
    if (!m_readOnly && event->button() == Qt::LeftButton && onClick)
        onClick(HitTest(event->position().toPoint()));
}

void CAnmPaletteGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_readOnly && event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick(HitTest(event->position().toPoint()));
}

void CAnmPaletteGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!m_readOnly && onHover) onHover(HitTest(event->position().toPoint()));
}
