/*
 * Lets the user pull open, move or resize a rectangle with the mouse and draws it by inverting
 * pixels. Track and TrackRubberBand choose a handle and hand over to begin, which remembers the
 * old rectangle and grabs the mouse. TrackMove and TrackRelease both recompute the rectangle
 * through follow; release and cancel end in finish, which gives the mouse back and reports 1 for a
 * changed rectangle and 0 otherwise. Drawing and hit testing share the same handle mask and handle
 * points, so a handle that is not drawn cannot be hit.
 */
#include "composer/canvas/com_ellipse_tracker.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "composer/canvas/com_view.h"
#include "composer/canvas/qt_rect.h"
#include "composer/document/com_rect.h"

namespace {

/// The outline QPainter strokes for a rectangle whose right and bottom are exclusive.
QRect stroked(const RECT& r) {
    // A one-pixel pen covers one pixel more than the QRect's width: for left 10 and right 20 the
    // width passed is 9 and the stroke covers pixels 10 to 19.
    return QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
}

} // namespace

RECT CComEllipseTracker::outline_rect() const {
    const RECT r = NormalizeRect(rect);
    return (style & kTrackerSolidLine) ? InflateRect(r, 1) : r;
}

void CComEllipseTracker::GetDrawnRect(RECT& drawn) const {
    drawn = InflateRect(NormalizeRect(rect), handle_size + ((style & kTrackerSolidLine) ? 1 : 0));
}

RECT CComEllipseTracker::GetDrawnRect() const {
    RECT drawn;
    GetDrawnRect(drawn);
    return drawn;
}

// Bits 0 to 3 are the corners. A width of at least 3 * handle_size + 5 adds bits 4 and 6 (95 is 15
// + 16 + 64), and a height of that size adds bits 5 and 7 (160). With handle_size 3 the limit is
// 14 pixels. The absolute values are needed because the rectangle may be inverted during a drag.
int CComEllipseTracker::GetHandleMask() const {
    const int32_t w = std::abs(rect.right - rect.left);
    const int32_t h = std::abs(rect.bottom - rect.top);
    int mask = 15;
    if (w - 3 * handle_size >= 5) mask = 95;
    if (h - 3 * handle_size >= 5) mask |= 160;
    return mask;
}

QPoint CComEllipseTracker::GetHandlePoint(int index) const {
    const RECT r = outline_rect();
    const HandleSide side = HandleSideOf(index);
    const int32_t x = side.centre_x ? r.left + (r.right - r.left) / 2
                      : side.right  ? r.right
                                    : r.left;
    const int32_t y = side.centre_y ? r.top + (r.bottom - r.top) / 2
                      : side.bottom ? r.bottom
                                    : r.top;
    return QPoint(x, y);
}

int CComEllipseTracker::HitTestHandles(int32_t x, int32_t y) const {
    if (!PtInRect(GetDrawnRect(), x, y)) return -1;
    int hit = -1;
    const int mask = GetHandleMask();
    // The lowest index wins where squares overlap, so a corner is preferred to a side handle.
    for (int i = 0; i < 8 && hit < 0 && handle_size > 0; ++i) {
        if (!(mask & (1 << i))) continue;
        const QPoint c = GetHandlePoint(i);
        const RECT square = {c.x() - handle_size, c.y() - handle_size, c.x() + handle_size,
                             c.y() + handle_size};
        if (PtInRect(square, x, y)) hit = i;
    }
    // Off the handles, a point inside the outline means a move, and one in the margin between the
    // handles hits nothing. Returning here also keeps the middle out of the inversion swap below.
    if (hit < 0) return PtInRect(outline_rect(), x, y) ? kHandleMiddle : -1;
    // The handles sit on the normalised rectangle; an inverted one names them the other way.
    if (rect.right < rect.left) hit = HandleInvertedX(hit);
    if (rect.bottom < rect.top) hit = HandleInvertedY(hit);
    return hit;
}

