/*
 * Draws and edits an outline held as client points, turning mouse events into new, moved or
 * restored vertices. A drag opens with TrackRubberBand for a new outline or Track for an existing
 * one; both go through start, which takes the mouse. The view then feeds in presses, moves and
 * releases: an empty optional means the drag goes on, a number ends it. The ending calls meet in
 * finish, which gives the mouse back and, on result 0, undoes the work. Drawing inverts pixels, so
 * a change is shown by repainting the union of the areas before and after it.
 */
#include "composer/canvas/com_polygon_tracker.h"

#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include <algorithm>

#include "composer/canvas/com_view.h"
#include "composer/canvas/qt_rect.h"

namespace {

/// The smallest and largest x and y of the points, both included.
RECT point_span(const std::vector<QPoint>& points) {
    // Reading the first point requires a non-empty list; GetDrawnRect tests for that, and Track
    // has already hit a point or the region.
    RECT span = {points.front().x(), points.front().y(), points.front().x(), points.front().y()};
    for (const QPoint& p : points) {
        span.left = std::min(span.left, p.x());
        span.top = std::min(span.top, p.y());
        span.right = std::max(span.right, p.x());
        span.bottom = std::max(span.bottom, p.y());
    }
    return span;
}

} // namespace

void CComPolygonTracker::GetRect(RECT& rect) const {
    QRegion region;
    if (!GetRegion(region)) {
        rect = {0, 0, 0, 0};
        return;
    }
    const QRect box = region.boundingRect();
    // Width and height are added to get exclusive right and bottom edges: a box at 10 that is 5
    // wide ends at 15, while QRect::right() would give 14.
    rect = {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

void CComPolygonTracker::GetDrawnRect(RECT& rect) const {
    // One pixel more than the handles, because the span includes its last point: a single point
    // (10,10) with handle size 3 gives 6 to 14 on both axes.
    rect = points.empty() ? RECT{0, 0, 0, 0} : InflateRect(point_span(points), handle_size + 1);
}

RECT CComPolygonTracker::GetDrawnRect() const {
    RECT rect;
    GetDrawnRect(rect);
    return rect;
}

bool CComPolygonTracker::GetRegion(QRegion& region) const {
    if (points.size() < 3) return false;
    region = QRegion(QPolygon(QList<QPoint>(points.begin(), points.end())), Qt::OddEvenFill);
    return true;
}

int CComPolygonTracker::HitTestPoints(int32_t x, int32_t y) const {
    // Handles are tried before the interior, so a vertex can be grabbed although its square
    // overlaps the region. Where two handles overlap, the lower index wins.
    if (handle_size > 0)
        for (size_t i = 0; i < points.size(); ++i) {
            const RECT square = {points[i].x() - handle_size, points[i].y() - handle_size,
                                 points[i].x() + handle_size, points[i].y() + handle_size};
            if (PtInRect(square, x, y)) return int(i);
        }
    QRegion region;
    // The number of points can't clash with a vertex index. Below three points GetRegion fails, so
    // an empty outline gives -1 and not its count of 0.
    if (GetRegion(region) && region.contains(QPoint(x, y))) return int(points.size());
    return -1;
}

int CComPolygonTracker::HitTest(int32_t x, int32_t y) const {
    if (!PtInRect(GetDrawnRect(), x, y)) return -1;
    return HitTestPoints(x, y);
}

bool CComPolygonTracker::SetCursor(QWidget* window, QPoint client) const {
    const int hit = HitTest(client.x(), client.y());
    if (hit < 0) return false;
    window->setCursor(HandleCursor(hit == int(points.size()) ? kHandleMiddle : 9));
    return true;
}

void CComPolygonTracker::DrawPolyline(const std::vector<QPoint>& outline, QPainter& painter,
                                      bool close) const {
    if (outline.size() < 2) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // This mode inverts what is on the canvas and ignores the pen's colour; the pen only selects
    // the pixels.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    // drawPolygon adds the closing edge itself, so a list that already repeats its first point is
    // drawn as a plain polyline.
    if (close && outline.back() != outline.front())
        painter.drawPolygon(outline.data(), int(outline.size()));
    else
        painter.drawPolyline(outline.data(), int(outline.size()));
    painter.restore();
}

void CComPolygonTracker::Draw(QPainter& painter) const {
    if (tracking) {
        // During a drag the handles are left out. A moved vertex or outline is shown closed, a new
        // outline stays open up to the pointer.
        if (drag_ != Drag::kOutline) return DrawPolyline(points, painter, true);
        // The rubber segment goes into a copy, since the pointer is not a vertex until it is
        // clicked. Calling back() relies on the first point TrackRubberBand puts in.
        std::vector<QPoint> drawn = points;
        if (drawn.back() != pointer_) drawn.push_back(pointer_);
        return DrawPolyline(drawn, painter, false);
    }
    if (points.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    if ((style & kTrackerSolidLine) && points.size() >= 2) {
        if (points.back() != points.front())
            painter.drawPolygon(points.data(), int(points.size()));
        else
            painter.drawPolyline(points.data(), int(points.size()));
    }
    // QPainter strokes one pixel more than the given width, hence the minus 1: handle size 3 at x
    // = 10 covers pixels 7 to 12, six in all.
    if (handle_size > 0)
        for (const QPoint& p : points)
            painter.drawRect(p.x() - handle_size, p.y() - handle_size, 2 * handle_size - 1,
                             2 * handle_size - 1);
    painter.restore();
}

QPoint CComPolygonTracker::snapped(QPoint client) const {
    dPoint point(client.x(), client.y());
    SnapPoint(point);
    return QPoint(point.x, point.y);
}

bool CComPolygonTracker::start(CComView* view, int32_t snap, Drag drag) {
    // A drag is refused while some widget already grabs the mouse; nothing has been changed by
    // then, so the callers can simply return false.
    if (view == nullptr || QWidget::mouseGrabber() != nullptr) return false;
    owner = view;
    snap_mode = snap;
    alt_held = false;
    drag_ = drag;
    moved_ = false;
    tracking = true;
    view->viewport()->grabMouse();
    return true;
}

bool CComPolygonTracker::TrackRubberBand(CComView* view, QPoint start_point, bool inversion,
                                         int32_t snap) {
    // Taken before the points are replaced, so that the old outline is repainted away.
    const RECT before = GetDrawnRect();
    if (!start(view, snap, Drag::kOutline)) return false;
    allow_inversion = inversion;
    pointer_ = snapped(start_point);
    points.assign(1, pointer_);
    rubber_band = true;
    begun_ = false;
    repaint(before);
    return true;
}

bool CComPolygonTracker::Track(CComView* view, QPoint start_point, bool inversion, int32_t snap) {
    const int hit = HitTestPoints(start_point.x(), start_point.y());
    if (hit < 0) return false;
    const bool whole = hit == int(points.size());
    if (!start(view, snap, whole ? Drag::kWhole : Drag::kVertex)) return false;
    allow_inversion = inversion;
    // Saved before the grid correction below, so that finish can put back the exact outline after
    // a cancel or a press without movement.
    saved_ = points;
    if (!whole) {
        vertex_ = size_t(hit);
        // Keeps the vertex from jumping to the pointer: pressed at (102,51) on a vertex at
        // (100,50) the offset is (2,1), and a pointer at (112,61) asks for (110,60) before
        // snapping.
        offset_ = start_point - points[vertex_];
        return true;
    }
    // The outline's top-left goes onto the snapping grid first; the reference point then
    // moves by whole snapping steps, and the outline with it.
    const RECT span = point_span(points);
    const QPoint top_left(span.left, span.top);
    const QPoint correction = snapped(top_left) - top_left;
    for (QPoint& p : points)
        p += correction;
    offset_ = start_point - top_left;
    // follow_drag must build its reference with this same sum, because only the difference between
    // two references moves the outline.
    reference_ = snapped(start_point + offset_);
    return true;
}

void CComPolygonTracker::follow_outline(QPoint pointer, bool press) {
    const QPoint p = snapped(pointer);
    // Freehand takes a point whenever the snapped position changes, a polygon only on a press away
    // from its last vertex. Comparing after snapping keeps repeats within one grid step out of the
    // list.
    if (style & kRegionFreehand) {
        if (p != pointer_) points.push_back(p);
    } else if (press && p != points.back()) {
        points.push_back(p);
    }
    pointer_ = p;
}

bool CComPolygonTracker::follow_drag(QPoint client) {
    if (drag_ == Drag::kVertex) {
        const QPoint p = snapped(client - offset_);
        if (p == points[vertex_]) return false;
        points[vertex_] = p;
        return true;
    }
    const QPoint reference = snapped(client + offset_);
    if (DragScroll(owner, client, false, nullptr)) DragScroll(owner, client, true, nullptr);
    const QPoint delta = reference - reference_;
    // Stored even when nothing moves, so the next delta counts from here and the steps add up
    // without being applied twice.
    reference_ = reference;
    if (delta.isNull()) return false;
    for (QPoint& p : points)
        p += delta;
    return true;
}

std::optional<int> CComPolygonTracker::TrackPress(QPoint client, Qt::KeyboardModifiers modifiers) {
    if (!tracking) return 0;
    alt_held = modifiers & Qt::AltModifier;
    if (drag_ == Drag::kOutline) {
        const RECT before = feedback_rect();
        follow_outline(client, true);
        repaint(before);
    }
    return std::nullopt;
}

std::optional<int> CComPolygonTracker::TrackMove(QPoint client, Qt::KeyboardModifiers modifiers) {
    if (!tracking) return 0;
    alt_held = modifiers & Qt::AltModifier;
    const RECT before = feedback_rect();
    if (drag_ == Drag::kOutline) {
        follow_outline(client, false);
        // A move is what makes the outline count; a press and release on the spot ends with result
        // 0 and leaves no points.
        begun_ = true;
    } else if (follow_drag(client)) {
        moved_ = true;
    }
    repaint(before);
    return std::nullopt;
}

std::optional<int> CComPolygonTracker::TrackRelease(QPoint client,
                                                    Qt::KeyboardModifiers modifiers) {
    if (!tracking) return 0;
    alt_held = modifiers & Qt::AltModifier;
    if (drag_ == Drag::kOutline) {
        // Each click of a polygon adds a vertex; only a freehand outline ends here.
        if (!(style & kRegionFreehand)) return std::nullopt;
        return finish(begun_ ? 1 : 0);
    }
    // The last position is applied, but moved_ is set by TrackMove alone: after a mere click the
    // result is 0 and finish restores the saved points.
    follow_drag(client);
    return finish(moved_ ? 1 : 0);
}

std::optional<int> CComPolygonTracker::TrackDoubleClick(QPoint) {
    // The double-click adds no vertex of its own, and outside a polygon outline it is ignored with
    // an empty optional.
    if (!tracking || drag_ != Drag::kOutline || (style & kRegionFreehand)) return std::nullopt;
    // Closing on the first vertex leaves that vertex once.
    if (points.size() > 1 && points.back() == points.front()) points.pop_back();
    return finish(begun_ ? 1 : 0);
}

int CComPolygonTracker::TrackCancel() {
    if (!tracking) return 0;
    return finish(0);
}

int CComPolygonTracker::finish(int result) {
    // Measured while tracking is still true, because feedback_rect includes the rubber segment
    // only then.
    const RECT before = feedback_rect();
    if (QWidget::mouseGrabber() == owner->viewport()) owner->viewport()->releaseMouse();
    tracking = false;
    rubber_band = false;
    if (result == 0) {
        if (drag_ == Drag::kOutline)
            points.clear();
        else
            points = saved_;
    }
    repaint(before);
    return result;
}

RECT CComPolygonTracker::feedback_rect() const {
    RECT rect = GetDrawnRect();
    // The pointer may lie outside the vertices' box; the 1 added makes its own pixel fall inside
    // the exclusive right and bottom edges.
    if (tracking && drag_ == Drag::kOutline)
        rect = {std::min(rect.left, pointer_.x()), std::min(rect.top, pointer_.y()),
                std::max(rect.right, pointer_.x() + 1), std::max(rect.bottom, pointer_.y() + 1)};
    return rect;
}

void CComPolygonTracker::repaint(const RECT& before) const {
    if (owner == nullptr) return;
    // Joins the old and the new area so that the former drawing is erased too, with two pixels to
    // spare on each side.
    const QRect area = to_qrect(before) | to_qrect(feedback_rect());
    owner->viewport()->update(area.adjusted(-2, -2, 2, 2));
}
