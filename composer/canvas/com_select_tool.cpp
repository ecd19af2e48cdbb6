/*
 * Turns mouse tracking into a region kept in both client and document coordinates. SetType picks
 * which of two trackers is active and sets its style; TrackExisting or TrackNew then starts a
 * tracking, and later events pass through the other Track methods. Each of those hands its result
 * to ended(), which copies a changed shape into document coordinates or drops a new one that came
 * to nothing. RescaleRegion goes the other way and rebuilds the client shapes from the document
 * copy. The zoom type bypasses the trackers and sends the view a message instead.
 */
#include "composer/canvas/com_select_tool.h"

#include <QTransform>

#include "composer/canvas/com_view.h"
#include "composer/canvas/qt_rect.h"
#include "composer/canvas/tool_cursors.h"
#include "composer/document/com_rect.h"
#include "composer/res/com_messages.h"
#include "platform/messages/message_bus.h"

namespace {

/// Tracker style and handle size of each drawing type.
struct TypeSettings {
    // Holds the type itself, so SetType can compare it with family_ to spot a type that is already
    // set up.
    int32_t family;
    int32_t style;
    int32_t handle_size;
};

// Empty for none, zoom and unknown values, so SetCursor and track() also use it to ask whether a
// type draws at all.
std::optional<TypeSettings> settings_of(int32_t type) {
    switch (type) {
    case kRegionTypeRectangle:
        return TypeSettings{type, kTrackerSolidLine | kRegionRectangle, 3};
    case kRegionTypeOval:
        return TypeSettings{type, kTrackerSolidLine | kRegionEllipse, 3};
    case kRegionTypePolygon:
        return TypeSettings{type, kTrackerSolidLine | kRegionPolygon, 3};
    case kRegionTypeFreehand:
        return TypeSettings{type, kTrackerSolidLine | kRegionFreehand, 0};
    default:
        return std::nullopt;
    }
}

} // namespace

CComSelectTool::CComSelectTool()
    : cross_cursor_(Qt::CrossCursor), zoom_in_cursor_(ZoomInCursor()),
      zoom_out_cursor_(ZoomOutCursor()) {}

// The type is recorded even when the answer is false. Choosing zoom therefore changes clicks and
// cursor but leaves the active tracker and its region alone, and going back to the same drawing
// type finds them intact.
bool CComSelectTool::SetType(int32_t type) {
    type_ = type;
    if (type == kRegionTypeNone) {
        active_ = nullptr;
        ClearRegion();
        family_ = kRegionTypeNone;
        return true;
    }
    const std::optional<TypeSettings> settings = settings_of(type);
    if (!settings || family_ == settings->family) return false;
    // Rectangles and ovals share one tracker and differ only in its style, so this is true for
    // both.
    const bool ellipse = type == kRegionTypeRectangle || type == kRegionTypeOval;
    active_ = ellipse ? static_cast<CComRegionTracker*>(&ellipse_) : &polygon_;
    active_->style = settings->style;
    active_->handle_size = settings->handle_size;
    ClearRegion();
    family_ = settings->family;
    return true;
}

// Leaves type_ as it was, which ReselectType needs to set up the same type again.
void CComSelectTool::Reset() {
    for (CComRegionTracker* tracker :
         {static_cast<CComRegionTracker*>(&ellipse_), static_cast<CComRegionTracker*>(&polygon_)}) {
        tracker->min_width = tracker->min_height = 1;
        tracker->style = 0;
        tracker->handle_size = 0;
    }
    // Without outline or handles no tracker is ready to draw: the next choice of a type,
    // even the current one, takes its tracker up again.
    active_ = nullptr;
    family_ = kRegionTypeNone;
    ClearRegion();
}

// Empties both trackers and both document copies, whichever tracker is active, because
// RescaleRegion restores any copy that still holds a shape.
void CComSelectTool::ClearRegion() {
    // A shape being drawn goes with the region, and so does the mouse grab.
    if (IsTracking()) active_->TrackCancel();
    ellipse_.Empty();
    doc_rect_ = {0, 0, 0, 0};
    polygon_.Empty();
    doc_points_.clear();
}