int CComEllipseTracker::HitTest(int32_t x, int32_t y) const {
    if (!PtInRect(GetDrawnRect(), x, y)) return -1;
    // Without handles there is nothing to resize from, so the whole drawn rectangle moves the
    // shape.
    if (handle_size <= 0) return kHandleMiddle;
    return HitTestHandles(x, y);
}

bool CComEllipseTracker::SetCursor(QWidget* window, QPoint client) const {
    const int hit = HitTestHandles(client.x(), client.y());
    // The cursor is left alone outside the tracker, so the caller can choose another.
    if (hit < 0) return false;
    window->setCursor(HandleCursor(hit));
    return true;
}

bool CComEllipseTracker::GetRegion(QRegion& region) const {
    const QRect r = to_qrect(NormalizeRect(rect));
    if (style & kRegionRectangle)
        region = QRegion(r);
    else if (style & kRegionEllipse)
        region = QRegion(r, QRegion::Ellipse);
    else
        return false;
    return true;
}

void CComEllipseTracker::DrawTrackerShape(QPainter& painter, const RECT& shape) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // This mode inverts what is already there and ignores the pen colour, so the same outline
    // drawn twice restores the pixels. Antialiasing is off because partly covered edge pixels
    // would not come back exactly.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    if (style & kRegionEllipse)
        painter.drawEllipse(stroked(shape));
    else
        painter.drawRect(stroked(shape));
    painter.restore();
}

