/*
 * Moves, resizes or rotates a quadrilateral by its handles and draws its outline, handles and drag
 * feedback. BeginTrack picks the kind of drag from the handle under the pointer, stores the
 * starting shape and grabs the mouse. TrackMove then recomputes the quad from that starting shape
 * through compute_quad, tells the owner and repaints. Release, cancel, lost capture and dragging
 * out end in finish, whose result is the kind of drag, a negative value that restores the start,
 * or nothing when the quad never changed. A non-zero tracking_kind marks a running drag.
 */
#include "composer/canvas/com_rect_tracker.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "composer/canvas/com_view.h"
#include "composer/canvas/qt_rect.h"
#include "composer/res/com_messages.h"
#include "platform/messages/message_bus.h"

namespace {

/// Where each handle sits on the bounding rectangle: its x and y members, whether it is
/// centred along x or y, and whether it is pulled inward by one handle on x or y.
struct HandlePlace {
    bool x_right;
    bool y_bottom;
    bool centre_x;
    bool centre_y;
    bool pull_x;
    bool pull_y;
};

// The order is the handle index and the bit number in GetHandleMask: corners clockwise from top
// left (0 to 3), then the middles of the top, right, bottom and left sides (4 to 7).
constexpr HandlePlace kHandlePlaces[8] = {
    {false, false, false, false, false, false}, {true, false, false, false, true, false},
    {true, true, false, false, true, true},     {false, true, false, false, false, true},
    {false, false, true, false, false, false},  {true, false, false, true, true, false},
    {false, true, true, false, false, true},    {false, false, false, true, false, false},
};

RECT inflated(RECT r, int32_t by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

bool holds(const RECT& r, int32_t x, int32_t y) {
    // Right and bottom are exclusive, so adjoining rectangles don't share a pixel and an inverted
    // rectangle holds nothing.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

/// The outline of a rectangle whose right and bottom are exclusive, as QPainter strokes it.
QRect outline_rect(const RECT& r) {
    // A one-pixel pen covers width + 1 pixels, so a handle 7 wide is passed as 6 to fill exactly
    // its own rectangle.
    return QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
}

/// The one-pixel ring just outside `r`.
QRegion outline_ring(const RECT& r) {
    const QRect outer = to_qrect(inflated(r, 1));
    // For a 10 by 10 rectangle this is a 12 by 12 square with the inner 10 by 10 cut out, leaving
    // the content itself uninverted.
    return QRegion(outer).subtracted(QRegion(outer.adjusted(1, 1, -1, -1)));
}

RECT normalized(RECT r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

const QCursor& rotate_cursor() {
    static const QCursor cursor(Qt::OpenHandCursor);
    return cursor;
}

} // namespace

void CComRectTracker::GetRect(RECT& rect) const {
    quad.GetBoundRect(rect);
}

RECT CComRectTracker::GetRect() const {
    return quad.GetBoundRect();
}

void CComRectTracker::GetDrawnRect(RECT& rect) const {
    // Outside handles overlap the edge by one pixel, so they reach handle_size - 1 beyond it; a
    // solid line pushes them one further. With size 6 and a line the growth is 6. GetHandleRect
    // grows its rectangle by the same amounts, and the two must agree or hits on handles get
    // rejected.
    int32_t by = (style & kTrackerResizeOutside) ? handle_size - 1 : 0;
    if (style & kTrackerSolidLine) ++by;
    rect = inflated(GetRect(), by);
}

RECT CComRectTracker::GetDrawnRect() const {
    RECT rect;
    GetDrawnRect(rect);
    return rect;
}

int CComRectTracker::HitTest(int32_t x, int32_t y) const {
    if (!holds(GetDrawnRect(), x, y)) return -1;
    if (style & kTrackerResizeOutside) return HitTestHandles(x, y);
    return kHandleMiddle;
}

bool CComRectTracker::SetCursor(QWidget* window, QPoint client) const {
    // Uses the same test as BeginTrack, so the cursor announces the handle that a press here would
    // drag.
    const int hit = HitTestHandles(client.x(), client.y());
    if (hit < 0) return false;
    window->setCursor(hit == rotate_handle ? rotate_cursor() : HandleCursor(hit));
    return true;
}

int32_t CComRectTracker::GetHandleSize(const RECT* rect) const {
    if (style & kTrackerResizeOutside) return handle_size;
    const RECT r = rect ? *rect : GetRect();
    const int32_t smaller = std::min(std::abs(r.right - r.left), std::abs(r.bottom - r.top));
    // Handles inside the rectangle shrink so that two fit along the shorter side: with handle size
    // 6, a 10 by 40 rectangle gets handles of 5.
    return smaller < 2 * handle_size ? smaller / 2 : handle_size;
}

int CComRectTracker::GetHandleMask() const {
    const RECT r = GetRect();
    const int32_t w = std::abs(r.right - r.left);
    const int32_t h = std::abs(r.bottom - r.top);
    // 15 is the four corners; 95 adds bits 4 and 6 (top and bottom middle), 160 adds bits 5 and 7
    // (right and left middle). A middle handle appears only where three handles and 5 spare pixels
    // fit: with size 6, from a side of 23.
    int mask = 15;
    if (w - 3 * handle_size >= 5) mask = 95;
    if (h - 3 * handle_size >= 5) mask |= 160;
    return mask;
}

RECT CComRectTracker::GetHandleRect(int index) const {
    RECT r = GetRect();
    if (style & kTrackerSolidLine) r = inflated(r, 1);
    const int32_t s = GetHandleSize(nullptr);
    if (style & kTrackerResizeOutside) r = inflated(r, s - 1);
    const HandlePlace& place = kHandlePlaces[index];
    int32_t left = (place.x_right ? r.right : r.left) - (place.pull_x ? s : 0);
    // Centred on the grown rectangle: for 0 to 100 with outside handles of 6 and no line, it runs
    // from -5 to 105, and -5 + (110 - 6) / 2 gives 47.
    if (place.centre_x) left += (r.right - r.left - s) / 2;
    int32_t top = (place.y_bottom ? r.bottom : r.top) - (place.pull_y ? s : 0);
    if (place.centre_y) top += (r.bottom - r.top - s) / 2;
    // A handle beyond the edge of the handle area comes just inside it, where it can be
    // seen and grabbed.
    const RECT& area = handle_area;
    // An area smaller than a handle is skipped, since std::clamp needs its lower bound not to
    // exceed the upper one.
    if (area.right - area.left >= s) left = std::clamp(left, area.left, area.right - s);
    if (area.bottom - area.top >= s) top = std::clamp(top, area.top, area.bottom - s);
    return {left, top, left + s, top + s};
}

int CComRectTracker::HitTestHandles(int32_t x, int32_t y) const {
    if (!holds(GetDrawnRect(), x, y)) return -1;
    const int mask = GetHandleMask();
    // The lowest index wins where handles overlap, so corners go before side handles. Handles
    // hidden by the mask can't be hit.
    for (int i = 0; i < 8; ++i)
        if ((mask & (1 << i)) && holds(GetHandleRect(i), x, y)) return i;
    return holds(inflated(GetRect(), 1), x, y) ? kHandleMiddle : -1;
}

void CComRectTracker::Draw(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // During a drag the feedback shape replaces the outline and handles, or nothing is drawn if
    // BeginTrack was told not to show it.
    if (tracking_kind != 0) {
        if (show_while_tracking) DrawTrackerQuad(painter, quad, tracking_kind);
        painter.restore();
        return;
    }
    if (style & kTrackerSolidLine) {
        // The outlines are inverted as one region: where an object's outline runs along the
        // bounding one, a second inversion would erase both.
        QRegion outline = outline_ring(GetRect());
        for (const RECT& r : object_rects)
            outline += outline_ring(r);
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        for (const QRect& part : outline)
            painter.fillRect(part, Qt::black);
    }
    if (style & kTrackerResizeOutside) {
        // Handles are painted in plain colours, so the inverting mode of the outline must be
        // switched off first.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const bool white = style & kTrackerWhiteHandles;
        painter.setPen(white ? Qt::white : Qt::black);
        painter.setBrush(white                             ? QBrush(Qt::black)
                         : (style & kTrackerFilledHandles) ? QBrush(Qt::white)
                                                           : QBrush(Qt::NoBrush));
        const int mask = GetHandleMask();
        for (int i = 0; i < 8; ++i)
            if (mask & (1 << i)) painter.drawRect(outline_rect(GetHandleRect(i)));
    }
    painter.restore();
}

void CComRectTracker::DrawTrackerQuad(QPainter& painter, const CComQuad& shape, int kind) const {
    CComQuad drawn = shape;
    // Only a rotation shows the real corners; a move or resize of a turned shape shows its upright
    // bounding box.
    if (kind != kTrackRotate) {
        const RECT r = shape.GetBoundRect();
        drawn = CComQuad(r);
    }
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    QPoint points[5];
    for (int i = 0; i < 4; ++i)
        points[i] = QPoint(drawn.corner[i].x, drawn.corner[i].y);
    points[4] = points[0];
    painter.drawPolyline(points, 5);
    painter.restore();
}

void CComRectTracker::AdjustRect(int handle, RECT& rect) const {
    AdjustDraggedRect(handle, rect, start_rect, shift_held_, ShiftCorner::kStartProportions);
}

void CComRectTracker::OnChangedQuad(int kind, int angle) {
    // An owner that is not a message target simply gets no feedback. The angle is in tenths of a
    // degree and stays 0 in moves and resizes.
    if (auto* target = dynamic_cast<platform::MessageTarget*>(owner))
        platform::SendMessage(target, WM_COM_TRACKFEEDBACK, platform::WPARAM(kind),
                              platform::LPARAM(angle));
}

bool CComRectTracker::BeginTrack(CComView* view, QPoint start, bool inversion, const QRect* clip,
                                 int32_t snap, QWidget* bounds, bool show) {
    const int handle = HitTestHandles(start.x(), start.y());
    if (handle < 0 || view == nullptr) return false;
    start_rect = GetRect();
    allow_inversion = inversion;
    show_while_tracking = show;
    snap_mode = snap;
    owner = view;
    if (QWidget::mouseGrabber() != nullptr) return false;
    view->viewport()->grabMouse();
    handle_ = handle;
    start_quad_ = quad;
    start_point_ = start;
    RectMember x_member, y_member;
    int32_t x_value, y_value;
    GetModifyPointers(handle, x_member, y_member, x_value, y_value, start_rect);
    // The distance from the pointer to the dragged edge, kept through the drag: an edge at 200
    // pressed at 203 gives 3, so a pointer at 223 puts it at 220.
    offset_ = QPoint(start.x() - x_value, start.y() - y_value);
    clip_ = clip ? *clip : QRect();
    // The rotation handle is tested first, so the handle chosen for rotating doesn't resize.
    tracking_kind = handle == rotate_handle   ? kTrackRotate
                    : handle == kHandleMiddle ? kTrackMove
                                              : kTrackResize;
    bounds_ = bounds;
    moved_ = false;
    angle_ = 0;
    // tracking_kind is already set here, so the repaint swaps the handles for the drag feedback.
    repaint_feedback(GetDrawnRect());
    return true;
}

bool CComRectTracker::compute_rotation(QPoint client) {
    const double cx = (start_rect.left + start_rect.right) / 2;
    const double cy = (start_rect.top + start_rect.bottom) / 2;
    const double ax = client.x() - cx, ay = client.y() - cy;
    const double bx = start_point_.x() - cx, by = start_point_.y() - cy;
    const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
    // On the centre itself the angle is undefined; the shape stays as it was.
    if (lengths == 0) return true;
    // Rounding can carry the quotient just past 1 or -1, where acos gives no number.
    const double cosine = std::clamp((ax * bx + ay * by) / lengths, -1.0, 1.0);
    // Cross product of the pointer's and the press's directions from the centre. With y growing
    // downwards it is negative for a clockwise turn: pressed 10 to the right and now 10 below
    // gives (0 * 0 - 10 * 10) / 100 = -1.
    const double sine = (ax * by - ay * bx) / lengths;
    // Turning the starting quad by the full angle keeps rounding errors from piling up over many
    // moves.
    quad = start_quad_;
    quad.Rotate(sine, cosine);
    angle_ = RoundHalfAway(std::acos(cosine) * 1800 / std::numbers::pi);
    // acos can't tell the direction, so the sine does: a quarter turn clockwise stays 900, one
    // anticlockwise becomes 2700. A pointer back in its first direction reports 3600.
    if (sine >= 0) angle_ = 3600 - angle_;
    return true;
}

void CComRectTracker::compute_rect(QPoint client) {
    RECT rect = start_rect;
    // A move drags the top-left corner; right and bottom are then rebuilt from the starting size.
    const int handle = handle_ == kHandleMiddle ? kHandleTopLeft : handle_;
    RectMember x_member, y_member;
    int32_t x_value, y_value;
    GetModifyPointers(handle, x_member, y_member, x_value, y_value, rect);
    // A side handle moves one axis only; the other has no member and keeps its starting value.
    if (x_member != RectMember::kNone) RectMemberRef(rect, x_member) = client.x() - offset_.x();
    if (y_member != RectMember::kNone) RectMemberRef(rect, y_member) = client.y() - offset_.y();
    if (handle_ == kHandleMiddle) {
        rect.right = rect.left + (start_rect.right - start_rect.left);
        rect.bottom = rect.top + (start_rect.bottom - start_rect.top);
    }
    AdjustRect(handle_, rect);
    quad = start_quad_;
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // The size is passed with its sign, which is negative once an edge has crossed the opposite
    // one: left 50 with right at 20 gives width -30, while the position below uses the sorted
    // left, 20.
    if (width != start_rect.right - start_rect.left || height != start_rect.bottom - start_rect.top)
        quad.Scale(width, height);
    const RECT place = normalized(rect);
    quad.MoveTo(place.left, place.top);
    if (DragScroll(owner, client, false, bounds_)) DragScroll(owner, client, true, bounds_);
}

bool CComRectTracker::compute_quad(QPoint client) {
    if (tracking_kind == kTrackRotate) return compute_rotation(client);
    if (tracking_kind == kTrackMove) {
        // The bounds may be another widget than the viewport, so the point is carried over through
        // global coordinates. Resizing and rotating are not limited this way.
        QWidget* bounds = bounds_ ? bounds_ : owner->viewport();
        const QPoint inside = bounds->mapFromGlobal(owner->viewport()->mapToGlobal(client));
        if (!bounds->rect().contains(inside)) return false;
    }
    compute_rect(client);
    return true;
}

std::optional<int> CComRectTracker::TrackMove(QPoint client, Qt::KeyboardModifiers modifiers) {
    if (tracking_kind == 0) return kTrackNothing;
    shift_held_ = modifiers & Qt::ShiftModifier;
    alt_held = modifiers & Qt::AltModifier;
    const RECT before = GetDrawnRect();
    const CComQuad previous = quad;
    // Leaving the bounds ends the drag at once, before the quad has been touched for this
    // position.
    if (!compute_quad(client)) return finish(kTrackDraggedOut);
    if (quad != previous) {
        OnChangedQuad(tracking_kind, angle_);
        repaint_feedback(before);
        moved_ = true;
    }
    return std::nullopt;
}

int CComRectTracker::TrackRelease(QPoint client, Qt::KeyboardModifiers modifiers) {
    if (tracking_kind == 0) return kTrackNothing;
    // A press and release without a change is not recomputed, so a click can't shift the shape
    // through snapping.
    if (moved_) {
        shift_held_ = modifiers & Qt::ShiftModifier;
        alt_held = modifiers & Qt::AltModifier;
        const CComQuad previous = quad;
        if (!compute_quad(client)) return finish(kTrackDraggedOut);
        if (quad != previous) OnChangedQuad(tracking_kind, angle_);
    }
    return finish(tracking_kind);
}

int CComRectTracker::TrackCancel() {
    if (tracking_kind == 0) return kTrackNothing;
    // The negated kind makes finish put the starting quad back.
    return finish(-tracking_kind);
}

int CComRectTracker::TrackCaptureLost() {
    if (tracking_kind == 0) return kTrackNothing;
    // Unlike a cancel, losing the mouse keeps the shape as last dragged.
    return finish(tracking_kind);
}

int CComRectTracker::finish(int result) {
    const RECT before = GetDrawnRect();
    // After a lost capture another widget may hold the mouse, and its grab must be left alone.
    if (QWidget::mouseGrabber() == owner->viewport()) owner->viewport()->releaseMouse();
    tracking_kind = 0;
    shift_held_ = false;
    // Comes before the sign test: with no change there is nothing to restore, and the caller
    // learns that nothing happened even after a cancel.
    if (!moved_) result = kTrackNothing;
    if (result < 0) quad = start_quad_;
    repaint_feedback(before);
    return result;
}

void CComRectTracker::repaint_feedback(const RECT& before) const {
    if (owner == nullptr) return;
    const QRect area = to_qrect(before) | to_qrect(GetDrawnRect());
    owner->viewport()->update(area.adjusted(-2, -2, 2, 2));
}

// Clears the shape and drag state but keeps style, handle size and owner. It doesn't pass through
// finish, so a running drag has to be ended first for its mouse grab to be released.
void CComRectTracker::Reset() {
    quad.SetEmpty();
    object_rects.clear();
    handle_area = {0, 0, 0, 0};
    rotate_handle = kHandleTopRight;
    tracking_kind = 0;
    show_while_tracking = true;
}
