/*
 * Gives trackers their shared rectangle arithmetic: which sides a handle drags, and how a dragged
 * rectangle is constrained. Handle numbers index several small tables that must agree on their
 * order. AdjustDraggedRect ties the parts together by applying Shift, then snapping through
 * SnapPoint, then the minimum size, each on the sides named by GetModifyPointers. DragScroll
 * stands apart and handles a pointer near the edge of the view.
 */
#include "composer/canvas/com_tracker.h"

#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "composer/canvas/canvas_grid.h"
#include "composer/canvas/com_view.h"
#include "composer/settings/com_preferences.h"

namespace {

/// Whether a handle's x (or y) member maps to itself when the shape inverts on that axis,
/// so the handle sits centred on that axis and leaves it alone.
struct HandleAxes {
    RectMember x;
    RectMember y;
};

// Corners run clockwise from the top left as 0 to 3, then the sides clockwise from the top as 4 to
// 7. The tables further down use the same order, so a change here has to be made in all of them.
constexpr std::array<HandleAxes, 8> kHandleAxes = {{
    {RectMember::kLeft, RectMember::kTop},
    {RectMember::kRight, RectMember::kTop},
    {RectMember::kRight, RectMember::kBottom},
    {RectMember::kLeft, RectMember::kBottom},
    {RectMember::kNone, RectMember::kTop},
    {RectMember::kRight, RectMember::kNone},
    {RectMember::kNone, RectMember::kBottom},
    {RectMember::kLeft, RectMember::kNone},
}};

// Zero counts as positive, so a side of no length still gets a direction to grow in.
int32_t tracker_sign_or_one(int32_t v) {
    return v < 0 ? -1 : 1;
}

// Moves only the dragged member; the opposite one is the anchor. With left 10, right 8 and a
// minimum of 5, right becomes 5 when inversion is allowed (size -2, direction -1) and 15 when it
// is not.
void enforce_axis(RECT& rect, RectMember member, int32_t size, int32_t minimum, bool absolute) {
    if (member == RectMember::kNone) return;
    const int32_t measured = absolute ? std::abs(size) : size;
    if (measured >= minimum) return;
    // Without inversion the minimum always points the shape's own way, never flips it.
    const int32_t direction = absolute ? tracker_sign_or_one(size) : 1;
    RectMemberRef(rect, member) =
        RectMemberRef(rect, OppositeMember(member)) - minimum * MemberSign(member) * direction;
}

} // namespace

// Returns a reference into the caller's rectangle. kNone falls through to left, so callers have to
// rule it out before writing.
int32_t& RectMemberRef(RECT& rect, RectMember member) {
    switch (member) {
    case RectMember::kTop:
        return rect.top;
    case RectMember::kRight:
        return rect.right;
    case RectMember::kBottom:
        return rect.bottom;
    default:
        return rect.left;
    }
}

RectMember OppositeMember(RectMember member) {
    switch (member) {
    case RectMember::kLeft:
        return RectMember::kRight;
    case RectMember::kRight:
        return RectMember::kLeft;
    case RectMember::kTop:
        return RectMember::kBottom;
    case RectMember::kBottom:
        return RectMember::kTop;
    default:
        return RectMember::kNone;
    }
}

// Lets one formula place either side: member = opposite - length * sign. For right that is left +
// length, for left it is right - length.
int32_t MemberSign(RectMember member) {
    return member == RectMember::kRight || member == RectMember::kBottom ? -1 : 1;
}

QCursor HandleCursor(int index) {
    static const std::array<Qt::CursorShape, 10> shapes = {
        Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
        Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeHorCursor,
        Qt::SizeAllCursor,   Qt::CrossCursor};
    if (index < 0 || index >= int(shapes.size())) return QCursor(Qt::ArrowCursor);
    return QCursor(shapes[size_t(index)]);
}

// The first two flags mark handles on the right and at the bottom, the last two those centred
// across and centred down. An index outside 0 to 7 gets the top-left entry.
HandleSide HandleSideOf(int index) {
    static constexpr std::array<HandleSide, 8> sides = {{
        {false, false, false, false},
        {true, false, false, false},
        {true, true, false, false},
        {false, true, false, false},
        {false, false, true, false},
        {true, false, false, true},
        {false, true, true, false},
        {false, false, false, true},
    }};
    return sides[size_t(index >= 0 && index < 8 ? index : 0)];
}