void CComEllipseTracker::Draw(QPainter& painter) const {
    // During a drag the handles and the solid outline are left out and just the feedback shape is
    // shown.
    if (tracking) {
        DrawTrackerShape(painter, NormalizeRect(rect));
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    if (style & kTrackerSolidLine) {
        if (style & kRegionEllipse)
            painter.drawEllipse(stroked(outline_rect()));
        else
            painter.drawRect(stroked(outline_rect()));
    }
    if (handle_size > 0) {
        const int mask = GetHandleMask();
        for (int i = 0; i < 8; ++i) {
            if (!(mask & (1 << i))) continue;
            const QPoint c = GetHandlePoint(i);
            // The side of 2 * handle_size - 1 strokes 2 * handle_size pixels, the extent of the
            // square tested in HitTestHandles.
            painter.drawRect(c.x() - handle_size, c.y() - handle_size, 2 * handle_size - 1,
                             2 * handle_size - 1);
        }
    }
    painter.restore();
}

// The rectangle from before the drag is passed along, so the adjustment has a fixed reference
// instead of the previous mouse position.
void CComEllipseTracker::AdjustRect(int handle, RECT& shape) const {
    AdjustDraggedRect(handle, shape, saved_rect, shift_held_, ShiftCorner::kSquare);
}

bool CComEllipseTracker::Track(CComView* view, QPoint start, bool inversion, int32_t snap) {
    const int handle = HitTestHandles(start.x(), start.y());
    if (handle < 0) return false;
    return begin(view, start, handle, inversion, snap);
}

bool CComEllipseTracker::TrackRubberBand(CComView* view, QPoint start, bool inversion,
                                         int32_t snap) {
    // Tested here as well as in begin, because the old rectangle is overwritten before begin is
    // called.
    if (view == nullptr || QWidget::mouseGrabber() != nullptr) return false;
    owner = view;
    snap_mode = snap;
    alt_held = false;
    dPoint point(start.x(), start.y());
    SnapPoint(point);
    // Taken before the rectangle collapses to a point, so that the old shape's area is repainted
    // too.
    const RECT before = GetDrawnRect();
    rect = {point.x, point.y, point.x, point.y};
    repaint(before);
    return begin(view, QPoint(point.x, point.y), kHandleBottomRight, inversion, snap);
}

bool CComEllipseTracker::begin(CComView* view, QPoint start, int handle, bool inversion,
                               int32_t snap) {
    if (view == nullptr || QWidget::mouseGrabber() != nullptr) return false;
    owner = view;
    allow_inversion = inversion;
    snap_mode = snap;
    handle_ = handle;
    // For a rubber band this is already the empty rectangle at the first corner, so a cancel or a
    // plain click leaves an empty rectangle, not the earlier shape.
    saved_rect = rect;
    start_width_ = rect.right - rect.left;
    start_height_ = rect.bottom - rect.top;
    RectMember x_member, y_member;
    int32_t x_value, y_value;
    GetModifyPointers(handle == kHandleMiddle ? kHandleTopLeft : handle, x_member, y_member,
                      x_value, y_value, rect);
    // Keeps the distance between the pointer and the edge it drags, so the edge does not jump at
    // the first move. A press at x = 103 on an edge at 100 gives 3, and a later pointer at 153
    // puts the edge at 150. A move is measured from the top left corner.
    offset_ = QPoint(start.x() - x_value, start.y() - y_value);
    moved_ = false;
    tracking = true;
    view->viewport()->grabMouse();
    repaint(GetDrawnRect());
    return true;
}

void CComEllipseTracker::follow(QPoint client, Qt::KeyboardModifiers modifiers) {
    shift_held_ = modifiers & Qt::ShiftModifier;
    alt_held = modifiers & Qt::AltModifier;
    RECT shape = rect;
    RectMember x_member, y_member;
    int32_t x_value, y_value;
    GetModifyPointers(handle_ == kHandleMiddle ? kHandleTopLeft : handle_, x_member, y_member,
                      x_value, y_value, shape);
    // A side handle drags one coordinate; the other member is kNone and stays as it was.
    if (x_member != RectMember::kNone) RectMemberRef(shape, x_member) = client.x() - offset_.x();
    if (y_member != RectMember::kNone) RectMemberRef(shape, y_member) = client.y() - offset_.y();
    if (handle_ == kHandleMiddle) {
        // The starting width and height are signed, so an inverted rectangle keeps its orientation
        // while it is moved.
        shape.right = shape.left + start_width_;
        shape.bottom = shape.top + start_height_;
    }
    AdjustRect(handle_, shape);
    rect = shape;
}

std::optional<int> CComEllipseTracker::TrackMove(QPoint client, Qt::KeyboardModifiers modifiers) {
    if (!tracking) return 0;
    const RECT before = GetDrawnRect();
    const RECT previous = rect;
    follow(client, modifiers);
    if (handle_ == kHandleMiddle && DragScroll(owner, client, false, nullptr))
        DragScroll(owner, client, true, nullptr);
    if (!(rect == previous)) {
        // Stays set even if the pointer later returns to the start; finish compares the rectangles
        // themselves for its result.
        moved_ = true;
        repaint(before);
    }
    return std::nullopt;
}

// Release applies the last position but does not set moved_. Unless an earlier TrackMove changed
// the rectangle, finish therefore puts the old one back, and a click alone never alters the shape.
std::optional<int> CComEllipseTracker::TrackRelease(QPoint client,
                                                    Qt::KeyboardModifiers modifiers) {
    if (!tracking) return 0;
    follow(client, modifiers);
    return finish(false);
}

int CComEllipseTracker::TrackCancel() {
    if (!tracking) return 0;
    return finish(true);
}

int CComEllipseTracker::finish(bool cancelled) {
    // The area is taken before the rectangle may be restored, and tracking is cleared before the
    // repaint, so the dragged outline goes and the handles come back.
    const RECT before = GetDrawnRect();
    if (QWidget::mouseGrabber() == owner->viewport()) owner->viewport()->releaseMouse();
    tracking = false;
    shift_held_ = false;
    if (cancelled || !moved_) rect = saved_rect;
    repaint(before);
    return rect == saved_rect ? 0 : 1;
}

void CComEllipseTracker::repaint(const RECT& before) const {
    if (owner == nullptr) return;
    // Old and new areas are joined, with two pixels to spare, so that no part of the previous
    // drawing stays behind.
    const QRect area = to_qrect(before) | to_qrect(GetDrawnRect());
    owner->viewport()->update(area.adjusted(-2, -2, 2, 2));
}
