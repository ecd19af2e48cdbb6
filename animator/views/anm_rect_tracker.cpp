/*
 * Lets a rectangle be moved or resized by its eight handles. HitTest turns a point into a handle
 * or the body, BeginTrack records the start and the grab offsets, and follow moves the edges for
 * TrackTo and EndTrack, with AdjustRect holding the minimum size. An inverting drag can leave the
 * edges of m_rect swapped, so drawing and hit testing use a normalised copy. Handles 0 to 3 are
 * the corners clockwise from the top left, 4 to 7 the top, right, bottom and left middles.
 */
#include "animator/views/anm_rect_tracker.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// Places one handle: the edges it hangs from, a shift in handle sizes, and whether it is centred
// along a side. The inverted members name the handle that takes its place when left and right, or
// top and bottom, are swapped.
struct HandleInfo {
    bool fromRight;
    bool fromBottom;
    int centreX;
    int centreY;
    int factorX;
    int factorY;
    int invertedX;
    int invertedY;
};

constexpr HandleInfo kHandles[8] = {
    {false, false, 0, 0, 0, 0, 1, 3}, {true, false, 0, 0, -1, 0, 0, 2},
    {true, true, 0, 0, -1, -1, 3, 1}, {false, true, 0, 0, 0, -1, 2, 0},
    {false, false, 1, 0, 0, 0, 4, 6}, {true, false, 0, 1, -1, 0, 7, 5},
    {false, true, 1, 0, 0, -1, 6, 4}, {false, false, 0, 1, 0, 0, 5, 7},
};

// Handle 8 is the body. It moves only the left and top here; follow derives the other two edges
// from the starting size.
bool moves_left(int h) {
    return h == 0 || h == 3 || h == 7 || h == 8;
}
bool moves_right(int h) {
    return h == 1 || h == 2 || h == 5;
}
bool moves_top(int h) {
    return h == 0 || h == 1 || h == 4 || h == 8;
}
bool moves_bottom(int h) {
    return h == 2 || h == 3 || h == 6;
}

void inflate(RECT& r, int by) {
    r.left -= by;
    r.top -= by;
    r.right += by;
    r.bottom += by;
}

bool contains(const RECT& r, QPoint p) {
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// QRect includes its second corner, so a rectangle from 0 to 10 becomes 0 to 9, still 10 wide.
QRect outline_of(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

RECT NormalizedRect(const RECT& rect) {
    return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
            std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}

CAnmRectTracker::CAnmRectTracker()
    : m_minWidth(2 * kDefaultHandleSize), m_minHeight(2 * kDefaultHandleSize) {}

// Handles of 6 outside a solid border add 5 + 1 = 6 on each side. HitTest rejects a point beyond
// this area before it tries the handles.
RECT CAnmRectTracker::GetTrueRect() const {
    RECT r = NormalizedRect(m_rect);
    int by = 0;
    if (m_nStyle & (resizeOutside | hatchedBorder)) by += GetHandleSize() - 1;
    if (m_nStyle & (solidLine | dottedLine)) ++by;
    inflate(r, by);
    return r;
}

int CAnmRectTracker::GetHandleSize(const RECT* rect) const {
    const RECT& r = rect ? *rect : m_rect;
    int size = m_nHandleSize;
    if (!(m_nStyle & resizeOutside)) {
        // Keeps two handles from overlapping in a small rectangle: a size of 8 in one 10 wide and
        // 40 high becomes 5.
        const int smaller = std::min(std::abs(r.right - r.left), std::abs(r.bottom - r.top));
        size = std::min(size, smaller / 2);
    }
    return size;
}

int CAnmRectTracker::GetHandleMask() const {
    int mask = 0x0F;
    const int size = m_nHandleSize * 3;
    // The top and bottom middles (bits 4 and 6) need spare width, the side ones (bits 5 and 7)
    // spare height. With handles of 8 the limit is 24 + 4, so they appear from 29 on.
    if (std::abs(m_rect.right - m_rect.left) - size > 4) mask |= 0x50;
    if (std::abs(m_rect.bottom - m_rect.top) - size > 4) mask |= 0xA0;
    return mask;
}

// Maps a handle to where it lies on the normalised rectangle: with both directions swapped, 0
// becomes 1 and then 2, the bottom right. Values outside 0 to 7 pass through.
int CAnmRectTracker::NormalizeHit(int handle) const {
    if (handle < 0 || handle > 7) return handle;
    if (m_rect.right < m_rect.left) handle = kHandles[handle].invertedX;
    if (m_rect.bottom < m_rect.top) handle = kHandles[handle].invertedY;
    return handle;
}

RECT CAnmRectTracker::GetHandleRect(int handle) const {
    RECT r = NormalizedRect(m_rect);
    if (m_nStyle & (solidLine | dottedLine)) inflate(r, 1);
    const HandleInfo& info = kHandles[NormalizeHit(handle)];
    const int size = GetHandleSize();
    // Handles centred on the border line.
    if (m_nStyle & (resizeInside | resizeOutside)) inflate(r, size / 2);
    // With the left at 20, a border line and handles of 6, the edge goes to 19 and then 16, so a
    // left handle covers 16 up to 22.
    const int x = (info.fromRight ? r.right : r.left) + size * info.factorX +
                  info.centreX * (r.right - r.left - size) / 2;
    const int y = (info.fromBottom ? r.bottom : r.top) + size * info.factorY +
                  info.centreY * (r.bottom - r.top - size) / 2;
    return {x, y, x + size, y + size};
}

int CAnmRectTracker::HitTest(QPoint point) const {
    if (!contains(GetTrueRect(), point)) return hitNothing;
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const int mask = GetHandleMask();
        for (int h = 0; h < 8; ++h)
            if ((mask & (1 << h)) && contains(GetHandleRect(h), point)) return h;
    }
    if (m_nStyle & hatchedBorder) return hitMiddle;
    RECT body = NormalizedRect(m_rect);
    inflate(body, 1);
    return contains(body, point) ? hitMiddle : hitNothing;
}

bool CAnmRectTracker::CursorAt(QPoint point, Qt::CursorShape& cursor) const {
    int hit = HitTest(point);
    if (hit < 0) return false;
    // The cursor's slant depends on where the handle is seen, not on which edges it stands for.
    hit = NormalizeHit(hit);
    static constexpr Qt::CursorShape kCursors[9] = {
        Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
        Qt::SizeBDiagCursor, Qt::SizeVerCursor,   Qt::SizeHorCursor,
        Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeAllCursor,
    };
    cursor = kCursors[hit];
    return true;
}

void CAnmRectTracker::Draw(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const bool invert = (m_nStyle & invertDraw) != 0;
    // White combined by XOR inverts the picture, so drawing the same rectangle again takes it
    // away.
    if (invert) painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    RECT r = NormalizedRect(m_rect);
    if (m_nStyle & (solidLine | dottedLine)) {
        RECT line = r;
        inflate(line, 1);
        QPen pen(invert ? Qt::white : Qt::black, 0);
        if (m_nStyle & dottedLine) pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(outline_of(line));
    }
    if (m_nStyle & hatchInside)
        painter.fillRect(outline_of(r), QBrush(Qt::black, Qt::BDiagPattern));
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const int mask = GetHandleMask();
        for (int h = 0; h < 8; ++h) {
            if (!(mask & (1 << h))) continue;
            const RECT square = GetHandleRect(h);
            if (invert) {
                painter.setPen(QPen(Qt::white, 0));
                painter.drawRect(outline_of(square));
            } else {
                painter.fillRect(outline_of(square), Qt::black);
            }
        }
    }
    painter.restore();
}