// Swaps left and right handles, such as 0 with 1 and 5 with 7; top and bottom stay. Applying it
// twice gives the handle back, and numbers outside 0 to 7 return unchanged.
int HandleInvertedX(int handle) {
    static constexpr std::array<int, 8> inverted = {1, 0, 3, 2, 4, 7, 6, 5};
    return handle >= 0 && handle < 8 ? inverted[size_t(handle)] : handle;
}

int HandleInvertedY(int handle) {
    static constexpr std::array<int, 8> inverted = {3, 2, 1, 0, 6, 5, 4, 7};
    return handle >= 0 && handle < 8 ? inverted[size_t(handle)] : handle;
}

// Expects a normalized rectangle: with swapped sides a positive amount shrinks it. A negative
// amount shrinks a normalized one.
RECT InflateRect(RECT rect, int32_t by) {
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

RECT NormalizeRect(RECT rect) {
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
    return rect;
}

// Right and bottom are exclusive: with left 10 and right 20, x 19 is inside and 20 is not. An
// empty or inverted rectangle contains no point.
bool PtInRect(const RECT& rect, int32_t x, int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Grid lines are fixed in document coordinates, so the point is converted, snapped and converted
// back. Alt skips only the grid step, and without an owner there is no conversion to use, so the
// point stays.
void CComTracker::SnapPoint(dPoint& point) const {
    if (snap_mode == kSnapNone || owner == nullptr) return;
    owner->ClientToDocPoint(point);
    if (snap_mode == kSnapGrid && !alt_held)
        SnapToGrid(point, GetGridSettings(ThePreferences()).size);
    owner->DocToClientPoint(point);
}

// A handle outside 0 to 7 is treated as the top left, so callers that accept the middle have to
// test for it themselves. The values are copies; writing to them does not move the rectangle.
void CComTracker::GetModifyPointers(int handle, RectMember& x_member, RectMember& y_member,
                                    int32_t& x_value, int32_t& y_value, const RECT& rect) const {
    const HandleAxes axes = kHandleAxes[size_t(handle >= 0 && handle < 8 ? handle : 0)];
    RECT copy = rect;
    x_member = axes.x;
    y_member = axes.y;
    x_value = axes.x == RectMember::kNone ? rect.left + std::abs(rect.right - rect.left) / 2
                                          : RectMemberRef(copy, axes.x);
    y_value = axes.y == RectMember::kNone ? rect.top + std::abs(rect.bottom - rect.top) / 2
                                          : RectMemberRef(copy, axes.y);
}

// Sizes are passed with their sign, because enforce_axis reads the direction of an inverted shape
// from it. An axis the handle does not drag is left alone.
void CComTracker::EnforceMinimumSize(RECT& rect, int handle) const {
    RectMember x_member, y_member;
    int32_t x_value, y_value;
    GetModifyPointers(handle, x_member, y_member, x_value, y_value, rect);
    enforce_axis(rect, x_member, rect.right - rect.left, min_width, allow_inversion);
    enforce_axis(rect, y_member, rect.bottom - rect.top, min_height, allow_inversion);
}

// The minimum size comes last so that neither Shift nor the grid can leave a resized rectangle
// below it.
void CComTracker::AdjustDraggedRect(int handle, RECT& rect, const RECT& start, bool shift,
                                    ShiftCorner corner) const {
    if (shift && handle == kHandleMiddle) {
        const int32_t w = rect.right - rect.left;
        const int32_t h = rect.bottom - rect.top;
        // Keeps the axis with the larger distance from the start: 12 across and 5 down restores
        // the top. On a tie the move stays vertical.
        if (std::abs(rect.left - start.left) > std::abs(rect.top - start.top)) {
            rect.top = start.top;
            rect.bottom = start.top + h;
        } else {
            rect.left = start.left;
            rect.right = start.left + w;
        }
    }
    RectMember x_member, y_member;
    int32_t x_value, y_value;
    GetModifyPointers(handle, x_member, y_member, x_value, y_value, rect);
    const bool is_corner =
        handle != kHandleMiddle && x_member != RectMember::kNone && y_member != RectMember::kNone;
    if (shift && is_corner) {
        const int32_t width = rect.right - rect.left;
        const int32_t height = rect.bottom - rect.top;
        // Each side keeps its own way and takes its new length from the opposite member.
        const auto set_length = [&](RectMember member, int32_t length, int32_t size) {
            RectMemberRef(rect, member) = RectMemberRef(rect, OppositeMember(member)) -
                                          length * tracker_sign_or_one(size) * MemberSign(member);
        };
        if (corner == ShiftCorner::kSquare) {
            const int32_t side = std::min(std::abs(width), std::abs(height));
            set_length(x_member, side, width);
            set_length(y_member, side, height);
        } else {
            const double big_w = start.right - start.left;
            const double big_h = start.bottom - start.top;
            const double w = std::abs(width);
            const double h = std::abs(height);
            if (big_w > 0 && big_h > 0) {
                // Takes the smaller of the two scales, compared by cross-multiplying, so the
                // result fits inside the dragged size. From a 100 x 50 start dragged to 80 x 25,
                // 80 * 50 exceeds 25 * 100, so f is 25 / 50 = 0.5 and the result 50 x 25.
                const double f = w * big_h >= h * big_w ? h / big_h : w / big_w;
                set_length(x_member, int32_t(f * big_w), width);
                set_length(y_member, int32_t(f * big_h), height);
            }
        }
    }
    if (snap_mode != kSnapNone) {
        if (handle == kHandleMiddle) {
            // Only the top-left corner snaps; the other two sides follow from the old width and
            // height, so a move never changes the size.
            dPoint corner_point{rect.left, rect.top};
            SnapPoint(corner_point);
            rect = {corner_point.x, corner_point.y, corner_point.x + (rect.right - rect.left),
                    corner_point.y + (rect.bottom - rect.top)};
            return;
        }
        // An axis the handle does not drag gets a placeholder 0, and its snapped value is dropped
        // below.
        dPoint point{x_member == RectMember::kNone ? 0 : RectMemberRef(rect, x_member),
                     y_member == RectMember::kNone ? 0 : RectMemberRef(rect, y_member)};
        SnapPoint(point);
        if (x_member != RectMember::kNone) RectMemberRef(rect, x_member) = point.x;
        if (y_member != RectMember::kNone) RectMemberRef(rect, y_member) = point.y;
    }
    if (handle != kHandleMiddle) EnforceMinimumSize(rect, handle);
}

// Answers whether the pointer is in the edge band and a scroll bar can still move that way. With
// do_scroll false it only asks and moves nothing.
bool CComTracker::DragScroll(CComView* view, QPoint client, bool do_scroll, QWidget* bounds) const {
    if (view == nullptr) return false;
    QWidget* viewport = view->viewport();
    QRect test = viewport->rect();
    if (bounds != nullptr)
        test = QRect(viewport->mapFromGlobal(bounds->mapToGlobal(QPoint(0, 0))), bounds->size());
    // With bounds larger than the viewport, a pointer outside the viewport but within the bounds
    // still counts as being in the band.
    const QRect inner = viewport->rect().adjusted(kDragScrollInset, kDragScrollInset,
                                                  -kDragScrollInset, -kDragScrollInset);
    if (!test.contains(client) || inner.contains(client)) return false;
    const int dx = client.x() < inner.left() ? -1 : client.x() > inner.right() ? 1 : 0;
    const int dy = client.y() < inner.top() ? -1 : client.y() > inner.bottom() ? 1 : 0;
    bool can_scroll = false;
    for (auto [bar, d] :
         {std::pair{view->horizontalScrollBar(), dx}, std::pair{view->verticalScrollBar(), dy}}) {
        if (d == 0) continue;
        // A bar already at its end does not count, so the answer turns false once no wanted
        // direction has room. Near a corner both bars may step in one call.
        const bool room = d < 0 ? bar->value() > bar->minimum() : bar->value() < bar->maximum();
        if (!room) continue;
        can_scroll = true;
        if (do_scroll)
            bar->triggerAction(d < 0 ? QAbstractSlider::SliderSingleStepSub
                                     : QAbstractSlider::SliderSingleStepAdd);
    }
    return can_scroll;
}
