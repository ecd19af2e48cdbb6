#pragma once
// What every tracker of the canvas shares: the handle size, the sizing cursors, the band in
// which a drag scrolls the view, the snapping of dragged points to the grid or to whole
// document pixels, and the minimum-size rule of a resize. A tracker works in the client
// coordinates of its owner view. Tracking runs as a state machine fed by the owner's mouse
// and key events while the owner holds the mouse grab, so no nested event loop is needed.

#include <QCursor>
#include <QRect>

#include <cstdint>

#include "core/model/dib_types.h"
#include "core/model/geometry.h"

class CComView;
class QPainter;
class QWidget;

/// Style bits of a tracker.
inline constexpr int32_t kTrackerSolidLine = 1;
inline constexpr int32_t kTrackerResizeOutside = 16;
inline constexpr int32_t kTrackerWhiteHandles = 64;   ///< white outline, black fill
inline constexpr int32_t kTrackerFilledHandles = 128; ///< black outline, white fill

/// Handle indices: four corners, four sides, then the inside.
inline constexpr int kHandleTopLeft = 0;
inline constexpr int kHandleTopRight = 1;
inline constexpr int kHandleBottomRight = 2;
inline constexpr int kHandleBottomLeft = 3;
inline constexpr int kHandleTop = 4;
inline constexpr int kHandleRight = 5;
inline constexpr int kHandleBottom = 6;
inline constexpr int kHandleLeft = 7;
inline constexpr int kHandleMiddle = 8;

/// Snap modes of a tracking.
inline constexpr int32_t kSnapNone = 0;
inline constexpr int32_t kSnapGrid = 1;
inline constexpr int32_t kSnapDocPixels = 2;

/// The handle size and the drag-scroll inset every tracker starts from.
inline constexpr int32_t kDefaultHandleSize = 4;
inline constexpr int32_t kDragScrollInset = 11;

/// One member of a RECT, by position: left, top, right, bottom.
enum class RectMember { kNone, kLeft, kTop, kRight, kBottom };

int32_t& RectMemberRef(RECT& rect, RectMember member);
RectMember OppositeMember(RectMember member);
/// +1 for left and top, -1 for right and bottom.
int32_t MemberSign(RectMember member);

/// The cursor of a handle (0 to 8) or of tracking (9).
QCursor HandleCursor(int index);

/// Where a handle (0 to 7) sits on a rectangle: on its right edge (else the left) and its
/// bottom edge (else the top), or centred along x or y.
struct HandleSide {
    bool right;
    bool bottom;
    bool centre_x;
    bool centre_y;
};
HandleSide HandleSideOf(int index);
/// The handle a handle becomes when the shape turns inside out on x (or y); the inside (8)
/// and nothing (-1) stay as they are.
int HandleInvertedX(int handle);
int HandleInvertedY(int handle);

/// A rectangle grown by `by` on every side.
RECT InflateRect(RECT rect, int32_t by);
/// Left above right and top above bottom.
RECT NormalizeRect(RECT rect);
/// Whether the point lies in the rectangle (right and bottom exclusive).
bool PtInRect(const RECT& rect, int32_t x, int32_t y);

class CComTracker {
  public:
    CComTracker() = default;
    virtual ~CComTracker() = default;
    CComTracker(const CComTracker&) = delete;
    CComTracker& operator=(const CComTracker&) = delete;

    /// Draws the tracker with `painter` in client coordinates.
    virtual void Draw(QPainter& painter) const = 0;
    virtual void GetRect(RECT& rect) const = 0;
    /// The area the tracker draws on, outline and handles included.
    virtual void GetDrawnRect(RECT& rect) const = 0;
    /// -1 outside, 0 to 7 a handle, 8 inside.
    virtual int HitTest(int32_t x, int32_t y) const = 0;
    /// Shows the cursor for the client point on `window`; false when the tracker declines.
    virtual bool SetCursor(QWidget* window, QPoint client) const = 0;

    /// Snaps a client point: to the grid in grid mode unless Alt is held, to whole document
    /// pixels otherwise, by converting through the owner's document coordinates; nothing in
    /// mode 0 or without an owner.
    void SnapPoint(dPoint& point) const;

    /// The members a handle moves and their current values; a handle that leaves an axis
    /// alone gives no member and the middle of that axis.
    void GetModifyPointers(int handle, RectMember& x_member, RectMember& y_member, int32_t& x_value,
                           int32_t& y_value, const RECT& rect) const;
    /// Brings a too small width or height made by `handle` back to the minimum, keeping its
    /// direction.
    void EnforceMinimumSize(RECT& rect, int handle) const;
    /// How Shift shapes a corner drag: a square (both sides take the smaller length) or the
    /// proportions of the rectangle the tracking started from.
    enum class ShiftCorner { kSquare, kStartProportions };
    /// Applies Shift, snapping and (for a resize) the minimum size to a rectangle dragged by
    /// `handle` from `start`: Shift keeps a move on the axis it went furthest along and
    /// shapes a corner drag as `corner` says; snapping moves the whole rectangle by its
    /// top-left corner, or snaps the members a handle moves.
    void AdjustDraggedRect(int handle, RECT& rect, const RECT& start, bool shift,
                           ShiftCorner corner) const;
    /// When `client` lies in the owner's scroll band (inside `bounds`, or the owner's own
    /// client area, but outside the owner deflated by the inset), scrolls one line toward it
    /// when `do_scroll` is set. True when the view can scroll that way.
    bool DragScroll(CComView* owner, QPoint client, bool do_scroll, QWidget* bounds) const;

    int32_t style = 0;
    int32_t min_width = 2 * kDefaultHandleSize;
    int32_t min_height = 2 * kDefaultHandleSize;
    int32_t handle_size = kDefaultHandleSize;
    bool allow_inversion = false;
    bool rubber_band = false;
    int32_t snap_mode = kSnapNone;
    CComView* owner = nullptr;
    /// Alt held during the current event (Alt suspends grid snapping).
    bool alt_held = false;
};