bool CAnmRectTracker::BeginTrack(QPoint point, bool allowInvert) {
    if (m_tracking) return false;
    const int hit = HitTest(point);
    if (hit < 0) return false;
    m_bAllowInvert = allowInvert;
    m_handle = NormalizeHit(hit);
    m_start = m_rect;
    // The offsets keep the edge from jumping to the pointer: pressed at 23 on a left edge at 20, a
    // move to 50 puts the edge at 47.
    m_grabLeftTop = QPoint(point.x() - m_rect.left, point.y() - m_rect.top);
    m_grabRightBottom = QPoint(point.x() - m_rect.right, point.y() - m_rect.bottom);
    m_tracking = true;
    return true;
}

void CAnmRectTracker::follow(QPoint point) {
    RECT r = m_rect;
    if (moves_left(m_handle)) r.left = point.x() - m_grabLeftTop.x();
    if (moves_top(m_handle)) r.top = point.y() - m_grabLeftTop.y();
    if (moves_right(m_handle)) r.right = point.x() - m_grabRightBottom.x();
    if (moves_bottom(m_handle)) r.bottom = point.y() - m_grabRightBottom.y();
    if (m_handle == hitMiddle) {
        r.right = r.left + (m_start.right - m_start.left);
        r.bottom = r.top + (m_start.bottom - m_start.top);
    }
    AdjustRect(m_handle, r);
    const RECT old = m_rect;
    // Stored before the report, so OnChangedRect finds the new rectangle in m_rect and gets the
    // old one as its argument.
    m_rect = r;
    if (!same(old, r)) OnChangedRect(old);
}

void CAnmRectTracker::TrackTo(QPoint point) {
    if (m_tracking) follow(point);
}

bool CAnmRectTracker::EndTrack(QPoint point) {
    if (!m_tracking) return false;
    const RECT before = m_rect;
    follow(point);
    // The release reports once more even when the last move already placed the rectangle.
    if (same(before, m_rect)) OnChangedRect(before);
    m_tracking = false;
    if (same(m_rect, m_start)) return false;
    return true;
}

void CAnmRectTracker::CancelTrack() {
    if (!m_tracking) return;
    m_rect = m_start;
    m_tracking = false;
}

// Moves the dragged edge so that the opposite one stays put. With a minimum of 16 and the right at
// 100, a left of 95 becomes 84. When inverting is allowed, a left of 105 becomes 116, on the far
// side; otherwise it also ends at 84.
void CAnmRectTracker::AdjustRect(int handle, RECT& rect) {
    if (handle == hitMiddle) return;
    if (moves_left(handle) || moves_right(handle)) {
        const int width = rect.right - rect.left;
        const bool small = m_bAllowInvert ? std::abs(width) < m_minWidth : width < m_minWidth;
        if (small) {
            const int side = (m_bAllowInvert && width < 0) ? -1 : 1;
            if (moves_left(handle))
                rect.left = rect.right - side * m_minWidth;
            else
                rect.right = rect.left + side * m_minWidth;
        }
    }
    if (moves_top(handle) || moves_bottom(handle)) {
        const int height = rect.bottom - rect.top;
        const bool small = m_bAllowInvert ? std::abs(height) < m_minHeight : height < m_minHeight;
        if (small) {
            const int side = (m_bAllowInvert && height < 0) ? -1 : 1;
            if (moves_top(handle))
                rect.top = rect.bottom - side * m_minHeight;
            else
                rect.bottom = rect.top + side * m_minHeight;
        }
    }
}

void CAnmRectTracker::OnChangedRect(const RECT&) {}