// A tracker without a shape leaves its document copy unchanged. The rectangle is normalized first,
// since a drag may have left its sides swapped.
void CComSelectTool::StoreRegion(const CComView& view) {
    const RECT rect = NormalizeRect(ellipse_.rect);
    if (!IsRectEmpty(rect)) {
        doc_rect_ = rect;
        view.ClientToDocRect(doc_rect_);
    }
    if (!polygon_.points.empty()) {
        doc_points_.clear();
        for (const QPoint& p : polygon_.points) {
            dPoint point(p.x(), p.y());
            view.ClientToDocPoint(point);
            doc_points_.push_back(point);
        }
    }
}

// Works from the document copy, not from the current client shape, so rounding does not build up
// over repeated zooms.
void CComSelectTool::RescaleRegion(CComView& view, bool invalidate) {
    if (IsRectEmpty(doc_rect_) && doc_points_.empty()) return;
    // Must be taken before the shapes change, or the old drawing would be missing from the
    // repainted area.
    const RECT before = GetDrawnRect();
    if (!IsRectEmpty(doc_rect_)) {
        ellipse_.rect = doc_rect_;
        view.DocToClientRect(ellipse_.rect);
    }
    if (!doc_points_.empty()) {
        polygon_.points.clear();
        // Iterates by value because the conversion overwrites the point, and the stored document
        // point has to stay as it is.
        for (dPoint point : doc_points_) {
            view.DocToClientPoint(point);
            polygon_.points.emplace_back(point.x, point.y);
        }
    }
    if (invalidate) view.viewport()->update(to_qrect(UnionRect(before, GetDrawnRect())));
}

void CComSelectTool::ReselectType() {
    Reset();
    // The current type takes its tracker up again, so the next region can be drawn at once.
    SetType(type_);
}

// A running tracking is drawn even while its rectangle is still empty, as at the start of a new
// shape.
void CComSelectTool::Draw(QPainter& painter) const {
    if (active_ && (active_->IsTracking() || !IsRectEmpty(GetRegionRect()))) active_->Draw(painter);
}

bool CComSelectTool::SetCursor(QWidget* window, QPoint client, bool alt) const {
    if (settings_of(type_)) {
        if (!IsRectEmpty(GetRegionRect()) && active_ && active_->SetCursor(window, client))
            return true;
        window->setCursor(cross_cursor_);
        return true;
    }
    if (type_ == kRegionTypeZoom) {
        window->setCursor(alt ? zoom_out_cursor_ : zoom_in_cursor_);
        return true;
    }
    return false;
}

// Shares track() with TrackNew; the last argument decides whether the old shape is changed or a
// new one begun.
std::optional<int> CComSelectTool::TrackExisting(CComView* view, QPoint client, bool inversion,
                                                 int32_t snap, Qt::KeyboardModifiers modifiers) {
    return track(view, client, inversion, snap, modifiers, true);
}

std::optional<int> CComSelectTool::TrackNew(CComView* view, QPoint client, bool inversion,
                                            int32_t snap, Qt::KeyboardModifiers modifiers) {
    return track(view, client, inversion, snap, modifiers, false);
}

// Answers 0 when the press is already dealt with or nothing could start, and empty once a tracking
// runs and needs further events.
std::optional<int> CComSelectTool::track(CComView* view, QPoint client, bool inversion,
                                         int32_t snap, Qt::KeyboardModifiers modifiers,
                                         bool existing) {
    if (type_ == kRegionTypeZoom) {
        zoom_at(view, client, modifiers);
        return 0;
    }
    if (!settings_of(type_) || !active_ || view == nullptr) return 0;
    tracking_view_ = view;
    tracking_new_ = !existing;
    const bool started = existing ? active_->Track(view, client, inversion, snap)
                                  : active_->TrackRubberBand(view, client, inversion, snap);
    if (!started) return 0;
    return std::nullopt;
}

