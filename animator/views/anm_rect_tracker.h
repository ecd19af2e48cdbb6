#pragma once
// A rectangle with eight resize handles over a window: drawing, hit testing, the cursor
// of each handle, and tracking the mouse from a press to the release as a state machine
// that the owning window feeds with its mouse and key events. Handles sit centred on the
// border, and the inverting style draws the outline so that it shows on any colour.

#include <QCursor>
#include <QPoint>

#include <cstdint>

#include "core/model/dib_types.h"

class QPainter;

class CAnmRectTracker {
  public:
    enum Style : uint32_t {
        solidLine = 0x01,
        dottedLine = 0x02,
        hatchedBorder = 0x04,
        resizeInside = 0x08,
        resizeOutside = 0x10,
        hatchInside = 0x20,
        invertDraw = 0x80,
    };
    /// Hit codes: -1 nothing, 0..3 the corners clockwise from the top left, 4..7 the sides
    /// (top, right, bottom, left), 8 the body.
    enum Hit : int {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };
    /// The handle size every tracker starts with.
    static constexpr int kDefaultHandleSize = 4;

    CAnmRectTracker();
    virtual ~CAnmRectTracker() = default;

    /// Draws the outline and the handles of the tracked rectangle.
    void Draw(QPainter& painter) const;
    /// The whole area the tracker paints, normalised.
    RECT GetTrueRect() const;
    int HitTest(QPoint point) const;
    /// The handle as it acts on an inverted rectangle (8 and -1 unchanged).
    int NormalizeHit(int handle) const;
    /// The cursor over `point`; false, cursor unchanged, where the tracker has none.
    bool CursorAt(QPoint point, Qt::CursorShape& cursor) const;
    /// Bits 0..7 of the handles shown for the rectangle's size.
    virtual int GetHandleMask() const;
    /// The handle size, held to half the smaller side of `rect` (the tracked one when null)
    /// unless handles lie outside.
    virtual int GetHandleSize(const RECT* rect = nullptr) const;
    /// The square of one handle.
    RECT GetHandleRect(int handle) const;

    /// Starts tracking from a press at `point`; false when nothing is hit or a tracking
    /// runs already.
    bool BeginTrack(QPoint point, bool allowInvert);
    /// A mouse move while tracking.
    void TrackTo(QPoint point);
    /// The release: ends tracking; true when the rectangle differs from the start one.
    bool EndTrack(QPoint point);
    /// Esc or the right button: the start rectangle comes back.
    void CancelTrack();
    bool IsTracking() const { return m_tracking; }

    uint32_t m_nStyle = 0;
    RECT m_rect{0, 0, 0, 0};
    int m_minWidth;
    int m_minHeight;
    int m_nHandleSize = kDefaultHandleSize;
    bool m_bAllowInvert = false;

  protected:
    /// Applies the minimum size for a drag of `handle`; derived trackers add their rules.
    virtual void AdjustRect(int handle, RECT& rect);
    /// Told after every change of the rectangle while tracking.
    virtual void OnChangedRect(const RECT& old);

  private:
    /// Moves the edges that `m_handle` drags so the grabbed point follows `point`.
    void follow(QPoint point);

    bool m_tracking = false;
    int m_handle = hitNothing;
    RECT m_start{0, 0, 0, 0};
    /// Distances from the press to the left, top, right and bottom edges.
    QPoint m_grabLeftTop;
    QPoint m_grabRightBottom;
};

/// The rectangle with left <= right and top <= bottom.
RECT NormalizedRect(const RECT& rect);