// A view that is not a message target ignores the click. Alt is tested before Ctrl, so holding
// both zooms out.
void CComSelectTool::zoom_at(CComView* view, QPoint client, Qt::KeyboardModifiers modifiers) const {
    auto* target = dynamic_cast<platform::MessageTarget*>(view);
    if (!target) return;
    const int direction = (modifiers & Qt::AltModifier)       ? -1
                          : (modifiers & Qt::ControlModifier) ? 0
                                                              : 1;
    dPoint point(client.x(), client.y());
    view->ClientToDocPoint(point);
    platform::SendMessage(target, WM_COM_ZOOMAT, platform::WPARAM(intptr_t(direction)),
                          platform::MakeLParam(point.x, point.y));
}

// An empty result passes through and the tracking goes on. A result of 0 on an existing shape
// leaves the document copy alone, as it still matches.
std::optional<int> CComSelectTool::ended(std::optional<int> result) {
    if (!result || !tracking_view_) return result;
    if (*result != 0)
        StoreRegion(*tracking_view_);
    else if (tracking_new_)
        // A new shape that was never drawn took the old one off the screen; the document
        // copy goes with it, so no zoom brings the old one back.
        ClearRegion();
    tracking_view_ = nullptr;
    return result;
}

// Empty also when nothing is being tracked, so the answer alone does not tell an idle tool from a
// running one. The same holds for the next three methods.
std::optional<int> CComSelectTool::TrackPress(QPoint client, Qt::KeyboardModifiers modifiers) {
    return IsTracking() ? ended(active_->TrackPress(client, modifiers)) : std::nullopt;
}

std::optional<int> CComSelectTool::TrackMove(QPoint client, Qt::KeyboardModifiers modifiers) {
    return IsTracking() ? ended(active_->TrackMove(client, modifiers)) : std::nullopt;
}

std::optional<int> CComSelectTool::TrackRelease(QPoint client, Qt::KeyboardModifiers modifiers) {
    return IsTracking() ? ended(active_->TrackRelease(client, modifiers)) : std::nullopt;
}

std::optional<int> CComSelectTool::TrackDoubleClick(QPoint client) {
    return IsTracking() ? ended(active_->TrackDoubleClick(client)) : std::nullopt;
}

int CComSelectTool::TrackCancel() {
    if (!IsTracking()) return 0;
    // The dereference relies on ended() returning the result it was given, and a cancel always
    // supplies one.
    return *ended(active_->TrackCancel());
}

int CComSelectTool::HitTest(int32_t x, int32_t y) const {
    if (!active_ || IsRectEmpty(GetRegionRect())) return -1;
    return active_->HitTest(x, y);
}

// Normalized, so the emptiness tests in Draw, SetCursor and HitTest also work for a shape dragged
// up or to the left.
RECT CComSelectTool::GetRegionRect() const {
    RECT rect = {0, 0, 0, 0};
    if (active_) active_->GetRect(rect);
    return NormalizeRect(rect);
}

RECT CComSelectTool::GetDrawnRect() const {
    RECT rect = {0, 0, 0, 0};
    if (active_) active_->GetDrawnRect(rect);
    return NormalizeRect(rect);
}

bool CComSelectTool::BuildRegion(QRegion& region, int32_t width, int32_t height) const {
    QRegion shape;
    if (!active_ || !active_->GetRegion(shape)) return false;
    const QRect box = shape.boundingRect();
    // Also keeps the divisions below from dividing by zero.
    if (box.isEmpty()) return false;
    if (box.width() == width && box.height() == height) {
        region = shape;
        return true;
    }
    const double sx = double(width) / box.width();
    const double sy = double(height) / box.height();
    // The translation holds the top-left corner in place. With a box at left 10, 50 wide, and a
    // target width of 100, sx is 2 and the shift 10 * (1 - 2) = -10, so x 10 stays at 10 and x 60
    // lands on 110.
    const QTransform scale(sx, 0, 0, sy, box.left() * (1 - sx), box.top() * (1 - sy));
    region = scale.map(shape);
    return !region.isEmpty();
}
